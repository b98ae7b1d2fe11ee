// Recording stand-ins for the windows and the connection that the session
// logic drives.
#pragma once

#include "session/main_window_logic.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Display text goes to `screen`; `painted` also marks colour changes as
// {N} normal, {Y} bright yellow, {W} bright white. Every other call is
// recorded by name in `calls`, in order.
class recording_ports : public main_display_port,
                        public command_line_port,
                        public session_panels_port,
                        public session_settings_port,
                        public session_host_port {
  public:
    // screen holds printed text only; painted holds the same text with a mark wherever set_colour
    // was called, so one print between two colour calls shows as "{Y}Hello{N}".
    std::string screen, painted;
    // Entries carry their arguments: show_hint_button(2, "Look", "look", ...) records
    // "hint:2:Look:look", so called() and count() must be given the whole entry.
    std::vector<std::string> calls;
    // These are the values get_setting answers; a key not listed reads as 0, since operator[]
    // inserts it.
    std::map<config_key, int> settings{
        {ck_local_echo, 1},      {ck_cmd_separator, 1},      {ck_cmd_pushthrough, 0},
        {ck_automap_display, 1}, {ck_hint_button_enable, 1}, {ck_fkey_button_display, 1},
        {ck_hpbar_enable, 1},    {ck_popup_display, 1},      {ck_direction_button_enable, 0},
        {ck_exp_display, 1}};
    // Both switches start on; set_system_switch changes them and records the call.
    std::map<system_switch, int> switches{{system_switch::sounds, 1}, {system_switch::music, 1}};
    // What destroy_window handed on.
    vesk_shutdown_countdown countdown_rest;
    // The answer is_password_mode gives.
    bool password = false;
    // What start_browser returns, as 1 or 0.
    bool browser_works = true;
    // Counts run_main_loop_tick calls; forget leaves this count alone.
    int ticks = 0;
    std::string history_listing = "\nRecent Command History:\n";
    // Holds the last name handed to switch_history.
    std::string current_history = "default";

    // One object serves all five ports, so every call lands in the same records; the pointers
    // refer to this object, so it has to outlive whatever holds them.
    session_ports ports() {
        session_ports p;
        p.display = this;
        p.command_line = this;
        p.panels = this;
        p.settings = this;
        p.host = this;
        return p;
    }
    // Only exact matches count: after switch_history("default"), called("history:default") is true
    // and called("history") is false.
    bool called(const std::string &name) const {
        for (const std::string &c : calls)
            if (c == name)
                return true;
        return false;
    }
    int count(const std::string &name) const {
        int n = 0;
        for (const std::string &c : calls)
            n += c == name;
        return n;
    }
    // Clears the three records only; settings, switches, ticks and countdown_rest keep what a test
    // set.
    void forget() {
        screen.clear();
        painted.clear();
        calls.clear();
    }

    // display
    void print(const char *text) override {
        screen += text;
        painted += text;
    }
    void set_colour(display_colour c) override {
        // Any colour other than normal and bright yellow is marked {W}.
        painted += c == display_colour::normal ? "{N}" : c == display_colour::bright_yellow ? "{Y}" : "{W}";
    }
    void flush() override { calls.push_back("flush"); }
    void follow_bottom() override { calls.push_back("follow_bottom"); }
    void clear() override { calls.push_back("clear"); }
    void suspend_updates() override { calls.push_back("suspend_updates"); }
    void resume_updates() override { calls.push_back("resume_updates"); }
    void set_linewrap(bool on) override { calls.push_back(on ? "linewrap_on" : "linewrap_off"); }
    void flash() override { calls.push_back("display_flash"); }
    void parse_colorflash(const char *a) override { calls.push_back(std::string("colorflash:") + a); }
    void debug_fill() override { calls.push_back("debug_fill"); }
    void highlights_changed() override { calls.push_back("highlights_changed"); }
    // command line
    void switch_history(const char *name) override {
        current_history = name;
        calls.push_back(std::string("history:") + name);
    }
    bool is_password_mode() override { return password; }
    void apply_keep_last_command(bool on) override { calls.push_back(on ? "keep_on" : "keep_off"); }
    std::string recent_history_listing() override { return history_listing; }
    void flash_border() override { calls.push_back("input_flash"); }
    void take_focus() override { calls.push_back("take_focus"); }
    // panels
    void hide_all_hint_buttons() override { calls.push_back("hide_hints"); }
    // The fourth argument is not recorded.
    void show_hint_button(int i, const char *label, const char *command, const char *) override {
        calls.push_back("hint:" + std::to_string(i) + ":" + label + ":" + command);
    }
    void flash_hint_buttons() override { calls.push_back("hint_flash"); }
    void disable_direction_buttons() override { calls.push_back("directions_off"); }
    // The entry is recorded the same way whatever the argument.
    void fkey_buttons_set_all_active(int) override { calls.push_back("fkeys_inactive"); }
    void reset_status() override { calls.push_back("reset_status"); }
    void flash_status() override { calls.push_back("status_flash"); }
    void set_ping(int ms) override { calls.push_back("ping:" + std::to_string(ms)); }
    void clear_group_display() override { calls.push_back("group_clear"); }
    void reset_map() override { calls.push_back("reset_map"); }
    void flash_automap() override { calls.push_back("automap_flash"); }
    void remove_all_popups() override { calls.push_back("remove_popups"); }
    void save_popup_positions() override { calls.push_back("save_popups"); }
    void flash_popup_buttons() override { calls.push_back("popup_flash"); }
    void clear_channel_window() override { calls.push_back("channel_clear"); }
    void reset_tagged_parser() override { calls.push_back("reset_parser"); }
    void process_tagged_data(const char *tag, const char *data) override {
        calls.push_back(std::string("tagged:") + tag + ":" + data);
    }
    void stop_audio() override { calls.push_back("stop_audio"); }
    void sound_test(const char *name) override { calls.push_back(std::string("soundtest:") + name); }
    // settings
    int get_setting(config_key key) override { return settings[key]; }
    void set_setting(config_key key, int value) override {
        settings[key] = value;
        // The entry names the key by its config_key_table element, giving "set:<element>=<value>".
        calls.push_back(std::string("set:") + config_key_table[key].element + "=" + std::to_string(value));
    }
    int get_system_switch(system_switch which) override { return switches[which]; }
    void set_system_switch(system_switch which, int on) override {
        switches[which] = on;
        // Any switch other than music is recorded as "sounds=".
        calls.push_back(std::string(which == system_switch::music ? "music=" : "sounds=") + std::to_string(on));
    }
    void use_default_preferences() override { calls.push_back("default_preferences"); }
    void save_character_config() override { calls.push_back("save_config"); }
    void store_font(bool text_font, const char *face, int size) override {
        calls.push_back(std::string(text_font ? "text_font:" : "panel_font:") + face + ":" + std::to_string(size));
    }
    // host
    void set_title(const char *t) override { calls.push_back(std::string("title:") + t); }
    void refresh_map_menu() override { calls.push_back("map_menu"); }
    void lay_out() override { calls.push_back("lay_out"); }
    void run_main_loop_tick() override {
        ticks++;
        calls.push_back("tick");
    }
    void destroy_window(const vesk_shutdown_countdown &rest) override {
        // Keeps a copy of what destroy_window handed on, for the test to inspect.
        countdown_rest = rest;
        calls.push_back("destroy_window");
    }
    void exit_process(int code) override { calls.push_back("exit:" + std::to_string(code)); }
    int start_browser(const char *url) override {
        calls.push_back(std::string("browser:") + url);
        // The URL is recorded even when browser_works makes the call report failure.
        return browser_works;
    }
};

// A connection that records what it is asked to do.
class fake_link : public rpc_link {
  public:
    // These keep the arguments of the last start; a reconnect attempt is a new link, so each link
    // holds only its own.
    std::string started_host;
    std::string started_address;
    int started_port = 0;
    // These are the answers of start and start_failure; the factory sets them when it creates the
    // link.
    int start_result = 1;
    const char *start_failure_text = nullptr;
    // Tests set this true to model a live transport, and both close calls set it false.
    bool transport_connected = false;
    std::vector<std::string> text_blocks;
    std::vector<std::string> version_infos;
    // One entry per close, tagged "delayed:" or "failed:"; a null failure reason is recorded as
    // "(none)".
    std::vector<std::string> closes;
    // get_latency copies these out and fills all four outputs whether or not has_latency is set;
    // it returns has_latency as 1 or 0.
    int latency[4] = {0, 0, 0, 0};
    bool has_latency = false;

    int start(const char *host, const char *address, int port) override {
        started_host = host;
        started_address = address;
        started_port = port;
        return start_result;
    }
    const char *start_failure() override { return start_failure_text; }
    bool is_transport_connected() override { return transport_connected; }
    // Every send is recorded and reported as a success.
    int send_text_block(const std::string &text) override {
        text_blocks.push_back(text);
        return 1;
    }
    int send_version_info(const char *version, const char *uuid, const char *protocol) override {
        version_infos.push_back(std::string(version) + "|" + uuid + "|" + protocol);
        return 1;
    }
    void close_delayed(const char *reason) override {
        transport_connected = false;
        closes.push_back(std::string("delayed:") + reason);
    }
    void transport_failed(const char *reason) override {
        transport_connected = false;
        closes.push_back(std::string("failed:") + (reason ? reason : "(none)"));
    }
    int get_latency(int *a, int *b, int *c, int *d) override {
        *a = latency[0];
        *b = latency[1];
        *c = latency[2];
        *d = latency[3];
        return has_latency;
    }
};

class fake_link_factory : public rpc_link_factory {
  public:
    // Owns every link created, in creation order; last() is the newest one, so a reconnect attempt
    // shows as one more entry.
    std::vector<std::unique_ptr<fake_link>> links;
    std::string refusal; // the player's text of a key file that cannot be read
    int next_start_result = 1;
    const char *next_start_failure = nullptr;
    // The refused server key by "host:port": trusted, offered.
    std::map<std::string, std::pair<std::string, std::string>> refused;
    // Each "host:port" whose key trust_refused_server_key accepted, in order.
    std::vector<std::string> trusted;
    rpc_link *create_link(connection_manager *, std::string *failure) override {
        // A non-empty refusal makes create_link fail with that text and create nothing, so links
        // keeps its size.
        if (!refusal.empty()) {
            *failure = refusal;
            return nullptr;
        }
        links.push_back(std::make_unique<fake_link>());
        // next_start_result and next_start_failure are copied onto each new link, so they must be
        // set before the link is created.
        links.back()->start_result = next_start_result;
        links.back()->start_failure_text = next_start_failure;
        return links.back().get();
    }
    // Looks up "host:port", so host "game.test" with port 3103 becomes "game.test:3103"; on a hit
    // it fills both outputs and returns 1, otherwise it returns 0 and leaves them untouched.
    int refused_server_key(const char *host, int port, std::string *pinned, std::string *offered) override {
        auto it = refused.find(std::string(host) + ":" + std::to_string(port));
        if (it == refused.end())
            return 0;
        *pinned = it->second.first;
        *offered = it->second.second;
        return 1;
    }
    int trust_refused_server_key(const char *host, int port) override {
        std::string where = std::string(host) + ":" + std::to_string(port);
        // Trusting removes the refused entry, so a later refused_server_key for the same place
        // returns 0; an unknown place returns 0 and is not recorded.
        if (!refused.erase(where))
            return 0;
        trusted.push_back(where);
        return 1;
    }
    fake_link *last() { return links.empty() ? nullptr : links.back().get(); }
};

class fake_resolver : public host_resolver {
  public:
    // resolve records the host and writes the address even when works is false and the call
    // reports failure.
    bool works = true;
    std::string asked;
    int resolve(const char *host, uint32_t *address) override {
        asked = host;
        *address = 0x7f000001;
        return works;
    }
};

// A main window logic wired to the fakes.
struct session_fixture_base {
    // These are declared before window, so the fakes are built first and destroyed after it.
    recording_ports ui;
    fake_link_factory links;
    fake_resolver resolver;
    session_identity ids;
    std::unique_ptr<main_window_logic> window;

    session_fixture_base() {
        // The identity is filled in before the window is constructed with it.
        ids.server_host = "game.test";
        ids.uuid = "0f8e1c2a-1111-2222-3333-444455556666";
        ids.web_site = "www.game.test";
        ids.help_web_server = "help.game.test";
        ids.config_directory = "/home/player/.config/SableRune";
        window = std::make_unique<main_window_logic>(ui.ports(), ids, &links, &resolver);
    }
    // Connects and authenticates; returns the link.
    fake_link *connect_and_authenticate() {
        // The newest link is taken as the one this connect started; it is marked connected before
        // link_connect_success and then authenticated.
        window->connect_to_server(0);
        fake_link *link = links.last();
        link->transport_connected = true;
        window->connection().link_connect_success(link);
        window->connection().link_authenticated(link);
        return link;
    }
};
