// When the main loop tick runs. While anything has work (bytes arriving,
// output queued, a connect or handshake under way, deferred events, the
// shutdown countdown, player input a moment ago) the tick runs every 20 ms;
// once nothing has, the loop sleeps until the next due time (at the latest
// the next second, for the once-a-second pulse) or until a watched
// descriptor becomes readable or someone calls wake(). The decision is plain
// C++; the toolkit side is a tick_wake_port.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

const int64_t tick_never = INT64_MAX;

// One registered source of work. Any member may be null.
struct tick_source {
    // Work pending now: keep ticking.
    bool (*busy)(void *user);
    // Program time (vesk_time_ms) at which work falls due, or tick_never.
    int64_t (*next_due_ms)(void *user);
    // Descriptors whose readability wakes the sleeping loop.
    void (*add_descriptors)(void *user, std::vector<int> &descriptors);
    void *user;
};

// What the scheduler asks of the toolkit's loop.
class tick_wake_port {
  public:
    virtual ~tick_wake_port() = default;
    // Runs the tick every tick_scheduler::period_ms from now on; drops the
    // descriptor watches and the wake-up time of a sleep.
    virtual void tick_every_period() = 0;
    // Stops the periodic tick; one wake-up after delay_ms or as soon as one
    // of the descriptors is readable, whichever comes first. The toolkit
    // then calls tick_scheduler::woken and runs a tick.
    virtual void sleep(int64_t delay_ms, const std::vector<int> &descriptors) = 0;
};

class tick_scheduler {
  public:
    static constexpr int period_ms = 20;
    // Ticks without work after the last busy one before the loop sleeps,
    // after player input or a posted event (more usually follows soon).
    static constexpr int linger_ticks = 10;
    // The same after a sleep ended by time or by a descriptor with no wake()
    // since (the pulse, a keepalive reply, a line the server sent unasked):
    // one empty tick shows the burst is over, and the loop sleeps again.
    static constexpr int quiet_linger_ticks = 1;

    tick_scheduler();
    ~tick_scheduler();
    tick_scheduler(const tick_scheduler &) = delete;
    tick_scheduler &operator=(const tick_scheduler &) = delete;

    // The port starts ticking at once; null stops the scheduling (the
    // scheduler then neither sleeps nor wakes anyone).
    void set_port(tick_wake_port *port);
    // Returns an id for remove_source.
    int add_source(const tick_source &source);
    void remove_source(int id);

    // GUI thread, after every tick: keep ticking, or sleep until the next
    // due time. now_ms is program time.
    void tick_done(int64_t now_ms);
    // Any thread, and signal handlers: there is work for the tick. Ticking
    // goes on for at least linger_ticks; a sleeping loop wakes.
    void wake();
    // The port, when a sleep ended (time, descriptor or wake). Returns the
    // time the tick was due: the planned wake-up time, or now when earlier.
    // The main loop measures a stall from it.
    int64_t woken(int64_t now_ms);

    bool is_sleeping() const { return sleeping.load(); }
    // The descriptor wake() makes readable; it is among the watched ones.
    int wake_descriptor() const { return wake_fd; }

  private:
    struct entry {
        int id;
        tick_source source;
    };
    bool any_busy();
    int64_t earliest_due(int64_t now_ms);

    tick_wake_port *port = nullptr;
    std::vector<entry> sources;
    int next_id = 1;
    int idle_ticks = 0;
    int linger_limit = linger_ticks; // linger_ticks or quiet_linger_ticks
    int64_t planned_wake_ms = 0;
    std::atomic<bool> sleeping{false};
    std::atomic<bool> wake_requested{false};
    int wake_fd = -1;
    std::vector<int> descriptors;
};

// The deferred events (event_queue.h): busy while posted events wait for a
// tick to see them; due at the earliest pending event.
tick_source deferred_events_tick_source();

// The program's scheduler of the main loop tick. The deferred events are
// one of its sources from the start.
tick_scheduler &main_tick_scheduler();
// main_tick_scheduler().wake(), safe in signal handlers and other threads.
void main_tick_wake();
