// The five modeless exit and disconnect dialogs of the main window.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <vector>

// A dialog with a text above a row of buttons. Cancel only hides it; every
// other button hides it after its action.
class vesk_warning_dialog : public wxDialog {
  public:
    struct button {
        int id; // wxID_OK, wxID_NO or wxID_CANCEL
        const char *label;
        const char *handler; // logged before the action
        std::function<void()> action;
    };

    vesk_warning_dialog(wxWindow *parent, const char *title, const char *text, std::vector<button> buttons);
    // Centred over the parent's client area; a visible dialog is shown anew.
    void show_over_parent();
    // For tests: runs the button's action as a click would.
    void press(int id);
    // Called whenever the dialog hides (a button, Escape, the close box):
    // the main window gives the keys back to the command line, and a screen
    // reader hears where they went.
    std::function<void()> on_hidden;

  private:
    void on_button(wxCommandEvent &event);
    std::vector<button> buttons;
};
