// The 20 ms timer's order of work, the shutdown countdown and the
// five-minute save.
#include "session_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// index_of gives the position of the first recorded call with that name, or -1 if there was none.
// The order checks below compare these first occurrences.
class TimerTest : public ::testing::Test, public session_fixture_base {
  protected:
    int index_of(const std::string &name) {
        auto it = std::find(ui.calls.begin(), ui.calls.end(), name);
        return it == ui.calls.end() ? -1 : (int)(it - ui.calls.begin());
    }
};

// Before construction_finished, a timer tick does no work.
TEST_F(TimerTest, NothingRunsBeforeConstructionFinished) {
    window->on_timer();
    EXPECT_EQ(ui.ticks, 0);
}

// Each one-shot request is made before a single tick. That tick must take focus, run the tick
// work, follow the bottom, open the URL and lay out, in that order.
TEST_F(TimerTest, WorkRunsInOrderFocusTickMessagesUrlLayout) {
    window->construction_finished();
    window->request_focus();
    window->queue_message("queued text");
    window->open_url("http://www.game.test/");
    window->request_relayout();
    window->system_shutdown_handler();
    window->on_timer();
    int focus = index_of("take_focus"), tick = index_of("tick"), follow = index_of("follow_bottom"),
        url = index_of("browser:http://www.game.test/"), layout = index_of("lay_out");
    EXPECT_GE(focus, 0);
    EXPECT_LT(focus, tick);
    EXPECT_LT(tick, follow);
    EXPECT_LT(follow, url);
    EXPECT_LT(url, layout);
    EXPECT_EQ(ui.screen, "\nqueued text");
    // One tick after the shutdown request, the countdown reads 19.
    EXPECT_EQ(window->shutdown_countdown(), 19);
    // Clears the recorded calls, so the next tick's calls can be compared alone.
    ui.forget();
    window->on_timer();
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"tick"})) << "one-shot requests are cleared";
}

// 18 ticks after the request, the window still exists. The 19th tick stops audio, removes popups,
// saves the configuration and destroys the window, in that order, but does not exit.
TEST_F(TimerTest, ShutdownClosesAfterNineteenTicksAndExitsOneLater) {
    window->construction_finished();
    window->system_shutdown_handler();
    for (int i = 0; i < 18; i++)
        window->on_timer();
    EXPECT_FALSE(ui.called("destroy_window"));
    window->on_timer();
    EXPECT_TRUE(ui.called("destroy_window"));
    EXPECT_LT(index_of("stop_audio"), index_of("remove_popups"));
    EXPECT_LT(index_of("remove_popups"), index_of("save_config"));
    EXPECT_LT(index_of("save_config"), index_of("destroy_window"));
    EXPECT_FALSE(ui.called("exit:0"));
    // The window's timer dies with the window: what runs on without it
    // forces the exit at its next tick.
    vesk_shutdown_countdown rest = ui.countdown_rest;
    // The copied countdown state returns force_exit on its next tick.
    EXPECT_EQ(rest.tick(), shutdown_step::force_exit);
    window->on_timer();
    EXPECT_TRUE(ui.called("exit:0"));
}

// 1000 ten-byte messages are queued before construction. The screen then holds one newline plus
// exactly pending_capacity bytes.
TEST_F(TimerTest, QueuedMessagesAreBounded) {
    for (int i = 0; i < 1000; i++)
        window->queue_message("0123456789");
    window->construction_finished();
    window->on_timer();
    EXPECT_EQ(ui.screen.size(), 1u + main_window_logic::pending_capacity);
}

TEST_F(TimerTest, FiveMinuteSaveStoresPopupsThenConfiguration) {
    window->on_save_timer();
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"save_popups", "save_config"}));
}

// With cmd_pushthrough set, logging in turns the keep-last-command option on. A disconnect turns
// it off, resets the login state and title, and removes popups.
TEST_F(TimerTest, LoginStateDrivesKeepLastCommand) {
    ui.settings[ck_cmd_pushthrough] = 1;
    window->set_login_state(login_state_logged_in);
    EXPECT_EQ(ui.calls.back(), "keep_on");
    window->show_disconnected("gone");
    EXPECT_EQ(window->login_state(), login_state_not_logged_in);
    EXPECT_TRUE(ui.called("keep_off"));
    EXPECT_TRUE(ui.called("title:Sable Rune"));
    EXPECT_TRUE(ui.called("remove_popups"));
}

} // namespace
