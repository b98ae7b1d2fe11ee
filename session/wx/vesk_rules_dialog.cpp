// The rules dialog's widgets, and the main window's side of it: open it over
// the character's rules, save what it kept, give the command line its focus
// back.
#include "session/wx/vesk_rules_dialog.h"

#include "core/string_buffer.h"
#include "core/wx/client_text_wx.h"
#include "session/wx/vesk_mw.h"
#include "text/wx/accessible_widget.h"
#include "text/wx/command_line_input.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace {

std::string client_text(const wxString &text) {
    string_buffer out;
    to_client_text(text, out);
    return out.c_str();
}

// A caption before its control; the control is named after it for readers.
wxStaticText *captioned(wxWindow *parent, wxFlexGridSizer *grid, const char *caption, wxWindow *control,
                        const char *name) {
    wxStaticText *text = new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(caption));
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    grid->Add(control, 1, wxEXPAND);
    control->SetName(name);
    name_accessible(control, name);
    return text;
}

} // namespace

vesk_rules_dialog::vesk_rules_dialog(wxWindow *parent, const automation_rule_list &rules)
    : wxDialog(parent, wxID_ANY, "Triggers and Aliases", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      editor(rules) {
    // Created in Tab order: kind, list, the rule's fields, the list's
    // buttons, then OK and Cancel.
    wxArrayString kinds;
    for (int i = 0; i < automation_editor::kind_count; i++)
        kinds.Add(automation_editor::kind_label(automation_editor::kind_at(i)));
    kind = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kinds);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(460, 160));
    pattern = new wxTextCtrl(this, wxID_ANY);
    regex = new wxCheckBox(this, wxID_ANY, "Regular e&xpression");
    match_case = new wxCheckBox(this, wxID_ANY, "&Match case");
    action = new wxTextCtrl(this, wxID_ANY);
    sound = new wxTextCtrl(this, wxID_ANY);
    wxButton *add_button = new wxButton(this, wxID_ANY, "&Add");
    replace_button = new wxButton(this, wxID_ANY, "R&eplace");
    remove_button = new wxButton(this, wxID_ANY, "Remo&ve");
    problem = new wxStaticText(this, wxID_ANY, wxEmptyString);
    problem->SetName("problem");
    regex->SetName("regular expression");
    match_case->SetName("match case");
    add_button->SetName("add");
    replace_button->SetName("replace");
    remove_button->SetName("remove");

    wxFlexGridSizer *top = new wxFlexGridSizer(2, 4, 6);
    top->AddGrowableCol(1);
    captioned(this, top, "&Kind:", kind, "kind");
    wxFlexGridSizer *fields = new wxFlexGridSizer(2, 4, 6);
    fields->AddGrowableCol(1);
    pattern_caption = captioned(this, fields, "&Pattern:", pattern, "pattern");
    fields->AddSpacer(0);
    wxBoxSizer *switches = new wxBoxSizer(wxHORIZONTAL);
    switches->Add(regex, 0, wxRIGHT, 12);
    switches->Add(match_case);
    fields->Add(switches);
    action_caption = captioned(this, fields, "&Commands:", action, "commands");
    captioned(this, fields, "&Sound:", sound, "sound");
    wxBoxSizer *buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(add_button, 0, wxRIGHT, 6);
    buttons->Add(replace_button, 0, wxRIGHT, 6);
    buttons->Add(remove_button);

    wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 8);
    wxStaticText *list_caption = new wxStaticText(this, wxID_ANY, "&Rules:");
    list->SetName("rules");
    name_accessible(list, "rules");
    column->Add(list_caption, 0, wxLEFT | wxRIGHT, 8);
    column->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(fields, 0, wxEXPAND | wxALL, 8);
    column->Add(buttons, 0, wxLEFT | wxRIGHT, 8);
    column->Add(problem, 0, wxEXPAND | wxALL, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    kind->Bind(wxEVT_CHOICE, &vesk_rules_dialog::on_kind, this);
    list->Bind(wxEVT_LISTBOX, &vesk_rules_dialog::on_select, this);
    // A list reached by Tab shows its first rule at once, so a reader hears
    // it and Remove has something to remove.
    list->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent &event) {
        if (selected_row() < 0 && list->GetCount() > 0) {
            list->SetSelection(0);
            show_rule(0);
        }
        event.Skip();
    });
    add_button->Bind(wxEVT_BUTTON, &vesk_rules_dialog::on_add, this);
    replace_button->Bind(wxEVT_BUTTON, &vesk_rules_dialog::on_replace, this);
    remove_button->Bind(wxEVT_BUTTON, &vesk_rules_dialog::on_remove, this);
    Bind(wxEVT_BUTTON, &vesk_rules_dialog::on_ok, this, wxID_OK);
    Bind(wxEVT_CHAR_HOOK, &vesk_rules_dialog::on_key, this);
    SetAffirmativeId(wxID_OK);
    SetEscapeId(wxID_CANCEL);

    kind->SetSelection(automation_editor::index_of_kind(editor.kind()));
    show_kind(-1);
    // A new rule is what the dialog is opened for most: start in its pattern
    // (once shown, as showing gives the first control the focus).
    pattern->SetFocus();
    CallAfter([this] { pattern->SetFocus(); });
}

int vesk_rules_dialog::selected_row() const { return list->GetSelection(); }

void vesk_rules_dialog::show_kind(int select_row) {
    automation_kind k = editor.kind();
    list->Clear();
    for (const std::string &row : editor.rows())
        list->Append(wxString::FromUTF8(row.c_str()));
    if (select_row >= 0 && select_row < int(list->GetCount()))
        list->SetSelection(select_row);
    pattern_caption->SetLabel(k == automation_kind::alias ? "&Word:" : "&Pattern:");
    name_accessible(pattern, k == automation_kind::alias ? "word" : "pattern");
    const char *action_name = automation_editor::action_label(k);
    action_caption->SetLabel(wxString::FromUTF8(action_name ? action_name : "Commands") + ":");
    action->Enable(action_name != nullptr);
    regex->Enable(automation_editor::has_regex(k));
    sound->Enable(automation_editor::has_sound(k));
    show_rule(selected_row());
    Layout();
}

void vesk_rules_dialog::show_rule(int row) {
    automation_rule rule = editor.rule_at(row);
    pattern->ChangeValue(wxString::FromUTF8(rule.pattern.c_str()));
    regex->SetValue(rule.regex);
    match_case->SetValue(rule.match_case);
    action->ChangeValue(wxString::FromUTF8(rule.action.c_str()));
    sound->ChangeValue(wxString::FromUTF8(rule.sound.c_str()));
    replace_button->Enable(row >= 0);
    remove_button->Enable(row >= 0);
}

automation_rule vesk_rules_dialog::form() const {
    automation_rule rule;
    rule.kind = editor.kind();
    rule.pattern = client_text(pattern->GetValue());
    rule.regex = regex->IsEnabled() && regex->GetValue();
    rule.match_case = match_case->GetValue();
    rule.action = client_text(action->GetValue());
    rule.sound = client_text(sound->GetValue());
    return rule;
}

// The reason goes under the fields and the pattern gets the focus, so a
// reader hears the field to mend.
void vesk_rules_dialog::show_problem(const std::string &text) {
    problem->SetLabel(text.empty() ? wxString() : wxString::FromUTF8(("Refused: " + text + ".").c_str()));
    Layout();
    if (!text.empty()) {
        pattern->SetFocus();
        pattern->SelectAll();
    }
}

void vesk_rules_dialog::on_kind(wxCommandEvent &) {
    editor.choose_kind(automation_editor::kind_at(kind->GetSelection()));
    show_problem(std::string());
    show_kind(-1);
}

void vesk_rules_dialog::on_select(wxCommandEvent &) {
    show_problem(std::string());
    show_rule(selected_row());
}

void vesk_rules_dialog::on_add(wxCommandEvent &) {
    std::string text = editor.add(form());
    show_problem(text);
    if (text.empty()) {
        show_kind(-1);
        pattern->SetFocus();
    }
}

void vesk_rules_dialog::on_replace(wxCommandEvent &) {
    std::string text = editor.replace(selected_row(), form());
    show_problem(text);
    if (text.empty())
        show_kind(editor.last_row());
}

void vesk_rules_dialog::on_remove(wxCommandEvent &) {
    int row = selected_row();
    if (!editor.remove(row))
        return;
    show_problem(std::string());
    int left = int(editor.rows().size());
    show_kind(row < left ? row : left - 1);
    list->SetFocus();
}

// Enter is OK wherever the focus is (the list and the kind would take it for
// themselves), except on a button, which it presses.
void vesk_rules_dialog::on_key(wxKeyEvent &event) {
    int code = event.GetKeyCode();
    bool enter = code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
    if (enter && !event.HasAnyModifiers() && !dynamic_cast<wxButton *>(FindFocus())) {
        keep();
        return;
    }
    event.Skip();
}

void vesk_rules_dialog::on_ok(wxCommandEvent &) { keep(); }

void vesk_rules_dialog::keep() {
    std::string text = editor.commit_form(selected_row(), form());
    show_problem(text);
    if (text.empty())
        EndModal(wxID_OK);
}

// The window's side: a modal dialog over a copy; what it kept replaces the
// rules and is saved; the command line has the focus again either way.
// A shutdown during the dialog ends it (destroy_window), and the window
// and the dialog may be gone when ShowModal returns: nothing is touched then.
void vesk_mw::edit_automation_rules(const automation_rule_list &rules) {
    wxWeakRef<vesk_rules_dialog> dialog(new vesk_rules_dialog(this, rules));
    rules_dialog = dialog.get();
    int answer = dialog->ShowModal();
    if (!dialog)
        return;
    rules_dialog = nullptr;
    if (answer == wxID_OK && dialog->model().changed())
        session->save_automation_rules(dialog->model().rules());
    dialog->Destroy();
    take_focus();
    session->request_focus();
}

void vesk_mw::end_automation_rules_dialog() {
    if (rules_dialog && rules_dialog->IsModal())
        rules_dialog->EndModal(wxID_CANCEL);
}
