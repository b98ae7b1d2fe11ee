// The tick scheduler driving the real main loop tick on a hand-moved clock,
// with a simulated toolkit loop: a periodic 20 ms timer while ticking, a
// one-shot and watched descriptors (pipes) while asleep.
#include "core/event_queue.h"
#include "core/main_loop.h"
#include "core/tick_scheduler.h"
#include "log_capture.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The socket world's stand-in: a pipe whose bytes the read pass drains.
struct fake_socket {
    int fds[2] = {-1, -1};
    bool read_something = false;
    bool connecting = false;
    fake_socket() {
        if (pipe(fds) != 0)
            fds[0] = fds[1] = -1;
    }
    ~fake_socket() {
        close(fds[0]);
        close(fds[1]);
    }
    void send_bytes() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    bool readable() const {
        pollfd p{fds[0], POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
};

fake_socket *the_socket = nullptr;
std::vector<int64_t> reads_at, pulses_at;

void hook_read() {
    the_socket->read_something = false;
    while (the_socket->readable()) {
        char c;
        EXPECT_EQ(read(the_socket->fds[0], &c, 1), 1);
        the_socket->read_something = true;
        reads_at.push_back(main_loop_clock.current_us / 1000);
    }
}
void hook_pulse() { pulses_at.push_back(main_loop_clock.current_us / 1000); }

std::vector<int64_t> fired_at;
void record(const char *, int, int) { fired_at.push_back(main_loop_clock.current_us / 1000); }

bool socket_busy(void *) { return the_socket->read_something || the_socket->connecting; }
void socket_descriptors(void *, std::vector<int> &out) { out.push_back(the_socket->fds[0]); }

// The toolkit's loop, simulated a millisecond at a time.
class fake_loop : public tick_wake_port {
  public:
    explicit fake_loop(tick_scheduler &s, manual_clock &c) : scheduler(s), clock(c) {}
    void tick_every_period() override {
        periodic = true;
        next_tick = clock.ms() + tick_scheduler::period_ms;
        watched.clear();
    }
    void sleep(int64_t delay_ms, const std::vector<int> &descriptors) override {
        periodic = false;
        wake_at = clock.ms() + delay_ms;
        watched = descriptors;
        sleeps++;
    }
    bool any_watched_readable() const {
        for (int fd : watched) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) == 1)
                return true;
        }
        return false;
    }
    // block_ms: the GUI thread is blocked (a slow handler) for that long at
    // the start, whatever is due.
    void run_for(int64_t ms, int64_t block_ms = 0) {
        clock.advance_ms(block_ms);
        for (int64_t end = clock.ms() + ms - block_ms; clock.ms() < end; clock.advance_ms(1)) {
            if (periodic) {
                if (clock.ms() >= next_tick) {
                    next_tick += tick_scheduler::period_ms;
                    tick();
                }
            } else if (clock.ms() >= wake_at || any_watched_readable()) {
                main_loop_resume_after_sleep(scheduler.woken(clock.ms()));
                tick();
            }
        }
    }
    void tick() {
        ticks.push_back(clock.ms());
        server_main_loop_tick();
        scheduler.tick_done(clock.ms());
    }
    int ticks_between(int64_t from, int64_t to) const {
        return (int)std::count_if(ticks.begin(), ticks.end(), [&](int64_t t) { return t >= from && t < to; });
    }

    tick_scheduler &scheduler;
    manual_clock &clock;
    bool periodic = false;
    int64_t next_tick = 0, wake_at = 0;
    std::vector<int> watched;
    std::vector<int64_t> ticks;
    int sleeps = 0;
};

class TickSchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        the_socket = &socket;
        reads_at.clear();
        pulses_at.clear();
        main_loop_hooks hooks{};
        hooks.read_sockets = hook_read;
        hooks.pulse_sockets = hook_pulse;
        set_main_loop_hooks(hooks);
        ASSERT_EQ(server_main_startup(), 1);
        socket_source = scheduler.add_source(tick_source{socket_busy, nullptr, socket_descriptors, nullptr});
        scheduler.set_port(&loop);
    }
    void TearDown() override {
        scheduler.set_port(nullptr);
        scheduler.remove_source(socket_source);
        set_main_loop_hooks({});
        discard_all_events();
        the_socket = nullptr;
    }
    manual_clock clock;
    fake_socket socket;
    // The program's scheduler: posted events wake it, and the deferred
    // events are already one of its sources.
    tick_scheduler &scheduler = main_tick_scheduler();
    int socket_source = 0;
    fake_loop loop{scheduler, clock};
};

// Idle: after the linger ticks the loop sleeps, waking once a second for the
// pulse, which still runs every second; the sleep watches the socket and
// the wake descriptor.
TEST_F(TickSchedulerTest, IdleLoopSleepsAndWakesOnlyForThePulse) {
    loop.run_for(1000);
    int64_t start = clock.ms();
    loop.run_for(10000);
    EXPECT_LE(loop.ticks_between(start, clock.ms()), 10) << "one tick a second when nothing is due";
    EXPECT_GE(loop.ticks_between(start, clock.ms()), 9);
    ASSERT_GE(pulses_at.size(), 10u);
    for (size_t i = pulses_at.size() - 9; i < pulses_at.size(); i++)
        EXPECT_EQ(pulses_at[i] / 1000 - pulses_at[i - 1] / 1000, 1) << "a pulse every second";
    EXPECT_FALSE(loop.periodic);
    EXPECT_NE(std::find(loop.watched.begin(), loop.watched.end(), socket.fds[0]), loop.watched.end());
    EXPECT_NE(std::find(loop.watched.begin(), loop.watched.end(), scheduler.wake_descriptor()), loop.watched.end());
}

// Work becoming due while the loop sleeps runs within one tick period: bytes
// on the socket, a deferred event posted with a delay, one posted from
// another thread, a wake() for player input.
TEST_F(TickSchedulerTest, WorkRunsWithinOneTickOfBecomingDue) {
    loop.run_for(1500);
    ASSERT_FALSE(loop.periodic);

    int64_t sent = clock.ms();
    socket.send_bytes();
    loop.run_for(100);
    ASSERT_EQ(reads_at.size(), 1u);
    EXPECT_LE(reads_at[0] - sent, tick_scheduler::period_ms);
    loop.run_for(1000);
    ASSERT_FALSE(loop.periodic);

    fired_at.clear();
    int64_t posted = clock.ms();
    post_event(new vesk_text_callback_event(record, "later", 0, 0), 0);
    loop.run_for(50);
    ASSERT_EQ(fired_at.size(), 1u);
    EXPECT_LE(fired_at[0] - posted, tick_scheduler::period_ms);
    loop.run_for(1000);
    ASSERT_FALSE(loop.periodic);

    posted = clock.ms();
    post_event(new vesk_text_callback_event(record, "delayed", 0, 0), 350);
    loop.run_for(1000);
    ASSERT_EQ(fired_at.size(), 2u);
    EXPECT_GE(fired_at[1] - posted, 350);
    EXPECT_LE(fired_at[1] - posted, 350 + tick_scheduler::period_ms);
    loop.run_for(1000);
    ASSERT_FALSE(loop.periodic);

    std::thread other([] { post_event(new vesk_text_callback_event(record, "thread", 0, 0), 0); });
    other.join();
    posted = clock.ms();
    loop.run_for(50);
    ASSERT_EQ(fired_at.size(), 3u);
    EXPECT_LE(fired_at[2] - posted, tick_scheduler::period_ms);
    loop.run_for(1000);
    ASSERT_FALSE(loop.periodic);

    int64_t woken = clock.ms();
    scheduler.wake();
    loop.run_for(5);
    EXPECT_TRUE(loop.periodic);
    EXPECT_EQ(loop.ticks_between(woken, clock.ms()), 1);
}

// Bytes the server sends unasked (a keepalive reply, a line of text) wake a
// sleeping loop for the tick that reads them and one empty tick after it;
// player input (wake()) keeps the tick running for the full linger, as more
// usually follows it.
TEST_F(TickSchedulerTest, QuietBurstSleepsAtOnceAndInputLingers) {
    loop.run_for(1500);
    ASSERT_FALSE(loop.periodic);
    const struct {
        const char *name;
        bool by_input;
        int min_ticks, max_ticks;
    } cases[] = {
        {"bytes from the server", false, 1, 1 + tick_scheduler::quiet_linger_ticks},
        {"player input", true, tick_scheduler::linger_ticks, tick_scheduler::linger_ticks + 1},
        {"bytes from the server again", false, 1, 1 + tick_scheduler::quiet_linger_ticks},
    };
    for (const auto &c : cases) {
        // Start well inside a second, so the pulse's wake-up is not counted.
        loop.run_for(1000 - clock.ms() % 1000 + 100);
        ASSERT_FALSE(loop.periodic) << c.name;
        const int64_t start = clock.ms();
        if (c.by_input)
            scheduler.wake();
        else
            socket.send_bytes();
        loop.run_for(600);
        EXPECT_FALSE(loop.periodic) << c.name;
        EXPECT_GE(loop.ticks_between(start, clock.ms()), c.min_ticks) << c.name;
        EXPECT_LE(loop.ticks_between(start, clock.ms()), c.max_ticks) << c.name;
    }
}

// A keepalive exchange: the pulse sends, the reply arrives a few
// milliseconds later while the loop lingers or sleeps; either way the
// second costs only a few ticks.
TEST_F(TickSchedulerTest, KeepaliveReplyCostsFewTicks) {
    loop.run_for(1500);
    const int replies[] = {2, 15, 60};
    for (int delay : replies) {
        loop.run_for(1000 - clock.ms() % 1000 + 10); // just after the pulse
        const int64_t start = clock.ms();
        loop.run_for(delay);
        socket.send_bytes();
        loop.run_for(1000 - delay - 30);
        EXPECT_LE(loop.ticks_between(start, clock.ms()), 1 + 1 + tick_scheduler::quiet_linger_ticks)
            << "reply after " << delay << " ms";
        EXPECT_FALSE(loop.periodic);
    }
}

// While a source is busy (a connect under way) the tick runs every period;
// after it, the linger ticks, then sleep.
TEST_F(TickSchedulerTest, BusySourceKeepsTheTickRunning) {
    socket.connecting = true;
    loop.run_for(2000);
    EXPECT_GE(loop.ticks_between(1, clock.ms()), 2000 / tick_scheduler::period_ms - 2);
    EXPECT_EQ(loop.sleeps, 0);
    socket.connecting = false;
    int64_t done = clock.ms();
    loop.run_for(1000);
    EXPECT_EQ(loop.sleeps >= 1, true);
    EXPECT_LE(loop.ticks_between(done, clock.ms()), tick_scheduler::linger_ticks + 2);
}

// A planned sleep is no stall, even a full second long; a wake-up that comes
// late because the GUI thread was blocked is one, measured from the time the
// tick was due.
TEST_F(TickSchedulerTest, StallLineOnlyForARealStall) {
    log_capture log(1);
    loop.run_for(5000);
    EXPECT_FALSE(log.contains("stall")) << log.text();
    ASSERT_FALSE(loop.periodic);
    int64_t due = loop.wake_at;
    int64_t late_by = 2500;
    loop.run_for(due - clock.ms() + late_by + 100, due - clock.ms() + late_by);
    EXPECT_TRUE(log.contains("Main loop stall detected - 2.500 seconds.")) << log.text();
}

// wake() from another thread makes a sleeping loop's wake descriptor
// readable; woken() drains it.
TEST_F(TickSchedulerTest, WakeFromAnotherThreadIsSeenByTheLoop) {
    loop.run_for(1500);
    ASSERT_TRUE(scheduler.is_sleeping());
    std::thread other([this] { scheduler.wake(); });
    other.join();
    pollfd p{scheduler.wake_descriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 1);
    scheduler.woken(clock.ms());
    EXPECT_EQ(poll(&p, 1, 0), 0);
    EXPECT_FALSE(scheduler.is_sleeping());
}

} // namespace
