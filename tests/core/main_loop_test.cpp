/*
 * Tests the server main loop tick, the deferred event queue, application timers and the shutdown
 * countdown on a hand-driven clock. The fixture installs fake_source as the time source and hooks
 * that append their names to calls, so a test can read the order in which one tick ran them.
 * TearDown clears the hooks, discards queued events and restores the real clock so no state leaks
 * into the next test. The timer and countdown tests use no fixture and drive their objects
 * directly with app_timers_tick and tick.
 */
#include "core/app_timer.h"
#include "core/event_queue.h"
#include "core/main_loop.h"
#include "core/shutdown_countdown.h"
#include "core/vesk_time.h"
#include "log_capture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Clock the tests move by hand: monotonic milliseconds and wall seconds.
int64_t fake_mono_ms = 0;
int64_t fake_wall_s = 1700000000;
int64_t fake_monotonic() { return fake_mono_ms; }
int64_t fake_wall() { return fake_wall_s; }
// Handed to vesk_time_set_source so the code under test reads these functions instead of the
// system clocks.
const vesk_clock_source fake_source = {fake_monotonic, fake_wall};

// Moves both clocks together. At 600 ms monotonic the wall clock reads start + 1, since (600 +
// 500) / 1000 is 1, so the program sees a new second.
void advance_ms(int64_t ms) {
    fake_mono_ms += ms;
    // The wall clock agrees with the program clock, which starts at .500.
    fake_wall_s = 1700000000 + (fake_mono_ms + 500) / 1000;
}

std::vector<std::string> calls;
void hook_read() { calls.push_back("read"); }
void hook_process() { calls.push_back("process"); }
void hook_pulse() { calls.push_back("pulse"); }
void hook_write() { calls.push_back("write"); }
void hook_reap() { calls.push_back("reap"); }
int ssl_ok() { return 1; }
int ssl_broken() { return 0; }

class MainLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake_mono_ms = 0;
        fake_wall_s = 1700000000;
        vesk_time_set_source(&fake_source);
        calls.clear();
        // ssl_ok makes the TLS check in server_main_startup pass.
        set_main_loop_hooks({hook_read, hook_process, hook_pulse, hook_write, hook_reap, ssl_ok});
    }
    void TearDown() override {
        set_main_loop_hooks({});
        discard_all_events();
        vesk_time_set_source(nullptr);
    }
};

void record_event(const char *text, int, int) { calls.push_back(text); }

TEST_F(MainLoopTest, TickRunsHooksInOrderAndSecondWorkOncePerSecond) {
    ASSERT_EQ(server_main_startup(), 1);
    post_event(new vesk_text_callback_event(record_event, "event", 0, 0), 0);
    server_main_loop_tick();
    // The first tick after startup runs the posted event between process and write. It runs no
    // pulse or reap, because no new second has begun.
    EXPECT_EQ(calls, (std::vector<std::string>{"read", "process", "event", "write"}));
    calls.clear();
    advance_ms(600); // the clock started at .500, so this crosses a second
    server_main_loop_tick();
    // Crossing into a new second adds pulse and reap, the once-a-second work, after process.
    EXPECT_EQ(calls, (std::vector<std::string>{"read", "process", "pulse", "reap", "write"}));
    calls.clear();
    advance_ms(20);
    server_main_loop_tick();
    // 20 ms later the clock is still in the same second, so only the per-tick hooks run.
    EXPECT_EQ(calls, (std::vector<std::string>{"read", "process", "write"}));
}

TEST_F(MainLoopTest, StallAndLagAreReportedOnceWithTheirSize) {
    log_capture log(3);
    ASSERT_EQ(server_main_startup(), 1);
    // From .500, a 520 ms step lands at .020 of the next second, and a gap of that size is not
    // logged as a stall.
    advance_ms(520); // to x.020 of the next second
    server_main_loop_tick();
    EXPECT_FALSE(log.contains("stall"));
    int64_t second_before = main_loop_clock.current_seconds;
    calls.clear();
    // From x.020, 3500 ms reaches x+3.520 and crosses three second boundaries at once. The stall
    // line gives the gap with three decimals and the lag line the 3 skipped seconds. Pulse still
    // runs only once, and last_processed_second ends caught up.
    advance_ms(3500);
    server_main_loop_tick();
    EXPECT_TRUE(log.contains("Main loop stall detected - 3.500 seconds.\n"));
    int skipped = static_cast<int>(main_loop_clock.current_seconds - second_before);
    EXPECT_EQ(skipped, 3);
    EXPECT_TRUE(log.contains("vesk_server_main.info Server main loop lag detect - time skip of 3 seconds.\n"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pulse"), 1);
    EXPECT_EQ(main_loop_clock.last_processed_second, main_loop_clock.current_seconds);
    log.clear();
    // A normal one-second step afterwards logs neither line, so the reports are not repeated.
    advance_ms(1000);
    server_main_loop_tick();
    EXPECT_FALSE(log.contains("lag"));
    EXPECT_FALSE(log.contains("stall"));
}

TEST_F(MainLoopTest, StallLineIgnoresTheLogLevelAndStartupNeedsTls) {
    // Level 0 silences ordinary lines, but the stall line still appears.
    log_capture log(0);
    ASSERT_EQ(server_main_startup(), 1);
    advance_ms(1200);
    server_main_loop_tick();
    EXPECT_TRUE(log.contains("Main loop stall detected - 1.200 seconds.\n"));
    log_level = 1;
    // ssl_broken makes startup fail with 0 and write a hardfail line at level 1.
    set_main_loop_hooks({nullptr, nullptr, nullptr, nullptr, nullptr, ssl_broken});
    EXPECT_EQ(server_main_startup(), 0);
    EXPECT_TRUE(log.contains("vesk_server_main.hardfail Boot failed, SSL startup is broken.\n"));
    set_main_loop_hooks({});
    // With all hooks cleared, startup succeeds, so an absent TLS check counts as passing. The tick
    // below must then skip every null hook.
    EXPECT_EQ(server_main_startup(), 1);
    server_main_loop_tick(); // null hooks are skipped
}

int fired = 0;
std::string fired_text;
void on_event(const char *text, int a, int b) {
    fired++;
    fired_text = std::string(text) + ":" + std::to_string(a + b);
}

TEST_F(MainLoopTest, DeferredEventsFireWhenDueFromAnyThread) {
    fired = 0;
    // This event is due 100 ms after posting. The one posted from another thread with delay 0 is
    // due at once, so the first run fires only that one, and 3 + 4 gives "now:7".
    post_event(new vesk_text_callback_event(on_event, "late", 1, 2), 100);
    std::thread poster([] { post_event(new vesk_text_callback_event(on_event, "now", 3, 4), 0); });
    poster.join();
    run_due_events();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(fired_text, "now:7");
    // At 99 ms the delayed event is not yet due; the 100th millisecond makes it due, and 1 + 2
    // gives "late:3".
    advance_ms(99);
    run_due_events();
    EXPECT_EQ(fired, 1);
    advance_ms(1);
    run_due_events();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(fired_text, "late:3");
}

struct timer_log {
    std::vector<int> fire_counts;
    bool free_self = false;
};
// Records the fire_count the timer had when it was called. With free_self set it also frees its
// own timer from inside the callback.
void on_timer(void *data, vesk_app_timer *t) {
    timer_log *log = static_cast<timer_log *>(data);
    log->fire_counts.push_back(t->fire_count);
    if (log->free_self)
        app_timer_free(t);
}

TEST(AppTimers, CountedTimerFiresOnNextTickThenGoesIdle) {
    int idle_before = app_timers_idle_count();
    timer_log log;
    vesk_app_timer *t = app_timer_create();
    t->user_data = &log;
    t->callback = on_timer;
    // One firing at a 200 ms interval: the timer fires on the very next 20 ms tick with count 0.
    // It then moves to the idle set and does not fire again.
    app_timer_start_count(t, 1, 200);
    app_timers_tick(20);
    EXPECT_EQ(log.fire_counts, std::vector<int>{0});
    for (int i = 0; i < 30; i++)
        app_timers_tick(20);
    EXPECT_EQ(log.fire_counts.size(), 1u);
    // The finished timer stays allocated in the idle set until app_timer_free removes it.
    EXPECT_EQ(app_timers_idle_count(), idle_before + 1);
    app_timer_free(t);
    EXPECT_EQ(app_timers_idle_count(), idle_before);
}

TEST(AppTimers, RepeatingTimerFiresEveryIntervalRoundedUpToTicks) {
    timer_log log;
    vesk_app_timer *t = app_timer_create();
    t->user_data = &log;
    t->callback = on_timer;
    app_timer_start_repeat(t, 50);
    for (int i = 0; i < 10; i++)
        app_timers_tick(20); // fires at ticks 1, 4, 6, 9 (accumulator 50 → 20+20+20 ...)
    EXPECT_EQ(log.fire_counts, (std::vector<int>{0, 1, 2, 3}));
    // Stopping ends the firings at once, so the next tick adds none.
    app_timer_stop(t);
    app_timers_tick(20);
    EXPECT_EQ(log.fire_counts.size(), 4u);
    // A stopped timer can be started again. A count of 3 at 20 ms gives three more firings, with
    // counts starting again at 0.
    app_timer_start_count(t, 3, 20); // restart from the idle set
    for (int i = 0; i < 10; i++)
        app_timers_tick(20);
    EXPECT_EQ(log.fire_counts, (std::vector<int>{0, 1, 2, 3, 0, 1, 2}));
    app_timer_free(t);
}

TEST(AppTimers, FreeingFromItsOwnCallbackDeletesOnTheFollowingTick) {
    int active_before = app_timers_active_count();
    timer_log log;
    log.free_self = true;
    vesk_app_timer *t = app_timer_create();
    t->user_data = &log;
    t->callback = on_timer;
    app_timer_start_repeat(t, 20);
    app_timers_tick(20);
    EXPECT_EQ(log.fire_counts.size(), 1u);
    // Freeing from inside the callback only marks the timer. It stays in the active set until the
    // next tick deletes it without calling it again.
    EXPECT_EQ(t->delete_pending, 1);
    EXPECT_EQ(app_timers_active_count(), active_before + 1);
    app_timers_tick(20);
    EXPECT_EQ(log.fire_counts.size(), 1u);
    EXPECT_EQ(app_timers_active_count(), active_before);
}

// After start, ticks 1 to 18 return none, the 19th returns close_window, the 20th force_exit, and
// later ticks none again. The log shows the flag counting down from 20, with the exit request at
// flag 2 and the forced exit at flag 1.
TEST(ShutdownCountdown, ClosesAfterNineteenTicksAndForcesExitOnTheTwentieth) {
    log_capture log(2);
    vesk_shutdown_countdown c;
    EXPECT_EQ(c.tick(), shutdown_step::none);
    c.start();
    std::vector<shutdown_step> steps;
    for (int i = 0; i < 21; i++)
        steps.push_back(c.tick());
    for (int i = 0; i < 18; i++)
        EXPECT_EQ(steps[i], shutdown_step::none) << i;
    EXPECT_EQ(steps[18], shutdown_step::close_window);
    EXPECT_EQ(steps[19], shutdown_step::force_exit);
    EXPECT_EQ(steps[20], shutdown_step::none);
    std::string text = log.text();
    EXPECT_EQ(text.find("vesk_mw system_shutdown_handler.\nvesk_mw::shutdown flag 20.\n"), 0u);
    EXPECT_NE(text.find("vesk_mw::shutdown flag 2.\nvesk_mw::shutdown - requested exit\n"), std::string::npos);
    EXPECT_NE(text.find("vesk_mw::shutdown flag 1.\nvesk_mw::shutdown - exit forced.\n"), std::string::npos);
}

} // namespace
