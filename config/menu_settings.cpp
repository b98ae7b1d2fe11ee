// The menu items that are settings.
#include "config/menu_settings.h"

namespace {

// Check items use only id, kind and key. The value stays 0, and `which` is set to sounds only to
// fill the field, which only switch items read.
constexpr menu_setting check(menu_id id, config_key key) {
    return {id, menu_setting_kind::check, key, 0, system_switch::sounds};
}
// `value` is the number stored under `key` when this item is ticked; radio_menu_for compares the
// key's current value against it.
constexpr menu_setting radio(menu_id id, config_key key, int value) {
    return {id, menu_setting_kind::radio, key, value, system_switch::sounds};
}
// Switch items carry config_key_count, one past the last real key, as their key. Every lookup that
// matches by key also filters on kind, so this placeholder is never taken for a real key.
constexpr menu_setting switch_item(menu_id id, system_switch which) {
    return {id, menu_setting_kind::system_switch, config_key_count, 0, which};
}

} // namespace

// Radio groups list their first (fallback) item first.
const menu_setting menu_setting_table[] = {
    radio(menu_layout_embedded, ck_current_layout, 0),
    radio(menu_layout_left_top, ck_current_layout, 1),
    radio(menu_layout_left_bottom, ck_current_layout, 2),
    radio(menu_group_off, ck_group_status_display, 0),
    radio(menu_group_vertical, ck_group_status_display, 1),
    radio(menu_group_horizontal, ck_group_status_display, 2),
    check(menu_group_bar_invert, ck_group_status_inverted_bars),
    check(menu_hint_buttons, ck_hint_button_enable),
    check(menu_direction_buttons, ck_direction_button_enable),
    check(menu_function_key_buttons, ck_fkey_button_display),
    check(menu_popup_buttons, ck_popup_display),
    check(menu_hp_bar, ck_hpbar_enable),
    check(menu_status_bar, ck_status_bar),
    check(menu_sky_bar, ck_sky_bar),
    check(menu_exp_bar, ck_exp_display),
    check(menu_enemy_hp_bar, ck_enemy_hpbar_enable),
    check(menu_channel_window, ck_channel_window_enable),
    check(menu_channel_duplicate, ck_channel_window_dupe),
    check(menu_colour_flash, ck_colorflash_enable),
    check(menu_file_session_log, ck_session_log),
    check(menu_tooltips, ck_button_tooltips),
    check(menu_select_last_command, ck_cmd_pushthrough),
    check(menu_command_separator, ck_cmd_separator),
    check(menu_local_echo, ck_local_echo),
    check(menu_number_pad_walking, ck_keypad_walking),
    check(menu_main_scrollbar, ck_mw_scrollbar_enable),
    check(menu_locking_scrollback, ck_locking_scrollback_enable),
    check(menu_url_linking, ck_url_hotlinking),
    check(menu_compact_font, ck_compact_mode),
    switch_item(menu_enable_sounds, system_switch::sounds),
    switch_item(menu_enable_music, system_switch::music),
    // Button and background colours: Red, Brown, Yellow, YGreen, Green, Cyan,
    // Blue, Purple, Grey.
    radio(menu_id(menu_button_colour_first + 0), ck_current_theme, 2),
    radio(menu_id(menu_button_colour_first + 1), ck_current_theme, 40),
    radio(menu_id(menu_button_colour_first + 2), ck_current_theme, 0),
    radio(menu_id(menu_button_colour_first + 3), ck_current_theme, 50),
    radio(menu_id(menu_button_colour_first + 4), ck_current_theme, 60),
    radio(menu_id(menu_button_colour_first + 5), ck_current_theme, 70),
    radio(menu_id(menu_button_colour_first + 6), ck_current_theme, 1),
    radio(menu_id(menu_button_colour_first + 7), ck_current_theme, 80),
    radio(menu_id(menu_button_colour_first + 8), ck_current_theme, 90),
    radio(menu_id(menu_background_colour_first + 0), ck_current_background_theme, 2),
    radio(menu_id(menu_background_colour_first + 1), ck_current_background_theme, 40),
    radio(menu_id(menu_background_colour_first + 2), ck_current_background_theme, 0),
    radio(menu_id(menu_background_colour_first + 3), ck_current_background_theme, 50),
    radio(menu_id(menu_background_colour_first + 4), ck_current_background_theme, 60),
    radio(menu_id(menu_background_colour_first + 5), ck_current_background_theme, 70),
    radio(menu_id(menu_background_colour_first + 6), ck_current_background_theme, 1),
    radio(menu_id(menu_background_colour_first + 7), ck_current_background_theme, 80),
    radio(menu_id(menu_background_colour_first + 8), ck_current_background_theme, 90),
    // None, Solid, Maze1, Maze2, Maze3, Bubbles.
    radio(menu_background_style_first, ck_theme_bg_setting, 0),
    radio(menu_id(menu_background_style_first + 1), ck_theme_bg_setting, 1),
    radio(menu_id(menu_background_style_first + 2), ck_theme_bg_setting, 2),
    radio(menu_id(menu_background_style_first + 3), ck_theme_bg_setting, 3),
    radio(menu_id(menu_background_style_first + 4), ck_theme_bg_setting, 5),
    radio(menu_background_style_last, ck_theme_bg_setting, 4),
    radio(menu_font_colours_default, ck_font_colors_setting, 0),
    radio(menu_font_colours_zmud, ck_font_colors_setting, 2),
    radio(menu_font_colours_gmud, ck_font_colors_setting, 3),
    radio(menu_font_colours_bright, ck_font_colors_setting, 1),
    check(menu_automap, ck_automap_display),
    check(menu_docked_map, ck_automap_docked),
    check(menu_speech, ck_speech_enable),
    check(menu_speech_game_text, ck_speech_game_text),
    check(menu_speech_channels, ck_speech_channels),
    check(menu_high_contrast, ck_high_contrast),
    check(menu_reconnect, ck_reconnect),
    check(menu_speech_screen_reader, ck_speech_screen_reader),
};
// The header declares the table without a bound, so other files cannot take its size and loop to
// this count instead. It is worked out here from sizeof, so a new table entry is counted without
// further edits.
const int menu_setting_count = static_cast<int>(sizeof(menu_setting_table) / sizeof(menu_setting_table[0]));

// Linear scan in table order that returns the first entry with this id. Items that change no
// setting, such as menu_file_connect (1), give null.
const menu_setting *find_menu_setting(int id) {
    for (const menu_setting &s : menu_setting_table)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Only check entries count, so a key shown by radio items, such as ck_current_layout, gives 0.
// Zero cannot be taken for an item because menu ids start at 1. Example: ck_local_echo gives
// menu_local_echo, 29.
int check_menu_for(config_key key) {
    for (const menu_setting &s : menu_setting_table)
        if (s.kind == menu_setting_kind::check && s.key == key)
            return s.id;
    return 0;
}

// The table has an entry for both switches, so sounds gives 35 and music gives 36.
int switch_menu_for(system_switch which) {
    for (const menu_setting &s : menu_setting_table)
        if (s.kind == menu_setting_kind::system_switch && s.which == which)
            return s.id;
    return 0;
}

// Walks the key's radio entries in table order. `first` remembers the group's first item, which
// the table lists as its fallback, and an exact value match returns at once. Example for
// ck_current_theme: 40 gives 48 (Brown); 7 matches nothing, so it gives 47 (Red) with fallback and
// 0 without. Menu order need not follow value order: ck_theme_bg_setting 4 is Bubbles (61) and 5
// is Maze3 (60). A key with no radio entries gives 0 either way.
int radio_menu_for(config_key key, int value, bool fallback) {
    int first = 0;
    for (const menu_setting &s : menu_setting_table) {
        if (s.kind != menu_setting_kind::radio || s.key != key)
            continue;
        if (!first)
            first = s.id;
        if (s.value == value)
            return s.id;
    }
    return fallback ? first : 0;
}
