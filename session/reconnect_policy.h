// When the client connects again by itself: only after a connection that had
// logged in was dropped, with growing delays between attempts, never after
// the player or the server ended the session or the server refused the
// login. Plain C++ on an injected clock; the main window's logic drives it.
#pragma once

#include <cstdint>

// What the session tells the policy.
enum class reconnect_event {
    logged_in,          // the server's "login" event: this session is worth keeping
    server_logoff,      // the server's "logoff" event: it ends the session itself
    player_disconnect,  // "//disconnect", File / Disconnect, quitting
    player_connect,     // the player connects by hand
    login_refused,      // the handshake refused us (credentials, login, server key)
    server_key_changed, // the server offered another key than the pinned one
    connection_lost,    // the connection closed (closed, reset, keepalive time-out)
    connect_failed,     // an attempt did not connect (refused, unreachable, timed out)
    authenticated,      // an attempt's connection is up; the player logs in again
    key_pressed,        // a key in the command line
    switched_off,       // the player turned the setting off
};

// What the session does after an event or a tick.
enum class reconnect_action {
    none,
    countdown_started, // say "Reconnecting in N seconds. Press any key to cancel."
    attempt,           // connect now (attempt number attempts())
    cancelled,         // the player stopped the countdown
    gave_up,           // attempt_limit attempts failed
};

enum class reconnect_phase {
    idle,       // nothing planned
    counting,   // an attempt is due at due_ms()
    connecting, // an attempt is under way
};

class reconnect_policy {
  public:
    static constexpr int first_delay_seconds = 2;
    static constexpr int longest_delay_seconds = 30;
    // 2 + 4 + 8 + 16 + 16 x 30 s: about eight and a half minutes of trying.
    static constexpr int attempt_limit = 20;

    // The delay before attempt number `attempt` (1 for the first): doubling
    // from first_delay_seconds up to longest_delay_seconds.
    static int delay_seconds(int attempt);

    // enabled: the player's setting, read when a connection is lost.
    reconnect_action on(reconnect_event event, int64_t now_ms, bool enabled = true);
    // Called every tick: an attempt when the countdown is over.
    reconnect_action tick(int64_t now_ms);

    reconnect_phase phase() const { return current; }
    // When the next attempt is due (program time), or -1 when none is.
    int64_t due_ms() const { return current == reconnect_phase::counting ? due : -1; }
    // Whole seconds left until the attempt, rounded up; 0 when none is due.
    int seconds_left(int64_t now_ms) const;
    // Attempts made since the session was last logged in.
    int attempts() const { return attempt_count; }
    // The current connection logged in and is not logging off: losing it
    // starts a countdown.
    bool session_live() const { return live; }

  private:
    reconnect_action start_countdown(int64_t now_ms);
    reconnect_action stop(reconnect_action said);

    reconnect_phase current = reconnect_phase::idle;
    bool live = false;
    int attempt_count = 0;
    int64_t due = 0;
};

// The event for a connect that failed with `reason` (the channel's or the
// transport's text): a refused login, a changed server key, or a failure
// worth another attempt.
reconnect_event reconnect_event_for_failure(const char *reason);
