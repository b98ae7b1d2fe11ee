// The command line: a multi-line entry that keeps named histories, hides
// password input, keeps and selects the last command and pastes from the
// clipboard; the game editor on top adds walking, aliases and shortcuts.
#pragma once

#include "text/command_line_host.h"
#include "text/command_line_model.h"

#include <wx/textctrl.h>

class vesk_command_line_input : public wxTextCtrl {
  public:
    vesk_command_line_input(wxWindow *parent, const wxString &name);

    void switch_history(const char *name) { model.switch_history(name); }
    void enter_password_mode();
    void leave_password_mode();
    bool is_password_mode() const { return model.password_mode; }
    void set_keep_last_command(bool on) { model.keep_last_command = on; }
    void set_keypad_walking(bool on) { model.keypad_walking = on; }
    std::string recent_history_listing() const { return model.recent_history_listing(); }
    command_line_model &history() { return model; }

    void submit_line();
    void history_up();
    void history_down();
    void manual_clipboard_paste();

  protected:
    // Hooks of the game editor.
    virtual bool logged_in() { return false; }
    virtual void on_wheel(int /*lines*/) {}
    virtual void on_line_submitted(const std::string & /*text*/) {}
    // Returns true when the key was consumed.
    virtual bool on_key(const command_key_press & /*press*/, const command_key_result & /*action*/) { return false; }

    command_line_state read_state() const;
    void write_state(const command_line_state &state);
    void restore_colours();

    command_line_model model;

  private:
    void key_down(wxKeyEvent &event);
    void key_up(wxKeyEvent &event);
    void paste_event(wxClipboardTextEvent &event);
    void wheel_event(wxMouseEvent &event);

    wxColour normal_foreground, normal_background;
    int wheel_accumulator = 0;
};

class palvent_command_line_editor : public vesk_command_line_input {
  public:
    palvent_command_line_editor(wxWindow *parent, const wxString &name, command_line_host *host);

  protected:
    void on_wheel(int lines) override;
    bool logged_in() override;
    void on_line_submitted(const std::string &text) override;
    bool on_key(const command_key_press &press, const command_key_result &action) override;

  private:
    void clear_line();
    command_line_host *host;
};

// Translates a toolkit key event into the command line's key description.
command_key_press command_key_from_event(const wxKeyEvent &event, bool repeated);
