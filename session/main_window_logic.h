// The main window's behaviour without the toolkit: connecting and the
// disconnected display, the command processor with the "//" commands, the
// server's configuration commands, exit decisions, the shutdown countdown and
// the order of work in each 20 ms timer event.
#pragma once

#include "session/automation.h"
#include "session/client_command_table.h"
#include "session/connection_manager.h"
#include "session/tagged/login_state.h"
#include "core/shutdown_countdown.h"
#include "session/exit_decision.h"
#include "session/game_line_filter.h"
#include "session/menu_dispatch.h"
#include "session/reconnect_policy.h"
#include "session/session_ports.h"

#include <functional>
#include <string>

struct session_ports {
    main_display_port *display = nullptr;
    command_line_port *command_line = nullptr;
    session_panels_port *panels = nullptr;
    session_settings_port *settings = nullptr;
    session_host_port *host = nullptr;
};

class main_window_logic : public connection_events {
  public:
    static const int pending_capacity = 5999;
    static const int url_capacity = 1023;
    static const int save_interval_ms = 300000;

    main_window_logic(const session_ports &ports, const session_identity &identity, rpc_link_factory *factory,
                      host_resolver *resolver);

    // Printing helpers.
    void print(const char *text);
    void show_message(const char *text) override;
    // The same lines without following the bottom: a view the player
    // scrolled back stays where it is.
    void show_message_in_place(const char *text);
    void queue_message(const char *text);
    void start_of_output();

    // Connection (the player-visible side).
    void connect_to_server(int port);
    void close_with_reason(const char *reason) override;
    void show_disconnected(const char *reason);
    void connection_status(connection_report status, const char *reason) override;
    // "//trust": the server key refused at the last connect becomes the
    // trusted one, and the client connects again.
    void trust_server_key();
    // Called with the player's text when a server's key was refused because
    // it changed; the window offers to trust it (a dialog).
    void set_key_change_hook(std::function<void(const std::string &text)> hook) { key_change_hook = std::move(hook); }
    void set_ping(int milliseconds) override;
    void report_latency();
    connection_manager &connection() { return manager; }
    // Reconnecting after a drop: a key in the command line stops the
    // countdown; the next attempt is due at reconnect_due_ms() (program
    // time, -1 when none is).
    void command_line_key();
    int64_t reconnect_due_ms() const { return reconnect.due_ms(); }
    const reconnect_policy &reconnecting() const { return reconnect; }
    bool is_connected() { return manager.is_connected(); }

    // Commands.
    void process_command_line(const char *line, bool echo, command_origin origin = command_origin::typed);
    void config_cmd_process(const char *text);
    void show_keyboard_help();
    void show_version();
    void show_control_commands();
    void show_debug_status();
    void show_ingame_help(bool more);
    // Web pages by menu id (menu_web_first..menu_web_last); 1 when the
    // browser started.
    int open_web_page(int menu_id);
    // Asks for the browser at the next tick (links clicked in the display).
    void open_url(const char *url);
    // A scheme from Themes / Font Colors (font_colors_setting 0..3): stores
    // it, which puts its palette in force for text from now on, and says so.
    void choose_colour_scheme(int setting);

    // Exit.
    void system_shutdown_handler();
    exit_outcome verify_program_exit();
    exit_outcome menu_file_save_and_quit();
    exit_outcome menu_file_disconnect();
    exit_outcome menu_file_connect();
    // Dialog buttons.
    void run_logoff_sequence(bool save_quit);
    void run_disconnect_logoff();

    // The menu bar: runs the item's action, and ticks every menu mark from
    // the settings.
    void run_menu(int id, menu_window_port &window);
    void set_check_marks(menu_window_port &window);

    // Login state (set by the tagged text events).
    int login_state() const { return state; }
    bool logged_in() const { return state == login_state_logged_in; }
    void set_login_state(int value);

    // The 20 ms timer and the five-minute save.
    void construction_finished() { constructed = true; }
    bool is_constructed() const { return constructed; }
    void on_timer();
    void on_save_timer();
    void request_focus() { focus_request = true; }
    void request_relayout() { relayout_pending = true; }
    int shutdown_countdown() const { return countdown.shutdown_countdown; }
    bool has_pending_messages() const { return !pending.empty(); }
    // Work for the next ticks: the shutdown countdown, queued messages, a
    // browser, layout or focus request (the tick scheduler keeps ticking).
    bool has_tick_work() const {
        return countdown.shutdown_countdown != 0 || focus_request || relayout_pending || !pending.empty() ||
               !url_request.empty();
    }

    // Highlights, gags, triggers and aliases (session/automation_commands.cpp).
    automation &automation_rules() { return automation_engine; }
    // Game text for the main display passes through this filter.
    game_line_filter &game_lines() { return line_filter; }
    // Sends what fired triggers asked for and shows the engine's notices.
    void run_automation();
    // The rules dialog: opened over a copy of the rules; its result replaces
    // them and is saved as the "//" commands' changes are. False when there
    // is no character configuration to keep them in.
    void edit_automation_rules(menu_window_port &window);
    bool save_automation_rules(const automation_rule_list &edited);

    bool suspended() const { return suspended_flag; }
    bool linewrap() const { return linewrap_flag; }
    const session_identity &identity() const { return ids; }

  private:
    void echo_line(const char *line);
    void run_client_command(client_command command, const char *line, command_origin origin);
    void connect_word(const char *line);
    void change_debug_level(const char *argument);
    void change_debug_file(const char *argument);
    void framed_text(const std::string &body);
    void colour(display_colour c);
    int setting(config_key key);
    void print_url_failure(const char *url);
    void show_server_key_changed();
    void message_lines(const char *text);
    bool config_panel(const char *panel, const char *action);
    void change_menu_setting(const menu_setting &item, menu_window_port &window);
    void automation_command(client_command command, const char *argument);
    void automation_rules_changed(const char *by);
    bool run_alias(const char *line);
    void switch_high_contrast(menu_window_port &window);
    void reconnect_event_happened(reconnect_event event);
    void show_reconnect_action(reconnect_action action, reconnect_event cause);
    void reconnect_tick();
    void show_countdown_line();

    session_ports ports;
    session_identity ids;
    connection_manager manager;
    int state = 0;
    vesk_shutdown_countdown countdown;
    bool constructed = false;
    bool focus_request = false;
    bool relayout_pending = false;
    bool suspended_flag = false;
    bool linewrap_flag = true;
    std::string pending;
    std::string url_request;
    std::function<void(const std::string &)> key_change_hook;
    automation automation_engine;
    game_line_filter line_filter{automation_engine};
    reconnect_policy reconnect;
    // The countdown line waits for the disconnected display of the failed
    // attempt, so that it comes after "To log in again...".
    bool countdown_line_pending = false;
};
