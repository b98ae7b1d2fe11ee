// Software timers for widgets (flashes, animations, auto-scroll), driven by
// the application timer through app_timers_tick. GUI thread only.
#pragma once

struct vesk_app_timer {
    vesk_app_timer *next;
    int delete_pending;
    int idle;
    int fire_count;   // -1 after a start, incremented before each firing
    int firing_limit; // 0: unlimited
    int accumulator;  // milliseconds
    int interval;     // milliseconds
    void *user_data;
    void (*callback)(void *user_data, vesk_app_timer *timer);
};

// A new idle timer (interval 200, no callback); the widget sets user_data and
// callback on it.
vesk_app_timer *app_timer_create();
// Fires on the next tick, then every interval, count times in all.
void app_timer_start_count(vesk_app_timer *timer, int count, int interval_ms);
void app_timer_start_repeat(vesk_app_timer *timer, int interval_ms);
void app_timer_stop(vesk_app_timer *timer);
// Deletes now when idle, otherwise at the next tick; safe from the timer's
// own callback.
void app_timer_free(vesk_app_timer *timer);
void app_timers_tick(int period_ms);
// True while a timer is started, pending or waiting to be dropped: the
// application timer runs only then.
bool app_timers_have_work();
// Called (GUI thread) whenever a timer starts, so a stopped application
// timer runs again; null for none.
void app_timers_set_wake(void (*wake)());
// Counts for tests and diagnostics.
int app_timers_idle_count();
int app_timers_active_count();
