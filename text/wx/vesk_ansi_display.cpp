// ANSI display windows.
#include "text/wx/vesk_ansi_display.h"

#include "core/log.h"
#include "text/display_text.h"
#include "text/vesk_ansi_palette.h"

#include "draw/wx/vesk_font.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <wx/filedlg.h>

vesk_ansi_display::vesk_ansi_display(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size)
    : vesk_textctrl(parent, id, pos, size) {
    core.set_frame(true, false);
}

// A null pointer is ignored. Otherwise the UTF-8 text is converted to display text before
// printing.
void vesk_ansi_display::print_client_text(const char *utf8) {
    if (utf8)
        print_text(display_text_from_utf8(utf8, std::strlen(utf8)).c_str());
}

// text_changed afterwards shows what arrived while updates were held.
void vesk_ansi_display::resume_updates() {
    interp.resume_updates();
    text_changed();
}

void vesk_ansi_display::debug_fill() {
    interp.debug_fill(20000, unsigned(std::time(nullptr)));
    text_changed();
}

// Pending interpreter text is flushed first so the log holds it. The store's mutex is then held
// for the whole write, so the store cannot change while the log is written. The save functions
// below work the same way.
int vesk_ansi_display::write_text_log(FILE *out) {
    interp.flush_pending();
    std::lock_guard<std::mutex> hold(core.store_mutex());
    return ::write_text_log(log_source{core.store(), interp.held_text()}, out);
}

int vesk_ansi_display::write_html_log(FILE *out) {
    interp.flush_pending();
    std::lock_guard<std::mutex> hold(core.store_mutex());
    return ::write_html_log(log_source{core.store(), interp.held_text(), core.highlights()}, out, std::time(nullptr));
}

int vesk_ansi_display::save_log(const char *path, log_format format) {
    interp.flush_pending();
    std::lock_guard<std::mutex> hold(core.store_mutex());
    return save_log_file(log_source{core.store(), interp.held_text(), core.highlights()}, path, format,
                         std::time(nullptr));
}

// Without a callback the link is only logged as a warning and nothing opens.
void palvent_ansi_window::handle_url_click(const std::string &url) {
    if (open_url)
        open_url(url);
    else
        log_printf("Warning in palvent_ansi_window::handle_url_click(), no window to open '%s'.\n", url.c_str());
}

// Pastes only when a callback is set and the clipboard read succeeds.
void palvent_ansi_window::handle_middle_mouse_click() {
    wxString text;
    if (paste_into_command_line && get_clipboard_data(text))
        paste_into_command_line(text);
}

void palvent_ansi_window::notify_scroll_lock_change(int following) {
    if (scroll_lock_changed)
        scroll_lock_changed(following);
}

// When the scrollbar setting differs from what is shown, or the size changed,
// set_scrollbar_visible replaces the plain redraw. Inner panels are placed after either path.
void vesk_main_ansi_display::redraw(bool size_changed) {
    if (scrollbar_visible() != bool(settings.mw_scrollbar_enable) || size_changed) {
        vesk_textctrl::set_scrollbar_visible(settings.mw_scrollbar_enable != 0);
    } else {
        vesk_textctrl::redraw(size_changed);
    }
    if (place_inner_panels)
        place_inner_panels();
}

// Settings are stored first because redraw reads mw_scrollbar_enable from them; redraw(true) then
// lays everything out again.
void vesk_main_ansi_display::apply_settings(const text_display_settings &s) {
    settings = s;
    vesk_set_text_font_size(s.font_size);
    vesk_set_text_font_option(s.compact_mode);
    ansi_palette_select(s.font_colors_setting);
    set_url_linking(s.url_hotlinking != 0);
    model().set_linewrap(s.linewrap != 0);
    redraw(true);
}

void vesk_main_ansi_display::save_logfile(wxWindow *dialog_parent) {
    wxFileDialog dialog(dialog_parent, "Save Logfile", "", "", "Save as HTML|*.html|Save as Plain Text|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The UTF-8 buffer may point into the string: keep the string alive.
    const wxString path = dialog.GetPath();
    const wxScopedCharBuffer utf8 = path.utf8_str();
    // Index 0 is the first filter in the wildcard string, HTML; any other index saves plain text.
    const log_format format = dialog.GetFilterIndex() == 0 ? log_format_html : log_format_text;
    const int result = save_log(utf8.data(), format);
    // The view moves to the bottom before the result message prints, so the message is visible.
    // The message takes two flags: whether the result is not -1, and whether it equals 1.
    follow_bottom();
    print_client_text(log_save_message(utf8.data(), format, result != -1, result == 1).c_str());
    text_changed();
}
