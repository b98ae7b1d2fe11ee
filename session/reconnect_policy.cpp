// Reconnecting after a dropped connection.
#include "session/reconnect_policy.h"

#include "net/peer_trust.h"

#include <cstring>

int reconnect_policy::delay_seconds(int attempt) {
    int delay = first_delay_seconds;
    for (int i = 1; i < attempt && delay < longest_delay_seconds; i++)
        delay *= 2;
    return delay < longest_delay_seconds ? delay : longest_delay_seconds;
}

reconnect_action reconnect_policy::start_countdown(int64_t now_ms) {
    current = reconnect_phase::counting;
    due = now_ms + int64_t(delay_seconds(attempt_count + 1)) * 1000;
    return reconnect_action::countdown_started;
}

// Ends a countdown or an attempt under way; `said` when there was one.
reconnect_action reconnect_policy::stop(reconnect_action said) {
    const bool running = current != reconnect_phase::idle;
    current = reconnect_phase::idle;
    attempt_count = 0;
    return running ? said : reconnect_action::none;
}

reconnect_action reconnect_policy::on(reconnect_event event, int64_t now_ms, bool enabled) {
    switch (event) {
    case reconnect_event::logged_in:
        live = true;
        current = reconnect_phase::idle;
        attempt_count = 0;
        return reconnect_action::none;
    case reconnect_event::server_logoff:
        live = false;
        return reconnect_action::none;
    case reconnect_event::player_disconnect:
    case reconnect_event::player_connect:
        live = false;
        return stop(reconnect_action::cancelled);
    case reconnect_event::login_refused:
    case reconnect_event::server_key_changed:
        live = false;
        return stop(reconnect_action::gave_up);
    case reconnect_event::connection_lost:
        // Only a session that had logged in is taken up again; the close of
        // an attempt that never got through changes nothing.
        if (!live || !enabled)
            return reconnect_action::none;
        live = false;
        attempt_count = 0;
        return start_countdown(now_ms);
    case reconnect_event::connect_failed:
        if (current != reconnect_phase::connecting)
            return reconnect_action::none;
        if (attempt_count >= attempt_limit)
            return stop(reconnect_action::gave_up);
        return start_countdown(now_ms);
    case reconnect_event::authenticated:
        // The player logs in again; a drop before that is not taken up.
        if (current == reconnect_phase::connecting)
            current = reconnect_phase::idle;
        return reconnect_action::none;
    case reconnect_event::key_pressed:
    case reconnect_event::switched_off:
        if (current != reconnect_phase::counting)
            return reconnect_action::none;
        return stop(reconnect_action::cancelled);
    }
    return reconnect_action::none;
}

reconnect_action reconnect_policy::tick(int64_t now_ms) {
    if (current != reconnect_phase::counting || now_ms < due)
        return reconnect_action::none;
    current = reconnect_phase::connecting;
    attempt_count++;
    return reconnect_action::attempt;
}

int reconnect_policy::seconds_left(int64_t now_ms) const {
    if (current != reconnect_phase::counting || now_ms >= due)
        return 0;
    return int((due - now_ms + 999) / 1000);
}

namespace {

// The handshake's texts for a server that will not have us: trying again
// would be refused the same way.
const char *const refusal_reasons[] = {
    "Client Credentials Rejected",
    "Invalid Login",
    "Bad Server Public Key",
    "Bad Server Nonce",
};

} // namespace

reconnect_event reconnect_event_for_failure(const char *reason) {
    if (!reason)
        return reconnect_event::connect_failed;
    if (std::strcmp(reason, peer_trust_key_changed) == 0)
        return reconnect_event::server_key_changed;
    for (const char *refusal : refusal_reasons)
        if (std::strstr(reason, refusal))
            return reconnect_event::login_refused;
    return reconnect_event::connect_failed;
}
