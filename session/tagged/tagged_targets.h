// What the game text, the tags and the server's events drive, as interfaces:
// the text displays, the panels and the main window. The session layer's
// window code implements them; tests record through fakes. Panel operations
// do nothing until their panel exists, so a missing panel is never an error.
#pragma once

// A display that game text can go to: the main display or a popup's display.
class tagged_display {
  public:
    virtual ~tagged_display() = default;
    virtual void display_ansi_text(const char *bytes, int length) = 0;
    virtual void display_tilde_text(const char *bytes, int length) = 0;
    virtual void flush() = 0;
    virtual void clear_text_arrived() = 0;
    virtual int text_arrived() const = 0;
    virtual void refresh() = 0;
    virtual void scroll_to_last_line() = 0;
    virtual int scroll_position() const = 0;
    virtual void set_scroll_position(int position) = 0;
    virtual void suspend_updates() = 0;
    virtual void resume_updates() = 0;
    virtual void clear() = 0;
    virtual void reset_colour() = 0;
    virtual void parse_colorflash(const char *description) = 0;
};

// The panels around the text. Every operation defaults to nothing.
class tagged_panels {
  public:
    static constexpr int exp_value_count = 8;
    static constexpr int bar_value_count = 6;
    static constexpr int icon_count = 5;
    static constexpr int direction_button_count = 11;
    static constexpr int movement_button_count = 10;
    static constexpr int hint_button_count = 12;

    virtual ~tagged_panels() = default;

    // Automap.
    virtual void automap_queue_socket_data(const char *, int) {}
    virtual void automap_set_area_name(const char *) {}
    virtual void automap_walk_fail(int) {}
    virtual void automap_set_combat(int) {}
    virtual void automap_set_exits(int) {}

    // Group display: one block of group status lines.
    virtual void group_update(const char *, int) {}

    // Status display (gauges) and status bar.
    virtual void status_set_exp_values(const int *) {}
    virtual void status_set_bar_values(const int *) {}
    virtual void status_set_enemy(int, const char *) {}
    virtual void status_enemy_bar_off() {}
    virtual void status_set_switches(int, int, int) {}
    virtual void status_show(int) {}
    virtual void status_refresh() {}
    virtual void status_bar_show(int) {}
    virtual void status_bar_set_icons(const int *) {}
    virtual void status_bar_refresh() {}
    virtual void sky_bar_show(int) {}

    // Popup windows: the display of a popup by name, or null.
    virtual tagged_display *popup_find_window(const char *) { return nullptr; }

    // Buttons: n counts from 1.
    virtual void fkey_setup_button(int, const char *, const char *) {}
    virtual void fkey_set_all_active(int) {}
    virtual void hint_setup_button(int, const char *, const char *) {}
    virtual void hint_clear_all() {}
    virtual void direction_enable_all(int) {}
    // index 0..9 in the order of movement_direction_bits.
    virtual void direction_set_lit(int, int) {}

    // Channel window: whether one is built, and its text.
    virtual bool has_channel_window() const { return false; }
    virtual void channel_clear_text_arrived() {}
    virtual int channel_display_tilde_text(const char *, const char *, int) { return 0; }
    virtual void channel_refresh_displays() {}

    // Audio.
    virtual void play_sound(const char *) {}
};

// The character configuration values the events read.
struct tagged_config_view {
    int status_bar = 1;
    int sky_bar = 1;
    int exp_display = 1;
    int hpbar_enable = 1;
    int enemy_hpbar_enable = 1;
    int colorflash_enable = 1;
    int channel_window_enable = 0;
    int channel_window_dupe = 1;
    int cmd_pushthrough = 0;
};

// The main window, the command line and the configurations.
class tagged_window {
  public:
    virtual ~tagged_window() = default;
    virtual void system_beep() = 0;
    virtual void set_password_mode(int on) = 0;
    virtual void set_title(const char *title) = 0;
    // Loads or creates the named character's configuration, makes it
    // current, applies it and records it as the session name. The name is
    // the server's word: the configuration layer maps it to a file safely.
    virtual void switch_character_config(const char *name) = 0;
    virtual void set_history_set(const char *set_name) = 0;
    virtual void set_keep_last_command(int on) = 0;
    virtual void refresh_map_menu() = 0;
    virtual void request_layout() = 0;
    virtual void set_uuid(const char *uuid) = 0;
    virtual void config_cmd_process(const char *value) = 0;
    virtual tagged_config_view config() const = 0;
    virtual int sounds_enabled() const = 0;
    // The events moved the login state (values of login_state_value); the
    // window mirrors it for its menus, exit dialogs and layout.
    virtual void login_state_changed(int) {}
};
