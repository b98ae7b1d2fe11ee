// What the character configuration manager asks of the windows, fonts and
// audio. The manager runs headless with these empty defaults until the main
// window installs its own implementation.
#pragma once

#include <string>

class pconfig_hooks {
  public:
    virtual ~pconfig_hooks() = default;

    // Fonts: the display's current fonts, whether a face exists, applying.
    virtual void current_text_font(std::string &face, int &size) { face.clear(), size = 10; }
    virtual void current_panel_font(std::string &face, int &size) { face.clear(), size = 10; }
    virtual int font_face_known(const char *) { return 0; }
    // A null face changes only the size.
    virtual void set_text_font(const char *, int) {}
    virtual void set_panel_font(const char *, int) {}
    virtual void apply_compact_mode(int) {}

    // Menus and layout.
    virtual void check_menu_item(int, int) {}
    virtual void request_relayout() {}
    virtual void apply_layout(int) {}
    virtual void apply_background_theme() {}
    virtual void apply_button_theme() {}
    virtual void refresh_buttons() {}
    virtual void apply_scrollbar(int) {}
    virtual int login_state() { return 0; }

    // Panels.
    virtual void show_channel_window(int) {}
    virtual void show_status_display(int) {}
    virtual void update_status_display(int /*hpbar*/, int /*exp*/, int /*enemy_hpbar*/) {}
    virtual void show_status_bar(int) {}
    virtual void show_sky_bar(int) {}
    virtual void hide_group_display() {}
    virtual void set_automap_cell_size(int) {}
    virtual void apply_button_tooltips(int) {}

    // Text display and command line.
    virtual void select_ansi_scheme(int) {}
    virtual void apply_keypad_walking(int) {}
    virtual void apply_cmd_pushthrough(int) {}
    virtual void apply_url_hotlinking(int) {}

    // Audio output: 1 when it runs (or could be started).
    virtual int audio_running() { return 0; }
    virtual int start_audio() { return 1; }
    virtual void stop_audio() {}
    virtual void mute_sound_effects(int) {}
    virtual void set_music_suspended(int) {}
};

// Menu ids the manager ticks (a namespace of their own: the session's menu
// id list uses the same names).
namespace pconfig_menu {
enum pconfig_menu_id {
    menu_layout_0 = 7,
    menu_layout_1 = 8,
    menu_layout_2 = 9,
    menu_popup_display = 10,
    menu_hint_buttons = 11,
    menu_direction_buttons = 12,
    menu_fkey_buttons = 13,
    menu_status_bar = 14,
    menu_sky_bar = 15,
    menu_hpbar = 16,
    menu_exp_display = 17,
    menu_enemy_hpbar = 18,
    menu_group_off = 19,
    menu_group_horizontal = 20,
    menu_group_vertical = 21,
    menu_group_inverted = 22,
    menu_channel_window = 23,
    menu_channel_dupe = 24,
    menu_colorflash = 25,
    menu_tooltips = 26,
    menu_cmd_pushthrough = 27,
    menu_cmd_separator = 28,
    menu_local_echo = 29,
    menu_keypad_walking = 30,
    menu_scrollbar = 31,
    menu_locking_scrollback = 32,
    menu_url_hotlinking = 33,
    menu_compact_mode = 34,
    menu_system_audio = 35,
    menu_system_music = 36,
    menu_use_default_preferences = 37,
    menu_automap_display = 71,
    menu_automap_docked = 72,
};
} // namespace pconfig_menu
