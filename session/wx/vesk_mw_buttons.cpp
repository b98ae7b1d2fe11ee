// Main window: the command button groups (movement pad, function keys, hint
// buttons), what the server and the session do to them, what their clicks
// do, and the button and background themes.
#include "session/wx/vesk_mw.h"

#include "core/log.h"
#include "panels/themes.h"
#include "panels/wx/vesk_channel_window.h"
#include "panels/wx/vesk_command_groups.h"
#include "panels/wx/vesk_popup_manager.h"
#include "session/tagged/tagged_ansi_display.h"
#include "session/wx/session_main_display.h"

// Four groups take the window twice, as parent and as a second argument, and the channel window
// takes it once; both themes are applied only after all five groups exist.
void vesk_mw::create_button_groups() {
    directions = std::make_unique<vesk_direction_buttons>(this, this);
    fkeys = std::make_unique<vesk_fkey_manager>(this, this);
    hints = std::make_unique<vesk_hint_buttons>(this, this);
    channels = std::make_unique<vesk_channel_window>(this);
    popups = std::make_unique<vesk_popup_manager>(this, this);
    apply_button_theme();
    apply_background_theme();
}

void vesk_mw::place_button_groups(const layout_result &r) {
    // A hidden group keeps its last rect, and its visibility is set only when it differs from the
    // layout's, so a pass that changes nothing toggles no window.
    auto place = [](vesk_transparent_window &group, const layout_rect &rect) {
        if (rect.shown)
            group.set_rect(rect.x, rect.y, rect.width, rect.height);
        if (group.is_visible() != rect.shown)
            group.set_visible(rect.shown);
    };
    place(*directions, r.direction_buttons);
    place(*fkeys, r.fkey_buttons);
    place(*hints, r.hint_buttons);
    place(*channels, r.channel);
    place(*popups, r.popup_buttons);
}

// --- from the server -------------------------------------------------------------

void vesk_mw::fkey_setup_button(int n, const char *, const char *text) { fkeys->setup_button(n, text); }

// Any nonzero value counts as on.
void vesk_mw::fkey_set_all_active(int on) { fkeys->set_all_active(on != 0); }

// The tag goes through to the hint group unchanged.
void vesk_mw::hint_setup_button(int n, const char *tag, const char *text) { hints->setup_button(n, tag, text); }

void vesk_mw::hint_clear_all() { hints->clear(); }

void vesk_mw::direction_enable_all(int on) { directions->enable_all(on != 0); }

void vesk_mw::direction_set_lit(int index, int lit) { directions->set_lit(index, lit != 0); }

// --- from the session --------------------------------------------------------------

void vesk_mw::hide_all_hint_buttons() { hints->clear(); }

// Buttons from the session go through set_client_button, unlike setup_button, which the server's
// messages use.
void vesk_mw::show_hint_button(int index, const char *label, const char *command, const char *tooltip) {
    hints->set_client_button(index, label, command, tooltip);
}

void vesk_mw::flash_hint_buttons() { hints->flash(); }

// Same effect as direction_enable_all(0).
void vesk_mw::disable_direction_buttons() { directions->enable_all(false); }

void vesk_mw::fkey_buttons_set_all_active(int active) { fkeys->set_all_active(active != 0); }

// --- clicks ---------------------------------------------------------------------------

void vesk_mw::run_button_command(const char *command, button_command_source source) {
    // Only buttons from the server are marked with the server_button origin; every other source
    // runs as the program.
    session->process_command_line(command, true,
                                  source == button_command_source::server ? command_origin::server_button
                                                                          : command_origin::program);
}

// After a click the keys go back to the command line, and the main display jumps to its newest
// text.
void vesk_mw::button_click_done() {
    take_focus();
    display->follow_bottom();
}

// The button groups count the character as playing exactly while the session is logged in.
bool vesk_mw::button_playing() { return session->logged_in(); }

// --- themes ---------------------------------------------------------------------------

void vesk_mw::apply_button_theme() {
    // Embedded windows hear of the change only when set_button_theme_color reports that it applied
    // one.
    if (set_button_theme_color(setting(ck_current_theme)))
        vesk_embedded_window::broadcast(&vesk_embedded_window::button_theme_changed);
}

void vesk_mw::apply_background_theme() {
    set_background_theme_color(setting(ck_current_background_theme));
    set_background_pattern(setting(ck_theme_bg_setting));
    // Resetting the stored settings makes redraw_background rebuild the image even if the theme
    // numbers still match.
    background_settings = -1;
    // Before the first real resize both sizes are zero, so nothing is drawn; the window is still
    // refreshed.
    if (last_width > 0 && last_height > 0)
        redraw_background(last_width, last_height);
    Refresh();
}
