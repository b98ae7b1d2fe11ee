// The one table of character configuration keys: element name, default and
// range rule. Defaults, loading, saving, range checks and tests all walk it.
#pragma once

// In the order the keys are written to a file.
enum config_key {
    ck_font_size,
    ck_button_font_size,
    ck_keypad_walking,
    ck_url_hotlinking,
    ck_compact_mode,
    ck_local_echo,
    ck_cmd_separator,
    ck_cmd_pushthrough,
    ck_hint_button_enable,
    ck_direction_button_enable,
    ck_fkey_button_display,
    ck_button_tooltips,
    ck_status_bar,
    ck_sky_bar,
    ck_exp_display,
    ck_hpbar_enable,
    ck_enemy_hpbar_enable,
    ck_group_status_display,
    ck_group_status_inverted_bars,
    ck_popup_display,
    ck_locking_scrollback_enable,
    ck_mw_scrollbar_enable,
    ck_current_layout,
    ck_current_theme,
    ck_current_background_theme,
    ck_font_colors_setting,
    ck_theme_bg_setting,
    ck_automap_docked,
    ck_automap_display,
    ck_automap_size,
    ck_input_height,
    ck_channel_window_enable,
    ck_channel_window_height,
    ck_channel_window_dupe,
    ck_colorflash_enable,
    ck_session_log,           // log every session to files
    ck_speech_enable,         // self-voicing on
    ck_speech_game_text,      // speak new lines of the main display
    ck_speech_channels,       // speak channel messages
    ck_high_contrast,         // the high-contrast preset is on
    ck_high_contrast_restore, // the look the preset replaced (packed), -1 none
    ck_reconnect,             // connect again after a dropped connection
    ck_speech_screen_reader,  // self-voicing speaks through the screen reader
    ck_scrollback_lines,      // source lines the main display keeps
    config_key_count
};

enum config_check {
    check_none,         // stored as read
    check_flag,         // only the lowest bit is kept
    check_or_reset,     // outside low..high becomes fallback
    check_clamp,        // clamped to low..high
    check_not_negative, // below 0 becomes fallback
};

struct config_key_spec {
    config_key key;
    const char *element; // name in the file
    int default_value;   // font sizes: the display's font decides instead
    int from_font;       // 1 for the two font sizes
    config_check check;
    int low, high, fallback;
};

extern const config_key_spec config_key_table[config_key_count];

// The entry for an element name as written today, or null.
const config_key_spec *find_config_key(const char *element);
// The value after the key's range rule.
int config_key_checked(const config_key_spec &spec, int value);

// Font sizes that are actually applied to a font; outside it the size of the
// configuration is not used for drawing.
const int sane_font_size_low = 2;
const int sane_font_size_high = 150;
int sane_font_size(int size, int fallback);
