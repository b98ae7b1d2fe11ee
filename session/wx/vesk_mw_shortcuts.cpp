// The command line's keyboard shortcuts as the main window carries them out:
// scrolling the main display, sizes, panel switches and the break bytes.
#include "session/wx/vesk_mw.h"

#include "session/menu_ids.h"
#include "session/wx/session_main_display.h"

void vesk_mw::run_command_line(const char *text, bool echo) {
    session->process_command_line(text, echo, command_origin::typed);
}

bool vesk_mw::main_display_frozen() { return display->is_frozen(); }
void vesk_mw::main_display_follow() { display->follow_bottom(); }
bool vesk_mw::main_display_has_selection() { return false; }
void vesk_mw::main_display_clear_selection() {}
void vesk_mw::main_display_scroll_lines(int lines) { display->scroll_lines(lines); }
bool vesk_mw::locking_scrollback() { return setting(ck_locking_scrollback_enable); }
int vesk_mw::login_state() { return session->login_state(); }

void vesk_mw::command_line_shortcut(const command_key_result &a) {
    connection_manager &c = session->connection();
    switch (a.action) {
    case command_action::copy_or_break:
    case command_action::break_line:
        c.send_command("\x03");
        break;
    case command_action::abort_line:
        c.send_command("\x1a");
        break;
    case command_action::freeze:
        display->freeze(true);
        break;
    case command_action::unfreeze:
        display->follow_bottom();
        break;
    case command_action::scroll_pages:
        display->scroll_lines(a.amount * 10);
        break;
    case command_action::page_down_or_follow:
        display->scroll_lines(10);
        break;
    case command_action::scroll_lines:
        display->scroll_lines(a.amount);
        break;
    case command_action::toggle_automap:
        run_menu(menu_automap);
        break;
    case command_action::toggle_hpbar:
        toggle_setting(ck_hpbar_enable);
        break;
    case command_action::font_bigger:
        run_menu(menu_bigger_font);
        break;
    case command_action::font_smaller:
        run_menu(menu_smaller_font);
        break;
    case command_action::channel_height: {
        int h = setting(ck_channel_window_height) + a.amount;
        setup.settings->set_setting(ck_channel_window_height, h > 80 ? 80 : h < 10 ? 10 : h);
        break;
    }
    case command_action::input_height: {
        int h = setting(ck_input_height) + a.amount;
        setup.settings->set_setting(ck_input_height, h < 24 ? 24 : h);
        session->request_relayout();
        break;
    }
    case command_action::map_zoom_in:
    case command_action::map_zoom_out:
        session->request_relayout();
        break;
    case command_action::feature_toggle: {
        static const config_key features[10] = {
            config_key_count,      ck_automap_display, ck_group_status_display, ck_hpbar_enable,
            ck_enemy_hpbar_enable, ck_exp_display,     config_key_count,        ck_fkey_button_display,
            ck_popup_display,      ck_mw_scrollbar_enable};
        if (a.amount == 1)
            run_menu(menu_automap);
        else if (a.amount > 0 && a.amount < 10 && features[a.amount] != config_key_count)
            toggle_setting(features[a.amount]);
        break;
    }
    default:
        break;
    }
}
