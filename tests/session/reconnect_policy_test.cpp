/*
 * Drives reconnect_policy with a manual clock, feeding it events and ticks and checking what it
 * answers. After a logged-in connection drops, the policy counts down, plans an attempt and grows
 * the wait after each failure. Each case is a list of parts of steps; every step advances the
 * clock, sends an event or a tick, and checks the returned action, the time until the next planned
 * attempt and the attempt count. Further tests cover the attempt limit, the switched-off flag,
 * rounding up of seconds left, and how failure reason strings become events.
 */
#include "session/reconnect_policy.h"

#include "net/peer_trust.h"
#include "tests/core/manual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E = reconnect_event;
using A = reconnect_action;

// One step of a case: let time pass, then an event (or a tick when `tick`),
// then what the policy must answer and the attempt it plans: due_in is the
// time from now to the next attempt, -1 when none is planned.
struct step {
    // Added to the clock before the step acts, so waits can be split into exact milliseconds.
    int64_t advance_ms;
    bool tick;
    // Ignored when tick is true.
    E event;
    A expect;
    int64_t due_in;
    // Count of attempts the policy reports after the step.
    int attempts;
};

// Attempts defaults to 0 and advance comes last, so most event steps need only three arguments.
step ev(E event, A expect, int64_t due_in, int attempts = 0, int64_t advance = 0) {
    return {advance, false, event, expect, due_in, attempts};
}
step tick_after(int64_t advance, A expect, int64_t due_in, int attempts) {
    // key_pressed only fills the event field; run_case never reads it for a tick.
    return {advance, true, E::key_pressed, expect, due_in, attempts};
}
// An attempt that fails to connect: the countdown before it ran out, the
// attempt starts, the connect fails and the next countdown is `next_s`.
std::vector<step> failed_attempt(int waited_s, int number, int next_s) {
    // For waited 2, number 1, next 4: after 1999 ms the tick answers none with 1 ms left and 0
    // attempts; 1 ms later it answers attempt with nothing planned and 1 attempt; connect_failed
    // then starts a 4000 ms countdown with the count still 1.
    return {tick_after(waited_s * 1000 - 1, A::none, 1, number - 1), tick_after(1, A::attempt, -1, number),
            ev(E::connect_failed, A::countdown_started, next_s * 1000, number)};
}

struct policy_case {
    const char *name;
    std::vector<std::vector<step>> parts;
};

std::vector<policy_case> cases() {
    // Every case that expects retries begins with login then drop; drop always plans the first
    // attempt 2000 ms ahead.
    const step login = ev(E::logged_in, A::none, -1);
    const step drop = ev(E::connection_lost, A::countdown_started, 2000);
    // After the success case's authenticated, login and drop, the countdown is 2000 ms again and
    // attempts is back to 0, which shows the reset.
    return {
        {"delays grow 2 4 8 16 30 30 and are capped",
         {{login, drop},
          failed_attempt(2, 1, 4),
          failed_attempt(4, 2, 8),
          failed_attempt(8, 3, 16),
          failed_attempt(16, 4, 30),
          failed_attempt(30, 5, 30),
          failed_attempt(30, 6, 30)}},
        {"a key cancels the countdown, and a later drop of nothing starts none",
         {{login, drop, ev(E::key_pressed, A::cancelled, -1, 0, 1500), tick_after(5000, A::none, -1, 0),
           ev(E::connection_lost, A::none, -1)}}},
        {"a key while an attempt connects does not stop it",
         {{login, drop, tick_after(2000, A::attempt, -1, 1), ev(E::key_pressed, A::none, -1, 1)}}},
        {"a successful reconnect resets the delays",
         {{login, drop},
          failed_attempt(2, 1, 4),
          failed_attempt(4, 2, 8),
          {tick_after(8000, A::attempt, -1, 3), ev(E::authenticated, A::none, -1, 3), login, drop}}},
        {"a drop after the attempt connected but before the login again starts nothing",
         {{login, drop, tick_after(2000, A::attempt, -1, 1), ev(E::authenticated, A::none, -1, 1),
           ev(E::connection_lost, A::none, -1, 1)}}},
        {"never before a login", {{ev(E::connection_lost, A::none, -1), ev(E::connect_failed, A::none, -1)}}},
        {"never after the server's logoff event",
         {{login, ev(E::server_logoff, A::none, -1), ev(E::connection_lost, A::none, -1)}}},
        {"never after the player's disconnect",
         {{login, ev(E::player_disconnect, A::none, -1), ev(E::connection_lost, A::none, -1)}}},
        {"the player's disconnect stops a countdown",
         {{login, drop, ev(E::player_disconnect, A::cancelled, -1), tick_after(3000, A::none, -1, 0)}}},
        {"the player's own connect replaces the countdown",
         {{login, drop, ev(E::player_connect, A::cancelled, -1), tick_after(3000, A::none, -1, 0)}}},
        {"a refused login during the attempts ends them",
         {{login, drop, tick_after(2000, A::attempt, -1, 1), ev(E::login_refused, A::gave_up, -1),
           tick_after(60000, A::none, -1, 0)}}},
        {"a changed server key during the attempts ends them",
         {{login, drop, tick_after(2000, A::attempt, -1, 1), ev(E::server_key_changed, A::gave_up, -1),
           ev(E::connection_lost, A::none, -1)}}},
        {"the setting turned off stops the countdown",
         {{login, drop, ev(E::switched_off, A::cancelled, -1), tick_after(2000, A::none, -1, 0)}}},
        {"the close of a failed attempt leaves the next countdown alone",
         {{login, drop}, failed_attempt(2, 1, 4), {ev(E::connection_lost, A::none, 4000, 1)}}},
    };
}

// One clock and one policy carry through all parts of a case, so a later part starts where the
// previous one left off; the step index runs across parts.
void run_case(const policy_case &c) {
    manual_clock clock;
    reconnect_policy policy;
    int index = 0;
    for (const std::vector<step> &part : c.parts) {
        for (const step &s : part) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(index++));
            clock.advance_ms(s.advance_ms);
            const A got = s.tick ? policy.tick(clock.ms()) : policy.on(s.event, clock.ms());
            // Casting to int lets a failure print the enum values as numbers.
            EXPECT_EQ(static_cast<int>(got), static_cast<int>(s.expect));
            const int64_t due = policy.due_ms();
            // due_ms is an absolute time; it is turned into time from now, and any negative value
            // is reported as -1.
            EXPECT_EQ(due < 0 ? -1 : due - clock.ms(), s.due_in);
            EXPECT_EQ(policy.attempts(), s.attempts);
        }
    }
}

TEST(ReconnectPolicy, Cases) {
    for (const policy_case &c : cases())
        run_case(c);
}

// Each round jumps the clock exactly to the planned time; the last failure must give up instead of
// counting down, leaving the policy idle with nothing planned.
TEST(ReconnectPolicy, GivesUpAfterTheAttemptLimit) {
    manual_clock clock;
    reconnect_policy policy;
    policy.on(E::logged_in, clock.ms());
    ASSERT_EQ(policy.on(E::connection_lost, clock.ms()), A::countdown_started);
    int64_t waited_ms = 0;
    for (int attempt = 1; attempt <= reconnect_policy::attempt_limit; attempt++) {
        waited_ms += policy.due_ms() - clock.ms();
        clock.advance_ms(policy.due_ms() - clock.ms());
        ASSERT_EQ(policy.tick(clock.ms()), A::attempt) << attempt;
        const A next = policy.on(E::connect_failed, clock.ms());
        EXPECT_EQ(next, attempt < reconnect_policy::attempt_limit ? A::countdown_started : A::gave_up) << attempt;
    }
    EXPECT_EQ(policy.phase(), reconnect_phase::idle);
    EXPECT_EQ(policy.due_ms(), -1);
    // 2 + 4 + 8 + 16 and sixteen times 30 seconds.
    EXPECT_EQ(waited_ms, (2 + 4 + 8 + 16 + 16 * 30) * 1000);
}

TEST(ReconnectPolicy, SwitchedOffNeverStarts) {
    manual_clock clock;
    reconnect_policy policy;
    policy.on(E::logged_in, clock.ms());
    // With the third argument false, a drop after a login starts nothing and plans nothing.
    EXPECT_EQ(policy.on(E::connection_lost, clock.ms(), false), A::none);
    EXPECT_EQ(policy.due_ms(), -1);
}

TEST(ReconnectPolicy, SecondsLeftRoundUp) {
    manual_clock clock;
    reconnect_policy policy;
    policy.on(E::logged_in, clock.ms());
    policy.on(E::connection_lost, clock.ms());
    const struct {
        int64_t advance_ms;
        int left;
    } rows[] = {{0, 2}, {1, 2}, {999, 1}, {999, 1}, {1, 0}};
    for (const auto &row : rows) {
        clock.advance_ms(row.advance_ms);
        EXPECT_EQ(policy.seconds_left(clock.ms()), row.left);
    }
}

// Credential, login, server key and nonce rejections become login_refused, peer_trust_key_changed
// becomes server_key_changed, and any other text or null becomes connect_failed.
TEST(ReconnectPolicy, FailureReasons) {
    const struct {
        const char *reason;
        E event;
    } rows[] = {
        {"Client Credentials Rejected", E::login_refused}, {"Invalid Login", E::login_refused},
        {"Bad Server Public Key", E::login_refused},       {"Bad Server Nonce", E::login_refused},
        {peer_trust_key_changed, E::server_key_changed},   {"Connection refused", E::connect_failed},
        {"rpc keepalive timeout", E::connect_failed},      {nullptr, E::connect_failed},
    };
    for (const auto &row : rows)
        EXPECT_EQ(reconnect_event_for_failure(row.reason), row.event) << (row.reason ? row.reason : "(null)");
}

} // namespace
