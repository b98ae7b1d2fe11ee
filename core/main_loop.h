// The main loop tick that the main window's 20 ms timer runs, its cached
// clock, and the hooks through which the socket world and audio plug in.
#pragma once

#include <cstdint>

// "Now" for everyone during a tick; written only by the tick and by
// server_main_startup.
struct main_loop_clock_state {
    int64_t current_seconds;       // seconds since 1970
    int64_t current_us;            // the same clock in microseconds
    int64_t last_processed_second; // second whose once-per-second work has run
    double previous_tick_time;     // current_us / 1e6 at the previous tick
};
extern main_loop_clock_state main_loop_clock;

// Upper layers register these; null members are skipped. init_ssl null
// counts as success.
struct main_loop_hooks {
    void (*read_sockets)();
    void (*process_sockets)();
    void (*pulse_sockets)();
    void (*write_sockets)();
    void (*audio_reap_objects)();
    int (*init_ssl)();
};
void set_main_loop_hooks(const main_loop_hooks &hooks);

// Starts TLS through the registered hook; 1 when there is none yet.
int main_loop_init_ssl();

// Refreshes current_seconds and current_us from one clock reading.
void main_loop_refresh_clock();
// 1 on success, 0 when TLS could not start.
int server_main_startup();
// One pass: clock, stall check, read, process, once-per-second work with lag
// detection, due deferred events, write.
void server_main_loop_tick();
// Before the first tick after a sleep of the tick (tick_scheduler): the
// stall check measures from due_ms, the time that tick was due, so a
// planned sleep is no stall but a late wake-up still is.
void main_loop_resume_after_sleep(int64_t due_ms);
// Writes the stall line into the log whatever the log level.
void report_main_loop_stall(double seconds);
