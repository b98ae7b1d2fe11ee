// Software timers.
#include "core/app_timer.h"

#include "core/vesk_void_pointer_container.h"

namespace {

// Each timer that has been created and not yet deleted sits in one of three places: the pending
// list, the active list or the idle container. The two lists are chained through next.
struct timer_lists {
    vesk_app_timer *pending = nullptr;
    vesk_app_timer *active = nullptr;
    vesk_void_pointer_container idle;
    void (*wake)() = nullptr;
};

timer_lists &lists() {
    static timer_lists instance;
    return instance;
}

void start(vesk_app_timer *t, int count, int interval_ms) {
    if (!t)
        return;
    // A fire_count of -1 and an accumulator equal to the interval make the first tick fire at
    // once. With count 3 the timer fires at fire_count 0, 1 and 2, and goes idle after the third
    // firing.
    t->fire_count = -1;
    t->firing_limit = count;
    t->accumulator = interval_ms;
    t->interval = interval_ms;
    // A timer freed while it runs keeps its deletion: it is not put back on pending, and the next
    // tick deletes it.
    if (t->delete_pending)
        return;
    // Clearing idle also cancels a stop that no tick has acted on yet, so that timer simply stays
    // in the active list.
    t->idle = 0;
    timer_lists &l = lists();
    // A timer already in the pending or active list just takes the new values.
    if (l.idle.remove(t)) {
        t->next = l.pending;
        l.pending = t;
    }
    if (l.wake)
        l.wake();
}

// This runs at the start of each tick, so a timer started from a callback joins the active list
// only on the next tick, and the list being walked is left alone.
void drain_pending(timer_lists &l) {
    while (l.pending) {
        vesk_app_timer *t = l.pending;
        l.pending = t->next;
        t->next = nullptr;
        if (t->delete_pending) {
            delete t;
        } else if (t->idle) {
            l.idle.add(t);
        } else {
            t->next = l.active;
            l.active = t;
        }
    }
}

} // namespace

vesk_app_timer *app_timer_create() {
    // The fields follow declaration order. Idle is 1 and the timer has a place in the idle
    // container, so a start moves it to pending.
    vesk_app_timer *t = new vesk_app_timer{nullptr, 0, 1, -1, 0, 0, 200, nullptr, nullptr};
    lists().idle.add(t);
    return t;
}

void app_timer_start_count(vesk_app_timer *timer, int count, int interval_ms) { start(timer, count, interval_ms); }

void app_timer_start_repeat(vesk_app_timer *timer, int interval_ms) { start(timer, 0, interval_ms); }

void app_timer_stop(vesk_app_timer *timer) {
    if (timer)
        timer->idle = 1;
}

void app_timer_free(vesk_app_timer *timer) {
    if (!timer)
        return;
    // Only a timer found in the idle container is deleted here. One in either list, including one
    // whose callback is running, is flagged and dropped by the next drain or tick.
    if (lists().idle.remove(timer))
        delete timer;
    else
        timer->delete_pending = 1;
}

void app_timers_tick(int period_ms) {
    timer_lists &l = lists();
    drain_pending(l);
    // link points at the pointer that holds the current timer, so writing *link unlinks the timer
    // without a separate previous pointer.
    vesk_app_timer **link = &l.active;
    while (*link) {
        vesk_app_timer *t = *link;
        if (t->delete_pending) {
            *link = t->next;
            delete t;
            continue;
        }
        if (t->idle) {
            *link = t->next;
            t->next = nullptr;
            l.idle.add(t);
            continue;
        }
        // A timer fires at most once per tick. Example with interval 100 and a 40 ms period: after
        // the first firing the accumulator goes 40, 80, 120, and the fourth tick fires and leaves
        // 20 + 40 = 60.
        if (t->accumulator >= t->interval) {
            t->fire_count++;
            t->accumulator -= t->interval;
            if (t->callback)
                t->callback(t->user_data, t);
            // A timer that reaches its limit stays in the active list until the next tick moves it
            // to idle.
            if (t->firing_limit > 0 && t->fire_count == t->firing_limit - 1)
                t->idle = 1;
        }
        t->accumulator += period_ms;
        link = &t->next;
    }
}

// A stopped timer still counts until the next tick moves it out of the active list.
bool app_timers_have_work() { return lists().pending || lists().active; }

void app_timers_set_wake(void (*wake)()) { lists().wake = wake; }

int app_timers_idle_count() { return lists().idle.get_count(); }

// Timers still on the pending list are not counted.
int app_timers_active_count() {
    int n = 0;
    for (vesk_app_timer *t = lists().active; t; t = t->next)
        n++;
    return n;
}
