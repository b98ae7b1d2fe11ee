// The command line's keyboard shortcuts as the main window carries them out:
// the effect comes from the shortcut table (session/shortcut_actions.h); this
// file only applies it to the window's parts.
#include "session/wx/vesk_mw.h"

#include "session/shortcut_actions.h"
#include "session/wx/session_main_display.h"

// Lines run here count as typed by the player.
void vesk_mw::run_command_line(const char *text, bool echo) {
    session->process_command_line(text, echo, command_origin::typed);
}

bool vesk_mw::main_display_frozen() { return display->is_frozen(); }
void vesk_mw::main_display_follow() { display->follow_bottom(); }
bool vesk_mw::main_display_has_selection() { return display->has_selection(); }
void vesk_mw::main_display_clear_selection() { display->clear_selection(); }
void vesk_mw::main_display_scroll_lines(int lines) { display->scroll_lines(lines); }
bool vesk_mw::locking_scrollback() { return setting(ck_locking_scrollback_enable); }
int vesk_mw::login_state() { return session->login_state(); }
void vesk_mw::command_line_key() { session->command_line_key(); }

// The table gets a snapshot of the relevant settings and the display's half page, so the effect is
// fixed before anything below changes them.
void vesk_mw::command_line_shortcut(const command_key_result &action) {
    shortcut_state state;
    state.channel_window_height = setting(ck_channel_window_height);
    state.input_height = setting(ck_input_height);
    state.group_status_display = setting(ck_group_status_display);
    state.main_half_page = display->half_page();
    const shortcut_effect e = shortcut_effect_for(action, state);
    if (action.action == command_action::escape || action.action == command_action::unfreeze) {
        // Escape and unfreeze go to the channel window first; an unfreeze then stops here when the
        // main display is not frozen, and its effect is not applied.
        channel_shortcut(action);
        if (action.action == command_action::unfreeze && !display->is_frozen())
            return;
    }
    switch (e.kind) {
    // A missing settings store skips the change, but the relayout is still requested.
    case shortcut_effect_kind::set_setting:
        if (setup.settings)
            setup.settings->set_setting(e.key, e.value);
        session->request_relayout();
        break;
    case shortcut_effect_kind::run_menu:
        run_menu(e.menu);
        break;
    case shortcut_effect_kind::scroll_main:
        display->scroll_lines(e.lines);
        break;
    case shortcut_effect_kind::freeze_main:
        display->freeze(true);
        break;
    case shortcut_effect_kind::follow_main:
        display->follow_bottom();
        break;
    case shortcut_effect_kind::send_bytes:
        session->connection().send_command(e.bytes.c_str());
        break;
    case shortcut_effect_kind::map_zoom:
        // The new zoom shows only after the relayout that follows.
        automap_zoom(e.value);
        session->request_relayout();
        break;
    case shortcut_effect_kind::popup:
        toggle_popup(e.value);
        break;
    case shortcut_effect_kind::speech:
        speech_key(e);
        break;
    case shortcut_effect_kind::channel_tab:
        step_channel_tab(e.value);
        break;
    case shortcut_effect_kind::nothing:
        break;
    }
}
