// Character configuration key table.
#include "config/config_keys.h"

#include "core/word_utils.h"

// Indexed by key elsewhere, so each row must stand at its key's position. The element word is what
// files use. For example, "button_font_lsize" differs from the older "button_font_size", which
// read_legacy_key converts.
const config_key_spec config_key_table[config_key_count] = {
    {ck_font_size, "font_size", 10, 1, check_or_reset, 2, 150, 10},
    {ck_button_font_size, "button_font_lsize", 10, 1, check_none, 0, 0, 0},
    {ck_keypad_walking, "keypad_walking", 1, 0, check_flag, 0, 1, 0},
    {ck_url_hotlinking, "url_hotlinking", 1, 0, check_flag, 0, 1, 0},
    {ck_compact_mode, "compact_mode", 0, 0, check_flag, 0, 1, 0},
    {ck_local_echo, "local_echo", 1, 0, check_flag, 0, 1, 0},
    {ck_cmd_separator, "cmd_separator", 1, 0, check_flag, 0, 1, 0},
    {ck_cmd_pushthrough, "cmd_pushthrough", 0, 0, check_flag, 0, 1, 0},
    {ck_hint_button_enable, "hint_button_enable", 1, 0, check_flag, 0, 1, 0},
    {ck_direction_button_enable, "direction_button_enable", 0, 0, check_flag, 0, 1, 0},
    {ck_fkey_button_display, "fkey_button_display", 1, 0, check_flag, 0, 1, 0},
    {ck_button_tooltips, "button_tooltips", 1, 0, check_flag, 0, 1, 0},
    {ck_status_bar, "status_bar", 1, 0, check_flag, 0, 1, 0},
    {ck_sky_bar, "sky_bar", 1, 0, check_flag, 0, 1, 0},
    {ck_exp_display, "exp_display", 1, 0, check_flag, 0, 1, 0},
    {ck_hpbar_enable, "hpbar_enable", 1, 0, check_flag, 0, 1, 0},
    {ck_enemy_hpbar_enable, "enemy_hpbar_enable", 1, 0, check_flag, 0, 1, 0},
    {ck_group_status_display, "group_status_display", 1, 0, check_or_reset, 0, 2, 0},
    {ck_group_status_inverted_bars, "group_status_inverted_bars", 1, 0, check_flag, 0, 1, 0},
    {ck_popup_display, "popup_display", 1, 0, check_flag, 0, 1, 0},
    {ck_locking_scrollback_enable, "locking_scrollback_enable", 0, 0, check_flag, 0, 1, 0},
    {ck_mw_scrollbar_enable, "mw_scrollbar_enable", 1, 0, check_flag, 0, 1, 0},
    {ck_current_layout, "current_layout", 2, 0, check_clamp, 0, 2, 0},
    {ck_current_theme, "current_theme", 1, 0, check_none, 0, 0, 0},
    {ck_current_background_theme, "current_background_theme", 2, 0, check_none, 0, 0, 0},
    {ck_font_colors_setting, "font_colors_setting", 0, 0, check_or_reset, 0, 3, 0},
    {ck_theme_bg_setting, "theme_bg_setting", 3, 0, check_not_negative, 0, 0, 3},
    {ck_automap_docked, "automap_docked", 1, 0, check_flag, 0, 1, 0},
    {ck_automap_display, "automap_display", 1, 0, check_flag, 0, 1, 0},
    {ck_automap_size, "automap_size", 9, 0, check_or_reset, 1, 400, 9},
    {ck_input_height, "input_height", 48, 0, check_or_reset, 24, 800, 48},
    {ck_channel_window_enable, "channel_window_enable", 0, 0, check_flag, 0, 1, 0},
    {ck_channel_window_height, "channel_window_height", 25, 0, check_or_reset, 10, 80, 25},
    {ck_channel_window_dupe, "channel_window_dupe", 1, 0, check_flag, 0, 1, 0},
    {ck_colorflash_enable, "colorflash_enable", 1, 0, check_flag, 0, 1, 0},
    {ck_session_log, "session_log", 0, 0, check_flag, 0, 1, 0},
    {ck_speech_enable, "speech_enable", 0, 0, check_flag, 0, 1, 0},
    {ck_speech_game_text, "speech_game_text", 1, 0, check_flag, 0, 1, 0},
    {ck_speech_channels, "speech_channels", 1, 0, check_flag, 0, 1, 0},
    {ck_high_contrast, "high_contrast", 0, 0, check_flag, 0, 1, 0},
    {ck_high_contrast_restore, "high_contrast_restore", -1, 0, check_none, 0, 0, 0},
    {ck_reconnect, "reconnect_after_drop", 1, 0, check_flag, 0, 1, 0},
    {ck_speech_screen_reader, "speech_screen_reader", 0, 0, check_flag, 0, 1, 0},
    {ck_scrollback_lines, "scrollback_lines", 500000, 0, check_clamp, 1000, 5000000, 500000},
};

// A linear search that returns the first matching row. It returns null for any other word, so the
// caller can try its other tags.
const config_key_spec *find_config_key(const char *element) {
    for (const config_key_spec &spec : config_key_table)
        if (word_equal(element, spec.element))
            return &spec;
    return nullptr;
}

int config_key_checked(const config_key_spec &spec, int value) {
    switch (spec.check) {
    // Keeps only the low bit: 2 reads as 0 and 3 as 1.
    case check_flag:
        return value & 1;
    // Outside low..high (inclusive) the fallback is used, not the nearest bound. With low 2, high
    // 150 and fallback 10, 151 becomes 10.
    case check_or_reset:
        return value < spec.low || value > spec.high ? spec.fallback : value;
    // Out-of-range values move to the nearest bound: with low 1000 and high 5000000, 100 becomes
    // 1000.
    case check_clamp:
        return value < spec.low ? spec.low : value > spec.high ? spec.high : value;
    // Only negative values are replaced; the bounds are not used.
    case check_not_negative:
        return value < 0 ? spec.fallback : value;
    // The value is kept as read, whatever its size or sign.
    case check_none:
        break;
    }
    return value;
}

// Both bounds are inclusive; any size outside them gives the fallback.
int sane_font_size(int size, int fallback) {
    return size >= sane_font_size_low && size <= sane_font_size_high ? size : fallback;
}
