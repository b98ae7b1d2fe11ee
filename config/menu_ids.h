// The main window's menu item ids: one list for the menu bar, the keyboard
// shortcuts that run menu items, the character configuration that ticks
// them, the web pages and the tests. The numbers are the ones the window has
// always used (the popup manager fills the Popups menu with ids of its own
// range), so they stay fixed.
#pragma once

enum menu_id : int {
    menu_file_connect = 1,
    menu_file_disconnect = 2,
    menu_file_save_logfile = 3,
    menu_file_save_and_quit = 4,
    menu_verify_program_exit = 5, // no item: the close box runs it
    menu_file_clear_scrollback = 6,

    menu_layout_embedded = 7,
    menu_layout_left_top = 8,
    menu_layout_left_bottom = 9,
    menu_popup_buttons = 10,
    menu_hint_buttons = 11,
    menu_direction_buttons = 12,
    menu_function_key_buttons = 13,
    menu_status_bar = 14,
    menu_sky_bar = 15,
    menu_hp_bar = 16,
    menu_exp_bar = 17,
    menu_enemy_hp_bar = 18,
    menu_group_off = 19,
    menu_group_horizontal = 20,
    menu_group_vertical = 21,
    menu_group_bar_invert = 22,
    menu_channel_window = 23,
    menu_channel_duplicate = 24,
    menu_colour_flash = 25,
    menu_tooltips = 26,
    menu_select_last_command = 27,
    menu_command_separator = 28,
    menu_local_echo = 29,
    menu_number_pad_walking = 30,
    menu_main_scrollbar = 31,
    menu_locking_scrollback = 32,
    menu_url_linking = 33,
    menu_compact_font = 34,
    menu_enable_sounds = 35,
    menu_enable_music = 36,
    menu_default_preferences = 37,

    // Nine colours each, in the order Red, Brown, Yellow, YGreen, Green,
    // Cyan, Blue, Purple, Grey.
    menu_background_colour_first = 38,
    menu_background_colour_last = 46,
    menu_button_colour_first = 47,
    menu_button_colour_last = 55,
    // None, Solid, Maze1, Maze2, Maze3, Bubbles.
    menu_background_style_first = 56,
    menu_background_style_last = 61,
    menu_default_colours = 62,
    menu_font_colours_default = 63,
    menu_font_colours_zmud = 64,
    menu_font_colours_gmud = 65,
    menu_font_colours_bright = 66,
    menu_bigger_font = 67,
    menu_smaller_font = 68,
    menu_change_font = 69,
    menu_change_button_font = 70,

    menu_automap = 71,
    menu_docked_map = 72,
    menu_big_map = 73,
    menu_medium_map = 74,
    menu_small_map = 75,
    menu_increase_map_size = 76,
    menu_decrease_map_size = 77,

    menu_help_keyboard = 78,
    menu_help_basic_commands = 79,
    menu_help_more_commands = 80,

    // Web pages; 83 and 89 have no menu item, only their page.
    menu_web_main = 81,
    menu_web_forums = 82,
    menu_web_guides = 83,
    menu_web_help_search = 84,
    menu_web_maps = 85,
    menu_web_shops = 86,
    menu_web_spells = 87,
    menu_web_quests = 88,
    menu_web_areas = 89,
    menu_web_rules = 90,
    menu_web_commands = 91,
    menu_web_socials = 92,
    menu_web_faq = 93,
    menu_web_changes = 94,
    menu_web_first = menu_web_main,
    menu_web_last = menu_web_changes,

    menu_help_about = 95,

    // The Popups menu: the popup manager's items, and the placeholder shown
    // while not connected.
    menu_popup_first = 96,
    menu_popup_last = 111,
    menu_popups_not_connected = 112,
    menu_popup_extra = 113,

    // Search and session logs.
    menu_file_find = 130,
    menu_file_session_log = 131,
    menu_file_current_log = 132, // no action: names the file being written
    // Speech and the high-contrast preset.
    menu_speech = 120,
    menu_speech_game_text = 121,
    menu_speech_channels = 122,
    menu_high_contrast = 123,
    // Reconnecting after a dropped connection.
    menu_reconnect = 140,
    // The rules dialog (highlights, gags, triggers, aliases).
    menu_automation_rules = 145,
    // Speaks the status values (Alt+S); self-voicing through the screen
    // reader.
    menu_speak_status = 155,
    menu_speech_screen_reader = 156,
};
