// The main display as the session drives it. Until the scrollback window of
// the text layer is joined here, a read-only multi-line entry shows the text
// (escape sequences dropped) so the client can be used.
#pragma once

#include "session/session_ports.h"
#include "session/tagged_targets.h"

#include <wx/textctrl.h>

#include <string>

class session_main_display : public main_display_port, public tagged_display {
  public:
    explicit session_main_display(wxWindow *parent);

    wxWindow *window() { return text; }
    // Game text with ANSI codes.
    void print_ansi(const char *bytes, int length);
    // Everything printed since the last call (tests and the end-to-end run).
    const std::string &transcript() const { return all_text; }

    void print(const char *text) override;
    void set_colour(display_colour colour) override;
    void flush() override;

    // Game text from the tagged text parser.
    void display_ansi_text(const char *bytes, int length) override { print_ansi(bytes, length); }
    void display_tilde_text(const char *bytes, int length) override { print_ansi(bytes, length); }
    void clear_text_arrived() override { arrived = 0; }
    int text_arrived() const override { return arrived; }
    void refresh() override { flush(); }
    void scroll_to_last_line() override { follow_bottom(); }
    int scroll_position() const override { return 0; }
    void set_scroll_position(int) override {}
    void reset_colour() override { current = display_colour::normal; }
    void follow_bottom() override;
    void clear() override;
    void suspend_updates() override;
    void resume_updates() override;
    void set_linewrap(bool on) override;
    void flash() override {}
    void parse_colorflash(const char *) override {}
    void debug_fill() override;

    bool is_frozen() const { return frozen; }
    void freeze(bool on) { frozen = on; }
    void scroll_lines(int lines);

  private:
    void append(const std::string &text);

    wxTextCtrl *text;
    wxTextAttr normal, yellow, white;
    display_colour current = display_colour::normal;
    std::string all_text;
    std::string pending;
    bool suspended = false;
    bool frozen = false;
    int escape_state = 0;
    int arrived = 0;
};
