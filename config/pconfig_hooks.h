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
    // A character is logged in (not creating one, not logging off).
    virtual bool character_logged_in() { return false; }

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
    virtual void apply_scrollback_lines(int) {}

    // Audio output: 1 when it runs (or could be started).
    virtual int audio_running() { return 0; }
    virtual int start_audio() { return 1; }
    virtual void stop_audio() {}
    virtual void mute_sound_effects(int) {}
    virtual void set_music_suspended(int) {}
};
