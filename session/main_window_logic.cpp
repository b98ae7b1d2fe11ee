// The main window's connection display, timer work and exit handling.
#include "session/main_window_logic.h"

#include "core/log.h"
#include "net/peer_trust.h"
#include "text/vesk_ansi_palette.h"

#include <cstdio>
#include <cstring>

namespace {

// This tooltip and the next go on the Connect and Quit hint buttons that the disconnected screen
// leaves shown.
const char *const connect_tooltip =
    "You are currently not connected to the game\nserver.  To connect, press this button or\n"
    "type 'connect' into the command window.";
const char *const quit_tooltip =
    "You are currently not connected to the game\nserver.  To exit this program, you can press this\n"
    "button or type 'quit' into the command window.";

} // namespace

// The window passes itself to the manager as its connection_events, so the manager's status,
// close, message and ping reports arrive at the methods below. Automation reads its rules on
// demand from the settings port and gets null when there is no settings object.
main_window_logic::main_window_logic(const session_ports &ports, const session_identity &identity,
                                     rpc_link_factory *factory, host_resolver *resolver)
    : ports(ports), ids(identity), manager(factory, resolver, this) {
    automation_engine.set_rule_source([this]() -> const automation_rule_list * {
        return this->ports.settings ? this->ports.settings->automation_rules() : nullptr;
    });
}

void main_window_logic::colour(display_colour c) { ports.display->set_colour(c); }

int main_window_logic::setting(config_key key) { return ports.settings->get_setting(key); }

void main_window_logic::print(const char *text) { ports.display->print(text); }

// show_message scrolls the display to the bottom first. show_message_in_place prints the same
// framed text without moving the view.
void main_window_logic::show_message(const char *text) {
    ports.display->follow_bottom();
    message_lines(text);
}

void main_window_logic::show_message_in_place(const char *text) { message_lines(text); }

// Prints two blank lines, the text (empty for null) and a line end, all in the normal colour, and
// flushes at once.
void main_window_logic::message_lines(const char *text) {
    colour(display_colour::normal);
    print("\n");
    print("\n");
    print(text ? text : "");
    print("\n");
    ports.display->flush();
}

// The scheme is stored in the setting, the palette is switched, and the palette's own change text
// is shown where the view stands.
void main_window_logic::choose_colour_scheme(int setting) {
    ports.settings->set_setting(ck_font_colors_setting, setting);
    ansi_palette_select(setting);
    show_message_in_place(ansi_palette_change_message(setting));
}

// Text beyond pending_capacity is cut off, not queued. Every call between two timer ticks shares
// the one capacity, because only on_timer empties the queue.
void main_window_logic::queue_message(const char *text) {
    if (!text)
        return;
    size_t room = pending_capacity - pending.size();
    size_t n = std::strlen(text);
    pending.append(text, n < room ? n : room);
}

void main_window_logic::start_of_output() {
    ports.display->follow_bottom();
    colour(display_colour::normal);
    print("\n");
}

// Keep-last-command follows both the login and the cmd_pushthrough setting. Logging in and logging
// off are also reported to the reconnect logic.
void main_window_logic::set_login_state(int value) {
    state = value;
    ports.command_line->apply_keep_last_command(logged_in() && setting(ck_cmd_pushthrough));
    if (value == login_state_logged_in)
        reconnect_event_happened(reconnect_event::logged_in);
    else if (value == login_state_logging_off)
        reconnect_event_happened(reconnect_event::server_logoff);
}

// --- connecting -----------------------------------------------------------

void main_window_logic::connect_to_server(int port) {
    // A port of 0 or below means the configured server port. The host is always the configured
    // one.
    if (port <= 0)
        port = ids.server_port;
    ports.panels->hide_all_hint_buttons();
    start_of_output();
    print("\n");
    print("Connecting to server...\n");
    // While the attempt is under way, its further results arrive through connection_status.
    if (manager.start_rpc_connect(ids.server_host.c_str(), port))
        return;
    // A failure of the attempt itself (a key file, no descriptor, network
    // unreachable) has its own text; every other refusal is the lookup's.
    const std::string &failure = manager.start_failure();
    const char *reason = failure.empty() ? "Unable to look up address for game server." : failure.c_str();
    // With a live connection, the manager's close carries the reason; without one, the
    // disconnected screen shows it directly.
    if (manager.is_connected())
        manager.close_connection(reason);
    else
        show_disconnected(reason);
    ports.display->flush();
}

void main_window_logic::close_with_reason(const char *reason) {
    if (manager.is_connected())
        manager.close_connection(reason);
    else
        show_disconnected(reason);
}

// Resets everything tied to the session and prints the reason with connect instructions. It then
// leaves only the Connect and Quit hint buttons, in slots 0 and 11. Finally it re-lays out the
// window before the reconnect logic hears of the lost connection.
void main_window_logic::show_disconnected(const char *reason) {
    ports.command_line->switch_history("disconnected");
    ports.panels->session_disconnected();
    set_login_state(login_state_not_logged_in);
    ports.host->set_title("Sable Rune");
    ports.host->refresh_map_menu();
    ports.panels->fkey_buttons_set_all_active(0);
    ports.panels->reset_status();
    ports.panels->clear_group_display();

    colour(display_colour::normal);
    print("\n");
    print("\n");
    print(reason ? reason : "");
    print("\n");
    print("\n");
    print("To log in again, type '");
    colour(display_colour::bright_yellow);
    print("connect");
    colour(display_colour::normal);
    print("' or use the ");
    colour(display_colour::bright_yellow);
    print("File / Connect");
    colour(display_colour::normal);
    print(" menu option.\n");
    print("\n");
    ports.display->flush();

    ports.panels->disable_direction_buttons();
    ports.panels->hide_all_hint_buttons();
    ports.panels->show_hint_button(0, "Connect", "connect", connect_tooltip);
    ports.panels->show_hint_button(11, "Quit", "quit", quit_tooltip);
    ports.panels->reset_map();
    ports.panels->remove_all_popups();
    ports.host->lay_out();
    // A logged-in session that ended without the player or the server
    // asking for it is taken up again after a countdown.
    reconnect_event_happened(reconnect_event::connection_lost);
    show_countdown_line();
}

void main_window_logic::connection_status(connection_report status, const char *reason) {
    if (log_level > 1)
        log_printf("vesk_mw::socket_update_start_connection_status() got status %d.\n", static_cast<int>(status));
    // The tagged parser is reset on every status report, whatever the status.
    ports.panels->reset_tagged_parser();
    switch (status) {
    case connection_report::failed:
        if (log_level > 1)
            log_printf("connect status failed\n");
        // A changed server key is told apart by comparing the reason with peer_trust_key_changed.
        // It gets the fingerprint text and its own reconnect event instead of the network message.
        if (reason && std::strcmp(reason, peer_trust_key_changed) == 0) {
            show_server_key_changed();
            reconnect_event_happened(reconnect_event::server_key_changed);
            break;
        }
        print("Unable to connect to remote server.\n");
        print("Please check your network connection.\n");
        // Other failures let reconnect_event_for_failure choose the event from the reason, which
        // may be null.
        reconnect_event_happened(reconnect_event_for_failure(reason));
        break;
    case connection_report::transport_connected:
        if (log_level > 1)
            log_printf("connect status success\n");
        break;
    case connection_report::authenticated:
        if (log_level > 1)
            log_printf("connect status auth success\n");
        // Only after authentication do the version and uuid go out and the command history switch
        // to the connected one.
        manager.send_version_info(ids.uuid.c_str());
        ports.display->flush();
        ports.command_line->switch_history("connected");
        reconnect_event_happened(reconnect_event::authenticated);
        break;
    }
}

// The server offered another key than the trusted one and nothing was sent
// to it. The player sees both fingerprints and how to accept the new key.
void main_window_logic::show_server_key_changed() {
    // Both strings start empty and stay empty when the manager reports no refused key.
    std::string pinned, offered;
    manager.refused_server_key(&pinned, &offered);
    std::string where = manager.last_host() + ":" + std::to_string(manager.last_port());
    std::string text = "The key of the game server " + where + " has changed since you last connected.\n" +
                       "Trusted key (SHA-256): " + pinned + "\n" + "Offered key (SHA-256): " + offered + "\n" +
                       "Nothing was sent to the server.  If you know that the server's key was changed,\n" +
                       "type '//trust' to trust the new key and connect again.\n";
    colour(display_colour::bright_yellow);
    print(text.c_str());
    colour(display_colour::normal);
    ports.display->flush();
    // The optional hook receives the same text that the display shows.
    if (key_change_hook)
        key_change_hook(text);
}

// Trusting succeeds only when the last attempt refused a key. The reconnect logic then hears a
// player connect, and the client connects again to the configured host on the last port.
void main_window_logic::trust_server_key() {
    start_of_output();
    if (!manager.trust_refused_server_key()) {
        print("There is no refused server key to trust.\n");
        ports.display->flush();
        return;
    }
    std::string where = manager.last_host() + ":" + std::to_string(manager.last_port());
    print(("The new key of " + where + " is now trusted.\n").c_str());
    reconnect_event_happened(reconnect_event::player_connect);
    ports.display->flush();
    connect_to_server(manager.last_port());
}

void main_window_logic::set_ping(int milliseconds) { ports.panels->set_ping(milliseconds); }

// There are three outcomes: not connected; connected without latency data yet, when get_latency
// returns 0; or observed and peer figures, each padded to 7 characters.
void main_window_logic::report_latency() {
    int observed = 0, observed_average = 0, peer = 0, peer_average = 0;
    print("\n");
    if (!manager.is_connected()) {
        print("Sorry, you're not connected to any server.\n");
    } else if (!manager.get_latency(&observed, &observed_average, &peer, &peer_average)) {
        print("Sorry, connection latency data not yet available.\n");
    } else {
        // snprintf cuts a longer line to the 160-byte buffer.
        char line[160];
        std::snprintf(line, sizeof line, "Observed latency: %7d ms     Recent average: %7d ms\n", observed,
                      observed_average);
        print(line);
        std::snprintf(line, sizeof line, "Peer latency:     %7d ms     Recent average: %7d ms\n", peer, peer_average);
        print(line);
    }
    ports.display->flush();
}

// --- exit ---------------------------------------------------------------

void main_window_logic::system_shutdown_handler() {
    // The exit is reported to the reconnect logic as the player's own before the countdown starts.
    // on_timer acts on that countdown's ticks.
    reconnect_event_happened(reconnect_event::player_disconnect);
    countdown.start();
}

exit_outcome main_window_logic::verify_program_exit() {
    if (log_level > 1)
        log_printf("vesk_mw::verify_program_exit()\n");
    // A logged-in player gets "quit -check" sent here. Only a plain shutdown starts the countdown
    // in this method; the dialog outcomes are returned for the caller to act on.
    exit_outcome outcome = decide_exit(exit_request::close_window, is_connected(), state);
    if (outcome == exit_outcome::newbie_quit_dialog && log_level > 1)
        log_printf("vesk_mw::verify_program_exit() - raising dialog for newbie create mode\n");
    if (outcome == exit_outcome::logoff_warning_dialog)
        process_command_line("quit -check", false, command_origin::program);
    if (outcome == exit_outcome::shutdown)
        system_shutdown_handler();
    return outcome;
}

exit_outcome main_window_logic::menu_file_save_and_quit() {
    if (log_level > 1)
        log_printf("vesk_mw::menu_file_save_and_quit()\n");
    exit_outcome outcome = decide_exit(exit_request::save_and_quit, is_connected(), state);
    if (outcome == exit_outcome::shutdown)
        system_shutdown_handler();
    return outcome;
}

exit_outcome main_window_logic::menu_file_disconnect() {
    // While a countdown runs, File / Disconnect stops it.
    if (reconnect.phase() != reconnect_phase::idle) {
        reconnect_event_happened(reconnect_event::player_disconnect);
        // not_connected_message is returned, but this branch prints nothing.
        return exit_outcome::not_connected_message;
    }
    exit_outcome outcome = decide_exit(exit_request::file_disconnect, is_connected(), state);
    if (outcome == exit_outcome::not_connected_message) {
        start_of_output();
        print("\nYou are not connected to the server.\n");
    } else if (outcome == exit_outcome::run_disconnect) {
        // Connected but neither logged in nor making a character: the disconnect command runs at
        // once, with no dialog.
        process_command_line("//disconnect", false, command_origin::program);
    } else if (log_level > 1) {
        log_printf("vesk_mw::verify_disconnect\n");
    }
    ports.display->flush();
    return outcome;
}

exit_outcome main_window_logic::menu_file_connect() {
    exit_outcome outcome = decide_exit(exit_request::file_connect, is_connected(), state);
    if (outcome == exit_outcome::already_connected_message) {
        start_of_output();
        print("\nYou are already connected to the server.\n");
    } else {
        // Every outcome other than already-connected runs the connect command through the normal
        // command path.
        process_command_line("connect", false, command_origin::program);
    }
    ports.display->flush();
    return outcome;
}

void main_window_logic::run_logoff_sequence(bool /*save_quit*/) {
    // Sends an empty line, then recall and "quit -f" twice, each as a program command, in this
    // order.
    const char *const lines[] = {"", "recall", "quit -f", "recall", "quit -f"};
    for (const char *line : lines)
        process_command_line(line, false, command_origin::program);
}

void main_window_logic::run_disconnect_logoff() {
    const char *const lines[] = {"", "recall", "quit", "recall"};
    for (const char *line : lines)
        process_command_line(line, false, command_origin::program);
    // Only this last quit is passed with the second argument true, unlike the lines before it.
    process_command_line("quit", true, command_origin::program);
}

// --- timers --------------------------------------------------------------

void main_window_logic::on_timer() {
    // Ticks before construction finishes do nothing at all, including the reconnect and shutdown
    // countdowns.
    if (!constructed) {
        if (log_level > 1)
            log_printf("vesk_mw::OnTimer() - constructor not finished?\n");
        return;
    }
    if (focus_request) {
        focus_request = false;
        ports.command_line->take_focus();
    }
    ports.host->run_main_loop_tick();
    reconnect_tick();
    run_automation();
    // Queued messages are printed once per tick as one block after a blank line. The queue is then
    // emptied, which gives queue_message its full capacity again.
    if (!pending.empty()) {
        ports.display->follow_bottom();
        colour(display_colour::normal);
        print("\n");
        print(pending.c_str());
        ports.display->flush();
        pending.clear();
    }
    if (!url_request.empty()) {
        // The request is swapped out before the browser starts. A request made meanwhile waits for
        // the next tick, and a failed one is reported, not retried.
        std::string url;
        url.swap(url_request);
        if (!ports.host->start_browser(url.c_str()))
            print_url_failure(url.c_str());
    }
    if (relayout_pending) {
        ports.host->lay_out();
        relayout_pending = false;
    }
    // The shutdown countdown is checked every tick. Its window-closing step stops audio, removes
    // popups and saves the character config before destroying the window. A later force_exit step
    // ends the process with status 0.
    switch (countdown.tick()) {
    case shutdown_step::none:
        break;
    case shutdown_step::close_window:
        ports.panels->stop_audio();
        ports.panels->remove_all_popups();
        ports.settings->save_character_config();
        ports.host->destroy_window(countdown);
        break;
    case shutdown_step::force_exit:
        ports.host->exit_process(0);
        break;
    }
}

// The save timer writes popup positions and the same character config that the shutdown step
// saves.
void main_window_logic::on_save_timer() {
    ports.panels->save_popup_positions();
    ports.settings->save_character_config();
}
