// The window logic's side of reconnecting: which ends of a connection start
// the countdown, the lines the player sees, and the attempts the tick makes,
// over the fake links on a hand-driven clock.
#include "session_fakes.h"

#include "tests/core/manual_clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The line a reconnecting case must show once, right after the close; the first delay is two
// seconds, while a failed attempt later shows a four-second line of the same form.
const char *const countdown_line = "Reconnecting in 2 seconds.  Press any key to cancel.";

// Each test starts from the window that session_fixture_base builds, with reconnecting switched
// on; time moves only through wait_ms, so any attempt the tick makes happens inside a wait.
class ReconnectSession : public ::testing::Test, public session_fixture_base {
  public:
    manual_clock clock;

    ReconnectSession() {
        // The shared ui keeps this value across windows, which is why WhichEndsAreTakenUp sets it
        // again for each case after the "setting is off" case clears it.
        ui.settings[ck_reconnect] = 1;
        window->construction_finished();
    }
    // The login state goes to logged in only after the link is authenticated; WhichEndsAreTakenUp
    // shows that a close while logging off starts no countdown, so the state at the close decides.
    fake_link *log_in() {
        fake_link *link = connect_and_authenticate();
        window->set_login_state(login_state_logged_in);
        return link;
    }
    // The link closes by itself (the server closed it, a reset).
    void drop(fake_link *link) {
        // The transport is marked down and given a reason before link_closed, so the close looks
        // like one the client did not ask for.
        link->transport_connected = false;
        link->close_reason = "Connection to server closed.";
        window->connection().link_closed(link);
    }
    // Time passes in ticks of the window.
    void wait_ms(int64_t ms) {
        // Each turn advances 20 ms and then calls on_timer; a wait that is not a multiple of 20
        // rounds up, so wait_ms(30) runs two ticks and moves 40 ms.
        for (int64_t waited = 0; waited < ms; waited += 20) {
            clock.advance_ms(20);
            window->on_timer();
        }
    }
    size_t times_shown(const std::string &text) const {
        size_t n = 0;
        // Resuming one character past each match also counts overlapping copies; the tests use it
        // to check that a line is shown exactly once, not merely that it is present.
        for (size_t at = ui.screen.find(text); at != std::string::npos; at = ui.screen.find(text, at + 1))
            n++;
        return n;
    }
};

// How a logged-in connection ends, and whether the client comes back by
// itself.
TEST_F(ReconnectSession, WhichEndsAreTakenUp) {
    // One way to end the session: a label for the trace, the steps that end it on a logged-in
    // link, and whether a countdown and an attempt should follow.
    struct end_case {
        const char *name;
        std::function<void(ReconnectSession &, fake_link *)> end;
        bool reconnects;
    };
    const end_case cases[] = {
        {"the server closed the connection", [](ReconnectSession &t, fake_link *l) { t.drop(l); }, true},
        {"the keepalive timed out",
         [](ReconnectSession &t, fake_link *l) {
             // keepalive_report is called keepalive_close_misses times with the same arguments
             // before the close, so the close comes after that many reports rather than as a plain
             // drop.
             for (int i = 0; i < connection_manager::keepalive_close_misses; i++)
                 t.window->connection().keepalive_report(l, true, 0, 0, 0, 0);
             t.window->connection().link_closed(l);
         },
         true},
        {"//disconnect",
         [](ReconnectSession &t, fake_link *l) {
             // The player's own command comes before the close, and the case expects no countdown
             // for it.
             t.window->process_command_line("//disconnect", true);
             t.window->connection().link_closed(l);
         },
         false},
        {"the server's logoff event",
         [](ReconnectSession &t, fake_link *l) {
             t.window->set_login_state(login_state_logging_off);
             t.drop(l);
         },
         false},
        {"the setting is off",
         [](ReconnectSession &t, fake_link *l) {
             t.ui.settings[ck_reconnect] = 0;
             t.drop(l);
         },
         false},
    };
    for (const end_case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window per case and an emptied link list keep a pending countdown or an old link
        // from one case out of the next; the fixture's first window is thrown away.
        session_fixture_base::window = std::make_unique<main_window_logic>(ui.ports(), ids, &links, &resolver);
        window->construction_finished();
        ui.settings[ck_reconnect] = 1;
        links.links.clear();
        fake_link *link = log_in();
        // Clearing the screen here means times_shown counts only what the end of the link printed.
        ui.forget();
        c.end(*this, link);
        EXPECT_EQ(times_shown(countdown_line), c.reconnects ? 1u : 0u) << ui.screen;
        // 1980 ms is 99 ticks, one short of the two-second delay, so no attempt has started yet;
        // the next 40 ms cross 2000 ms, and a reconnecting case then has exactly one new link.
        wait_ms(1980);
        EXPECT_EQ(links.links.size(), 1u) << "no attempt before two seconds";
        wait_ms(40);
        EXPECT_EQ(links.links.size(), c.reconnects ? 2u : 1u);
        if (c.reconnects) {
            EXPECT_EQ(links.last()->started_port, 3103);
            EXPECT_EQ(times_shown("Reconnecting (attempt 1 of 20)..."), 1u);
        }
    }
}

TEST_F(ReconnectSession, AKeyCancelsTheCountdown) {
    drop(log_in());
    wait_ms(1000);
    window->command_line_key();
    EXPECT_EQ(times_shown("Reconnecting cancelled."), 1u);
    // reconnect_due_ms reads -1 once the countdown is cancelled, and five seconds later still no
    // attempt has started.
    EXPECT_EQ(window->reconnect_due_ms(), -1);
    wait_ms(5000);
    EXPECT_EQ(links.links.size(), 1u);
    // The screen is not cleared, so a count that stays at one shows that the second key printed
    // nothing.
    window->command_line_key();
    EXPECT_EQ(times_shown("Reconnecting cancelled."), 1u) << "a key without a countdown says nothing";
}

// A failed attempt waits longer; a refusal ends the attempts; a new login
// starts from two seconds again.
TEST_F(ReconnectSession, FailedAttemptsWaitLongerAndARefusalStops) {
    drop(log_in());
    wait_ms(2000);
    ASSERT_EQ(links.links.size(), 2u);
    ui.forget();
    // The first attempt fails to connect, and the next attempt is due 4000 ms from now, twice the
    // first delay.
    window->connection().link_connect_failed(links.last(), "Connection refused");
    EXPECT_EQ(window->reconnect_due_ms(), clock.ms() + 4000);
    // The close that follows prints the disconnected display, and the countdown line must come
    // after it.
    window->connection().link_closed(links.last());
    // The countdown line comes after the disconnected display, once.
    const std::string next = "Reconnecting in 4 seconds.  Press any key to cancel.";
    EXPECT_EQ(times_shown(next), 1u) << ui.screen;
    EXPECT_GT(ui.screen.find(next), ui.screen.find("To log in again")) << ui.screen;
    wait_ms(4000);
    // The screen has not been cleared since the failure, so a count of one means the wait did not
    // print the line again.
    EXPECT_EQ(times_shown(next), 1u);
    ASSERT_EQ(links.links.size(), 3u);
    // A credentials rejection ends the attempts: after sixty more seconds of ticks no fourth link
    // appears.
    window->connection().link_connect_failed(links.last(), "Client Credentials Rejected");
    EXPECT_EQ(times_shown("The server refused the connection; not reconnecting."), 1u);
    window->connection().link_closed(links.last());
    wait_ms(60000);
    EXPECT_EQ(links.links.size(), 3u);
}

TEST_F(ReconnectSession, ALoginAfterTheReconnectStartsTheDelaysAfresh) {
    drop(log_in());
    wait_ms(2000);
    window->connection().link_connect_failed(links.last(), "Connection refused");
    window->connection().link_closed(links.last());
    wait_ms(4000);
    ASSERT_EQ(links.links.size(), 3u);
    fake_link *link = links.last();
    // The same steps connect_and_authenticate takes, done by hand on the attempt's link, since
    // that helper would start yet another connection.
    link->transport_connected = true;
    window->connection().link_connect_success(link);
    window->connection().link_authenticated(link);
    window->set_login_state(login_state_logged_in);
    ui.forget();
    drop(link);
    // The next drop shows the two-second line, not the four-second one, so a successful login
    // resets the delay.
    EXPECT_EQ(times_shown(countdown_line), 1u) << ui.screen;
}

} // namespace
