// The "Triggers and Aliases" dialog: a thin shell over automation_editor
// (session/automation_editor.h). Kind, list of rules and one rule's fields;
// Add, Replace and Remove edit the working copy, OK keeps it (a rule still
// in the fields is added first), Escape drops it.
#pragma once

#include "session/automation_editor.h"

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

class vesk_rules_dialog : public wxDialog {
  public:
    vesk_rules_dialog(wxWindow *parent, const automation_rule_list &rules);
    const automation_editor &model() const { return editor; }

  private:
    void show_kind(int select_row);
    void show_rule(int row);
    automation_rule form() const;
    int selected_row() const;
    void show_problem(const std::string &problem);
    void on_kind(wxCommandEvent &event);
    void on_select(wxCommandEvent &event);
    void on_add(wxCommandEvent &event);
    void on_replace(wxCommandEvent &event);
    void on_remove(wxCommandEvent &event);
    void on_ok(wxCommandEvent &event);
    void on_key(wxKeyEvent &event);
    // OK: the fields' rule is kept first; a refusal keeps the dialog open.
    void keep();

    automation_editor editor;
    wxChoice *kind = nullptr;
    wxListBox *list = nullptr;
    wxStaticText *pattern_caption = nullptr;
    wxTextCtrl *pattern = nullptr;
    wxCheckBox *regex = nullptr;
    wxCheckBox *match_case = nullptr;
    wxStaticText *action_caption = nullptr;
    wxTextCtrl *action = nullptr;
    wxTextCtrl *sound = nullptr;
    wxButton *replace_button = nullptr;
    wxButton *remove_button = nullptr;
    wxStaticText *problem = nullptr;
};
