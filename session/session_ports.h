// What the session logic drives, as small interfaces: the main text display,
// the command line, the panels, the character settings and the host window.
// The toolkit shell implements them with the real windows; tests record calls.
#pragma once

#include "config/automation_rules.h"
#include "config/config_keys.h"
#include "config/menu_settings.h"
#include "core/shutdown_countdown.h"

#include <string>

enum class display_colour { normal, bright_yellow, bright_white };

// The main text display (scrollback with ANSI colours).
class main_display_port {
  public:
    virtual ~main_display_port() = default;
    virtual void print(const char *text) = 0;
    virtual void set_colour(display_colour colour) = 0;
    virtual void flush() = 0;
    virtual void follow_bottom() = 0;
    virtual void clear() = 0;
    virtual void suspend_updates() = 0;
    virtual void resume_updates() = 0;
    virtual void set_linewrap(bool on) = 0;
    virtual void flash() = 0;
    virtual void parse_colorflash(const char *arguments) = 0;
    virtual void debug_fill() = 0;
    // The player's highlights changed: lines in view are drawn again.
    virtual void highlights_changed() = 0;
};

// The command line input.
class command_line_port {
  public:
    virtual ~command_line_port() = default;
    virtual void switch_history(const char *name) = 0;
    virtual bool is_password_mode() = 0;
    virtual void apply_keep_last_command(bool on) = 0;
    virtual std::string recent_history_listing() = 0;
    virtual void flash_border() = 0;
    virtual void take_focus() = 0;
};

// Panels and parts of the window that other areas build. Each operation does
// nothing until its panel exists, so a missing panel is an empty slot.
class session_panels_port {
  public:
    virtual ~session_panels_port() = default;
    virtual void hide_all_hint_buttons() {}
    virtual void show_hint_button(int /*index*/, const char * /*label*/, const char * /*command*/,
                                  const char * /*tooltip*/) {}
    virtual void flash_hint_buttons() {}
    virtual void disable_direction_buttons() {}
    virtual void fkey_buttons_set_all_active(int /*active*/) {}
    virtual void reset_status() {}
    virtual void flash_status() {}
    virtual void set_ping(int /*milliseconds*/) {}
    virtual void clear_group_display() {}
    virtual void reset_map() {}
    virtual void flash_automap() {}
    virtual void remove_all_popups() {}
    virtual void save_popup_positions() {}
    virtual void flash_popup_buttons() {}
    virtual void clear_channel_window() {}
    virtual void reset_tagged_parser() {}
    // The connection is gone: game-text state and gauges start afresh.
    virtual void session_disconnected() {}
    virtual void process_tagged_data(const char * /*tag*/, const char * /*data*/) {}
    virtual void stop_audio() {}
    // "//soundtest NAME": plays a sound of the soundpack.
    virtual void sound_test(const char * /*name*/) {}
    // Plays a sound of the soundpack without a word (a trigger's sound).
    virtual void play_sound(const char * /*name*/) {}
};

// Character settings by their key, and the system configuration's sound and
// music switches that the Preferences menu shows beside them.
class session_settings_port {
  public:
    virtual ~session_settings_port() = default;
    virtual int get_setting(config_key key) = 0;
    // Stores the value with the setter's side effects (menu mark, relayout).
    virtual void set_setting(config_key key, int value) = 0;
    virtual int get_system_switch(system_switch which) = 0;
    virtual void set_system_switch(system_switch which, int on) = 0;
    // "Use Default Preferences": the character's settings back to the defaults.
    virtual void use_default_preferences() = 0;
    virtual void save_character_config() = 0;
    // Records the font in use (face and point size) as the text font or as
    // the panel ("button") font of the character configuration.
    virtual void store_font(bool text_font, const char *face, int size) = 0;
    // The current character's highlights, gags, triggers and aliases; null
    // when there is no character configuration.
    virtual automation_rule_list *automation_rules() { return nullptr; }
};

// The window and process around the session.
class session_host_port {
  public:
    virtual ~session_host_port() = default;
    virtual void set_title(const char *title) = 0;
    virtual void refresh_map_menu() = 0;
    virtual void lay_out() = 0;
    virtual void run_main_loop_tick() = 0;
    // Closes the window for good. The window's timer dies with it, so the
    // rest of the countdown (the forced exit) has to run on without it.
    virtual void destroy_window(const vesk_shutdown_countdown &rest) = 0;
    virtual void exit_process(int code) = 0;
    // Starts the system browser; 1 on success.
    virtual int start_browser(const char *url) = 0;
};

// Values from the system configuration and the command line.
struct session_identity {
    std::string server_host = "127.0.0.1";
    int server_port = 3103;
    std::string web_site = "127.0.0.1";
    std::string help_web_server = "127.0.0.1";
    // The soundpack's folder on the web host.
    std::string soundpack_web_folder = "soundpack";
    std::string uuid;
    std::string launcher_version;
    std::string config_directory;
};
