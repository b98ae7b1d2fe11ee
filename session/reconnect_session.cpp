// The main window's side of reconnecting after a drop: it tells the policy
// what happened to the connection, shows the player the countdown and the
// attempts, and connects when an attempt is due.
#include "session/main_window_logic.h"

#include "core/log.h"
#include "core/vesk_time.h"

#include <string>

void main_window_logic::reconnect_event_happened(reconnect_event event) {
    const bool enabled = setting(ck_reconnect) != 0 && countdown.shutdown_countdown == 0;
    show_reconnect_action(reconnect.on(event, vesk_time_ms(), enabled), event);
}

void main_window_logic::command_line_key() { reconnect_event_happened(reconnect_event::key_pressed); }

// One line at the start of each countdown and one at each attempt: the
// scrollback gets no line a second.
void main_window_logic::show_reconnect_action(reconnect_action action, reconnect_event cause) {
    std::string line;
    switch (action) {
    case reconnect_action::none:
        return;
    case reconnect_action::countdown_started:
        countdown_line_pending = true;
        if (cause != reconnect_event::connection_lost && manager.has_socket())
            return;
        show_countdown_line();
        return;
    case reconnect_action::attempt:
        line = "Reconnecting (attempt " + std::to_string(reconnect.attempts()) + " of " +
               std::to_string(reconnect_policy::attempt_limit) + ")...\n";
        break;
    case reconnect_action::cancelled:
        line = "Reconnecting cancelled.\n";
        break;
    case reconnect_action::gave_up:
        if (cause == reconnect_event::connect_failed)
            line = "Unable to reconnect after " + std::to_string(reconnect_policy::attempt_limit) +
                   " attempts; type 'connect' to try again.\n";
        else
            line = "The server refused the connection; not reconnecting.\n";
        break;
    }
    if (log_level > 1)
        log_printf("reconnect: %s", line.c_str());
    colour(display_colour::bright_yellow);
    print(line.c_str());
    colour(display_colour::normal);
    ports.display->flush();
}

void main_window_logic::show_countdown_line() {
    if (!countdown_line_pending)
        return;
    countdown_line_pending = false;
    if (reconnect.phase() != reconnect_phase::counting)
        return;
    const std::string line = "Reconnecting in " + std::to_string(reconnect.seconds_left(vesk_time_ms())) +
                             " seconds.  Press any key to cancel.\n";
    colour(display_colour::bright_yellow);
    print(line.c_str());
    colour(display_colour::normal);
    ports.display->flush();
}

// Runs in every tick: the setting turned off stops a countdown, and an
// attempt that is due connects to the server of the lost session.
void main_window_logic::reconnect_tick() {
    if (reconnect.phase() == reconnect_phase::idle)
        return;
    // A failed attempt whose link is gone without a disconnected display.
    if (!manager.has_socket())
        show_countdown_line();
    if (!setting(ck_reconnect)) {
        reconnect_event_happened(reconnect_event::switched_off);
        return;
    }
    const reconnect_action action = reconnect.tick(vesk_time_ms());
    if (action != reconnect_action::attempt)
        return;
    show_reconnect_action(action, reconnect_event::connection_lost);
    connect_to_server(manager.last_port());
    // An attempt that could not even start (no address, no descriptor) is a
    // failed one; the next waits longer.
    if (!manager.has_socket())
        reconnect_event_happened(reconnect_event::connect_failed);
}
