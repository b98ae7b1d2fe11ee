// Scheduling of the main loop tick.
#include "core/tick_scheduler.h"

#include "core/event_queue.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The once-a-second work runs in the first tick of each second: a sleep
// ends a little after the second begins, so a clock read a hair early does
// not cost a second wake-up.
const int64_t second_margin_ms = 3;

} // namespace

tick_scheduler::tick_scheduler() { wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

tick_scheduler::~tick_scheduler() {
    if (wake_fd >= 0)
        close(wake_fd);
}

void tick_scheduler::set_port(tick_wake_port *given) {
    port = given;
    sleeping = false;
    idle_ticks = 0;
    linger_limit = linger_ticks;
    if (port)
        port->tick_every_period();
}

int tick_scheduler::add_source(const tick_source &source) {
    sources.push_back(entry{next_id, source});
    return next_id++;
}

void tick_scheduler::remove_source(int id) {
    sources.erase(std::remove_if(sources.begin(), sources.end(), [id](const entry &e) { return e.id == id; }),
                  sources.end());
}

bool tick_scheduler::any_busy() {
    for (const entry &e : sources)
        if (e.source.busy && e.source.busy(e.source.user))
            return true;
    return false;
}

int64_t tick_scheduler::earliest_due(int64_t now_ms) {
    int64_t due = (now_ms / 1000 + 1) * 1000 + second_margin_ms;
    for (const entry &e : sources)
        if (e.source.next_due_ms)
            due = std::min(due, e.source.next_due_ms(e.source.user));
    return due;
}

void tick_scheduler::tick_done(int64_t now_ms) {
    if (!port)
        return;
    if (wake_requested.exchange(false)) {
        idle_ticks = 0;
        linger_limit = linger_ticks;
        return;
    }
    if (any_busy()) {
        idle_ticks = 0;
        return;
    }
    if (++idle_ticks < linger_limit)
        return;
    int64_t due = earliest_due(now_ms);
    if (due <= now_ms)
        return;
    descriptors.clear();
    for (const entry &e : sources)
        if (e.source.add_descriptors)
            e.source.add_descriptors(e.source.user, descriptors);
    if (wake_fd >= 0)
        descriptors.push_back(wake_fd);
    planned_wake_ms = due;
    sleeping = true;
    // A wake() from another thread between the check above and here finds
    // sleeping already set and makes the wake descriptor readable.
    port->sleep(due - now_ms, descriptors);
}

void tick_scheduler::wake() {
    wake_requested = true;
    if (sleeping.load() && wake_fd >= 0) {
        int saved = errno; // a signal handler may call this
        uint64_t one = 1;
        ssize_t written = ::write(wake_fd, &one, sizeof one);
        (void)written; // a full counter is readable already
        errno = saved;
    }
}

int64_t tick_scheduler::woken(int64_t now_ms) {
    if (wake_fd >= 0) {
        uint64_t count;
        ssize_t got = ::read(wake_fd, &count, sizeof count);
        (void)got; // EAGAIN when time or a socket woke the loop
    }
    sleeping = false;
    // A wake-up by time alone sleeps again after this tick unless it finds
    // work; descriptors and wake() mark themselves busy. Without a wake()
    // (which tick_done sees and answers with the full linger) the burst that
    // follows is a quiet one.
    idle_ticks = linger_ticks;
    linger_limit = quiet_linger_ticks;
    if (port)
        port->tick_every_period();
    return std::min(now_ms, planned_wake_ms);
}

namespace {

bool events_busy(void *) { return events_arrived(); }

int64_t events_due(void *) {
    int64_t due_us = next_event_due_us();
    if (due_us == INT64_MAX)
        return tick_never;
    return (due_us + 999) / 1000;
}

} // namespace

tick_source deferred_events_tick_source() { return tick_source{events_busy, events_due, nullptr, nullptr}; }

tick_scheduler &main_tick_scheduler() {
    static tick_scheduler *instance = [] {
        tick_scheduler *s = new tick_scheduler;
        s->add_source(deferred_events_tick_source());
        return s;
    }();
    return *instance;
}

void main_tick_wake() { main_tick_scheduler().wake(); }
