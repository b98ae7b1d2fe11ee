// The main window's menu actions.
#include "session/menu_dispatch.h"

#include "config/menu_settings.h"
#include "core/log.h"
#include "session/tagged/login_state.h"
#include "session/high_contrast.h"
#include "session/main_window_logic.h"

namespace {

// Pairs a menu id with the command it runs; menu_command_for scans these rows in order, so an id
// listed twice would resolve to its first row.
struct menu_row {
    menu_id id;
    menu_command command;
};

// Items that are not plain settings. "Automap" and "Docked Map" show a
// setting too, but do more than toggle it.
const menu_row menu_rows[] = {
    {menu_file_connect, {menu_action::file_connect, 0}},
    {menu_file_disconnect, {menu_action::file_disconnect, 0}},
    {menu_file_save_logfile, {menu_action::save_logfile, 0}},
    {menu_file_save_and_quit, {menu_action::save_and_quit, 0}},
    {menu_verify_program_exit, {menu_action::verify_exit, 0}},
    {menu_file_clear_scrollback, {menu_action::clear_scrollback, 0}},
    {menu_default_preferences, {menu_action::default_preferences, 0}},
    {menu_default_colours, {menu_action::default_colours, 0}},
    {menu_bigger_font, {menu_action::font_size, 1}},
    {menu_smaller_font, {menu_action::font_size, -1}},
    {menu_change_font, {menu_action::choose_font, 1}},
    {menu_change_button_font, {menu_action::choose_font, 0}},
    {menu_automap, {menu_action::automap, 0}},
    {menu_docked_map, {menu_action::docked_map, 0}},
    {menu_big_map, {menu_action::map_cell_size, 13}},
    {menu_medium_map, {menu_action::map_cell_size, 9}},
    {menu_small_map, {menu_action::map_cell_size, 7}},
    {menu_increase_map_size, {menu_action::map_zoom, 1}},
    {menu_decrease_map_size, {menu_action::map_zoom, -1}},
    {menu_help_keyboard, {menu_action::keyboard_help, 0}},
    {menu_help_basic_commands, {menu_action::ingame_help, 0}},
    {menu_help_more_commands, {menu_action::ingame_help, 1}},
    {menu_help_about, {menu_action::about, 0}},
    {menu_file_find, {menu_action::find, 0}},
    {menu_high_contrast, {menu_action::high_contrast, 0}},
    {menu_automation_rules, {menu_action::automation_rules, 0}},
    {menu_speak_status, {menu_action::speak_status, 0}},
};

} // namespace

// Looks in three places in a fixed order: the explicit rows, then the web-page id range, then the
// setting table. An id found in menu_rows wins even when it also has a setting, which is how
// "Automap" and "Docked Map" get their own actions instead of a plain toggle.
menu_command menu_command_for(int id) {
    for (const menu_row &row : menu_rows)
        if (row.id == id)
            return row.command;
    // The argument is the menu id itself, because open_web_page takes ids in
    // menu_web_first..menu_web_last.
    if (id >= menu_web_first && id <= menu_web_last)
        return {menu_action::web_page, id};
    // The argument stays 0; run_menu looks the setting up again by id.
    if (find_menu_setting(id))
        return {menu_action::change_setting, 0};
    return {menu_action::none, 0};
}

// Walks every entry of menu_setting_table. Check and switch items are marked on or off from their
// current value. Radio items only ever receive a check: the one whose id radio_menu_for gives for
// the setting's current value gets 1, and no call with 0 is made for the others.
void main_window_logic::set_check_marks(menu_window_port &window) {
    for (int i = 0; i < menu_setting_count; i++) {
        const menu_setting &item = menu_setting_table[i];
        switch (item.kind) {
        case menu_setting_kind::check:
            window.check_menu_item(item.id, setting(item.key));
            break;
        case menu_setting_kind::system_switch:
            window.check_menu_item(item.id, ports.settings->get_system_switch(item.which));
            break;
        case menu_setting_kind::radio:
            if (radio_menu_for(item.key, setting(item.key), true) == item.id)
                window.check_menu_item(item.id, 1);
            break;
        }
    }
}

// Switch items flip and return before the relayout request. The font-colour radio also returns
// early, through choose_colour_scheme. Other radio items store item.value, and check items invert
// the stored value (0 becomes 1, any nonzero becomes 0).
void main_window_logic::change_menu_setting(const menu_setting &item, menu_window_port &window) {
    session_settings_port &s = *ports.settings;
    switch (item.kind) {
    case menu_setting_kind::system_switch:
        s.set_system_switch(item.which, !s.get_system_switch(item.which));
        set_check_marks(window);
        return;
    case menu_setting_kind::radio:
        if (item.key == ck_font_colors_setting) {
            // Only the palette of future text changes: a relayout would put a
            // scrolled-back view on the bottom.
            choose_colour_scheme(item.value);
            set_check_marks(window);
            return;
        }
        s.set_setting(item.key, item.value);
        break;
    case menu_setting_kind::check:
        s.set_setting(item.key, !setting(item.key));
        if (item.key == ck_cmd_pushthrough)
            ports.command_line->apply_keep_last_command(state == login_state_logged_in && setting(item.key));
        if (item.key == ck_keypad_walking)
            window.apply_keypad_walking(setting(item.key));
        break;
    }
    set_check_marks(window);
    // Layout happens on a later tick, because has_tick_work reports relayout_pending.
    request_relayout();
}

// Resolves the id through menu_command_for and runs the matching action. File and exit items
// return an exit_outcome, which window.show_outcome turns into any dialog the decision asks for.
void main_window_logic::run_menu(int id, menu_window_port &window) {
    menu_command command = menu_command_for(id);
    session_settings_port &s = *ports.settings;
    switch (command.action) {
    case menu_action::none:
        // Ids without an action are ignored and only logged when log_level is above 1.
        if (log_level > 1)
            log_printf("main window menu: no action for item %d.\n", id);
        break;
    case menu_action::change_setting:
        // The dereference holds because menu_command_for returns change_setting only after
        // find_menu_setting(id) found an entry.
        change_menu_setting(*find_menu_setting(id), window);
        break;
    case menu_action::file_connect:
        window.show_outcome(menu_file_connect());
        break;
    case menu_action::file_disconnect:
        window.show_outcome(menu_file_disconnect());
        break;
    case menu_action::save_logfile:
        window.save_logfile();
        break;
    case menu_action::save_and_quit:
        window.show_outcome(menu_file_save_and_quit());
        break;
    case menu_action::verify_exit:
        window.show_outcome(verify_program_exit());
        break;
    case menu_action::clear_scrollback:
        // Clears the main display and the channel window, then prints the notice into the emptied
        // display.
        ports.display->clear();
        ports.panels->clear_channel_window();
        show_message("Scrollback cleared.");
        break;
    case menu_action::default_preferences:
        s.use_default_preferences();
        set_check_marks(window);
        request_relayout();
        break;
    case menu_action::default_colours:
        // Blue buttons on a red maze.
        s.set_setting(ck_current_theme, 1);
        s.set_setting(ck_current_background_theme, 2);
        s.set_setting(ck_theme_bg_setting, 3);
        set_check_marks(window);
        window.repaint_background();
        break;
    case menu_action::font_size:
        window.change_text_font_size(command.argument);
        break;
    case menu_action::choose_font:
        window.choose_font(command.argument != 0);
        break;
    case menu_action::automap:
        s.set_setting(ck_automap_display, !setting(ck_automap_display));
        ports.host->refresh_map_menu();
        set_check_marks(window);
        request_relayout();
        break;
    case menu_action::docked_map:
        // Docking a hidden map shows it first.
        if (!setting(ck_automap_display)) {
            s.set_setting(ck_automap_display, 1);
            ports.host->refresh_map_menu();
        }
        s.set_setting(ck_automap_docked, !setting(ck_automap_docked));
        window.automap_redock();
        set_check_marks(window);
        request_relayout();
        break;
    case menu_action::map_cell_size:
        // The pixel size comes from the row: 13 for big, 9 for medium, 7 for small.
        window.automap_cell_size(command.argument);
        request_relayout();
        break;
    case menu_action::map_zoom:
        window.automap_zoom(command.argument);
        request_relayout();
        break;
    case menu_action::web_page:
        open_web_page(command.argument);
        break;
    case menu_action::keyboard_help:
        show_keyboard_help();
        break;
    case menu_action::ingame_help:
        show_ingame_help(command.argument != 0);
        break;
    case menu_action::about:
        show_version();
        break;
    case menu_action::find:
        window.open_search();
        break;
    case menu_action::high_contrast:
        switch_high_contrast(window);
        break;
    case menu_action::automation_rules:
        edit_automation_rules(window);
        break;
    case menu_action::speak_status:
        window.speak_status();
        break;
    }
}

// The preset keeps the look it replaced, so switching it off gives the
// player's own colours and font size back, even after a restart.
void main_window_logic::switch_high_contrast(menu_window_port &window) {
    // Reads the five values that make up the current look. The new state is the inverse of
    // ck_high_contrast. Switching on derives the preset from the current look and packs the
    // current look into ck_high_contrast_restore. Switching off unpacks that saved look, and falls
    // back to each key's table default when unpacking fails.
    session_settings_port &s = *ports.settings;
    display_look current;
    current.font_colours = setting(ck_font_colors_setting);
    current.font_size = setting(ck_font_size);
    current.button_theme = setting(ck_current_theme);
    current.background_theme = setting(ck_current_background_theme);
    current.background_style = setting(ck_theme_bg_setting);
    const bool on = !setting(ck_high_contrast);
    display_look next;
    if (on) {
        next = high_contrast_look(current);
    } else if (!unpack_display_look(setting(ck_high_contrast_restore), next)) {
        next.font_colours = config_key_table[ck_font_colors_setting].default_value;
        next.font_size = config_key_table[ck_font_size].default_value;
        next.button_theme = config_key_table[ck_current_theme].default_value;
        next.background_theme = config_key_table[ck_current_background_theme].default_value;
        next.background_style = config_key_table[ck_theme_bg_setting].default_value;
    }
    // The saved look is written before the flag and the themes, and it is replaced by -1 when
    // switching off.
    s.set_setting(ck_high_contrast_restore, on ? pack_display_look(current) : -1);
    s.set_setting(ck_high_contrast, on);
    s.set_setting(ck_current_theme, next.button_theme);
    s.set_setting(ck_current_background_theme, next.background_theme);
    s.set_setting(ck_theme_bg_setting, next.background_style);
    // Colours and font size are changed only when they differ. The font size goes to the window as
    // a step from the current size: going from 12 back to a restored 10 calls
    // change_text_font_size(-2).
    if (next.font_colours != current.font_colours)
        choose_colour_scheme(next.font_colours);
    if (next.font_size != current.font_size)
        window.change_text_font_size(next.font_size - current.font_size);
    // The marks, the background repaint and the relayout request come after all the settings are
    // stored, so each of them sees the finished look.
    set_check_marks(window);
    window.repaint_background();
    request_relayout();
}
