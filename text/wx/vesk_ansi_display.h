// The text control with the ANSI and colour-tag interpreter and log output;
// and the client's display windows built on it.
#pragma once

#include "text/text_display_settings.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_log_save.h"
#include "text/wx/vesk_textctrl.h"

#include <functional>

class vesk_ansi_display : public vesk_textctrl {
  public:
    vesk_ansi_display(wxWindow *parent, wxWindowID id = wxID_ANY, const wxPoint &pos = wxDefaultPosition,
                      const wxSize &size = wxDefaultSize);

    void xdisplay_ansi_text(const char *bytes, int length) { interp.xdisplay_ansi_text(bytes, size_t(length)); }
    void display_tilde_text(const char *bytes, int length) { interp.display_tilde_text(bytes, size_t(length)); }
    void print_text(const char *text) { interp.print_text(text); }
    // The client's own messages, UTF-8: transliterated into the display's text.
    void print_client_text(const char *utf8);
    void process_ansi_m_code(int value) { interp.process_ansi_m_code(value); }
    void set_ansi_colour(int attribute, int colour) { interp.set_ansi_colour(attribute, colour); }
    void reset_colour() { interp.reset_colour(); }
    void render_flush() { interp.render_flush(); }
    void suspend_updates() { interp.suspend_updates(); }
    void resume_updates();
    void clear_display() { interp.clear(); }
    void debug_fill();
    int write_text_log(FILE *out);
    int write_html_log(FILE *out);
    // save_log_file() of what the display received.
    int save_log(const char *path, log_format format);
    vesk_ansi_interpreter &interpreter() { return interp; }

  protected:
    vesk_ansi_interpreter interp{&core};
};

// A display of the client: URL clicks go to the main window, the middle button
// pastes into the command line, scroll-lock changes reach the status bar.
class palvent_ansi_window : public vesk_ansi_display {
  public:
    using vesk_ansi_display::vesk_ansi_display;

    void handle_url_click(const std::string &url) override;
    void handle_middle_mouse_click() override;
    void notify_scroll_lock_change(int following) override;

    // Hooks the main window sets (its open_url, command line paste, status
    // bar refresh).
    std::function<void(const std::string &)> open_url;
    std::function<void(const wxString &)> paste_into_command_line;
    std::function<void(int)> scroll_lock_changed;
};

// The main window's display: follows the scroll-bar setting and places the
// panels that live inside it after every redraw.
class vesk_main_ansi_display : public palvent_ansi_window {
  public:
    using palvent_ansi_window::palvent_ansi_window;

    void redraw(bool size_changed) override;
    void apply_settings(const text_display_settings &settings);
    // The "&Save Logfile" menu action: asks for a file and format, saves,
    // and reports in the display.
    void save_logfile(wxWindow *dialog_parent);

    std::function<void()> place_inner_panels; // automap and group display, layout 0
    text_display_settings settings;
};
