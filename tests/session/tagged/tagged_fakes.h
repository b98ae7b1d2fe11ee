// Recording fakes of the displays, panels and window that the game text and
// the server's events drive. Each records its calls as short text lines so a
// test compares one string.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "session/tagged/tagged_targets.h"

class recording_display : public tagged_display {
  public:
    // The name lets a test tell the main display and a popup apart.
    explicit recording_display(std::string name_in = "main") : name(std::move(name_in)) {}

    void display_ansi_text(const char *bytes, int length) override {
        text.append(bytes, length);
        // Set by either kind of display call and reset by clear_text_arrived; the dispatcher reads
        // it through text_arrived.
        arrived = 1;
    }
    void display_tilde_text(const char *bytes, int length) override {
        tilde.append(bytes, length);
        arrived = 1;
    }
    void flush() override { calls.push_back("flush"); }
    void clear_text_arrived() override { arrived = 0; }
    int text_arrived() const override { return arrived; }
    void refresh() override { refreshes++; }
    void scroll_to_last_line() override { calls.push_back("last_line"); }
    int scroll_position() const override { return scroll; }
    void set_scroll_position(int position) override {
        scroll = position;
        calls.push_back("scroll " + std::to_string(position));
    }
    void suspend_updates() override { suspended = 1; }
    void resume_updates() override {
        suspended = 0;
        calls.push_back("resume");
    }
    // Clears only the ANSI text and not the tilde text, and records the call.
    void clear() override {
        text.clear();
        calls.push_back("clear");
    }
    void reset_colour() override { calls.push_back("reset_colour"); }
    void parse_colorflash(const char *d) override { calls.push_back(std::string("colorflash ") + d); }

    std::string name;
    std::string text;
    std::string tilde;
    std::vector<std::string> calls;
    int arrived = 0;
    int refreshes = 0;
    int scroll = 0;
    int suspended = 0;
};

class recording_panels : public tagged_panels {
  public:
    void automap_queue_socket_data(const char *d, int n) override { log("map " + std::string(d, n)); }
    void automap_set_area_name(const char *t) override { log(std::string("area ") + t); }
    void automap_walk_fail(int d) override { log("walkfail " + std::to_string(d)); }
    void automap_set_combat(int on) override { log("combat " + std::to_string(on)); }
    void automap_set_exits(int e) override { log("exits " + std::to_string(e)); }
    void group_update(const char *d, int n) override { log("group " + std::string(d, n)); }
    // ints puts a space before each value, so the line reads "exp 100 200 ..." with a single space
    // after the word.
    void status_set_exp_values(const int *v) override { log("exp" + ints(v, exp_value_count)); }
    void status_set_bar_values(const int *v) override { log("bars" + ints(v, bar_value_count)); }
    void status_set_enemy(int v, const char *n) override { log("enemy " + std::to_string(v) + " " + n); }
    void status_enemy_bar_off() override { log("enemy_bar_off"); }
    void status_set_switches(int e, int x, int h) override {
        log("switches " + std::to_string(e) + std::to_string(x) + std::to_string(h));
    }
    void status_show(int on) override { log("status_show " + std::to_string(on)); }
    void status_refresh() override { status_refreshes++; }
    void status_bar_show(int on) override { log("status_bar " + std::to_string(on)); }
    void status_bar_set_icons(const int *v) override { log("icons" + ints(v, icon_count)); }
    void status_bar_refresh() override { log("status_bar_refresh"); }
    void sky_bar_show(int on) override { log("sky_bar " + std::to_string(on)); }
    // Returns null for a name the test has not put into popups, which takes the dispatcher to its
    // unknown-popup path.
    tagged_display *popup_find_window(const char *name) override {
        auto it = popups.find(name);
        return it == popups.end() ? nullptr : it->second;
    }
    void fkey_setup_button(int n, const char *tag, const char *d) override {
        log("fkey " + std::to_string(n) + " " + tag + " " + d);
    }
    void fkey_set_all_active(int on) override { log("fkey_active " + std::to_string(on)); }
    void hint_setup_button(int n, const char *tag, const char *d) override {
        log("hint " + std::to_string(n) + " " + tag + " " + d);
    }
    void hint_clear_all() override { log("hint_clear"); }
    void direction_enable_all(int on) override { log("dir_enable " + std::to_string(on)); }
    void direction_set_lit(int i, int on) override {
        if (i < 0 || i >= movement_button_count)
            log("BAD direction index");
        lit[i] = on;
    }
    bool has_channel_window() const override { return channel_window_built; }
    void channel_clear_text_arrived() override { channel_arrived = 0; }
    // Appends the channel, a colon and the text on every call, and always returns 1.
    int channel_display_tilde_text(const char *c, const char *t, int n) override {
        channel_text += std::string(c) + ":" + std::string(t, n);
        channel_arrived = 1;
        return 1;
    }
    void channel_refresh_displays() override { channel_refreshes++; }
    void play_sound(const char *name) override { log(std::string("sound ") + name); }

    static std::string ints(const int *v, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += " " + std::to_string(v[i]);
        return s;
    }
    void log(const std::string &s) { calls.push_back(s); }
    // Returns 1 when some recorded line equals s exactly and 0 otherwise.
    int has(const std::string &s) const {
        for (auto &c : calls)
            if (c == s)
                return 1;
        return 0;
    }

    std::vector<std::string> calls;
    // Filled by the test, mapping popup names to displays that the test owns.
    std::map<std::string, tagged_display *> popups;
    // One entry per movement button, holding the lit state set through direction_set_lit.
    int lit[movement_button_count] = {0};
    int status_refreshes = 0;
    bool channel_window_built = false;
    int channel_arrived = 0;
    int channel_refreshes = 0;
    std::string channel_text;
};

class recording_window : public tagged_window {
  public:
    void system_beep() override { beeps++; }
    void set_password_mode(int on) override { password_mode = on; }
    void set_title(const char *t) override { title = t; }
    void switch_character_config(const char *name) override { config_switches.push_back(name); }
    void set_history_set(const char *s) override { history_set = s; }
    void set_keep_last_command(int on) override { keep_last = on; }
    void refresh_map_menu() override { map_menu_refreshes++; }
    void request_layout() override { layouts++; }
    void set_uuid(const char *u) override { uuid = u; }
    void config_cmd_process(const char *v) override { config_commands.push_back(v); }
    // Returns the view by value, so a test changes view fields before the event it checks.
    tagged_config_view config() const override { return view; }
    int sounds_enabled() const override { return sounds; }
    void login_state_changed(int value) override { login_states.push_back(value); }

    int beeps = 0;
    int password_mode = 0;
    // Starts as the bare game name, so a title that is left alone compares equal to it.
    std::string title = "Sable Rune";
    std::vector<std::string> config_switches;
    std::string history_set;
    // Starts at -1 so a test can tell whether set_keep_last_command was ever called.
    int keep_last = -1;
    int map_menu_refreshes = 0;
    int layouts = 0;
    std::string uuid;
    std::vector<std::string> config_commands;
    tagged_config_view view;
    int sounds = 1;
    std::vector<int> login_states;
};
