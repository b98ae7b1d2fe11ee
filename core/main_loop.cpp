// Main loop tick.
#include "core/main_loop.h"

#include "core/event_queue.h"
#include "core/library_code_notify.h"
#include "core/log.h"
#include "core/vesk_time.h"

#include <cstdio>

main_loop_clock_state main_loop_clock = {0, 0, 0, 0.0};

namespace {

main_loop_hooks installed_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

void call(void (*hook)()) {
    if (hook)
        hook();
}

// A gap of more than a second between ticks means the GUI thread was blocked
// (modal dialog, slow handler, machine asleep); log how long.
void check_for_stall() {
    double t = static_cast<double>(main_loop_clock.current_us) / 1000000.0;
    double elapsed = t - main_loop_clock.previous_tick_time;
    if (elapsed > 1.0 || elapsed < -1.0)
        report_main_loop_stall(elapsed);
    main_loop_clock.previous_tick_time = t;
}

// The once-per-second work runs at most once per tick however many seconds
// were skipped; a skip is reported.
void run_second_work() {
    if (main_loop_clock.current_seconds == main_loop_clock.last_processed_second)
        return;
    int64_t before = main_loop_clock.last_processed_second;
    call(installed_hooks.pulse_sockets);
    call(installed_hooks.audio_reap_objects);
    main_loop_clock.last_processed_second++;
    if (main_loop_clock.last_processed_second != main_loop_clock.current_seconds) {
        library_code_notifyf(NOTIFY_INFO, SOURCE_VESK_SERVER_MAIN,
                             "Server main loop lag detect - time skip of %d seconds.",
                             static_cast<int>(main_loop_clock.current_seconds - before));
        main_loop_clock.last_processed_second = main_loop_clock.current_seconds;
    }
}

} // namespace

void set_main_loop_hooks(const main_loop_hooks &hooks) { installed_hooks = hooks; }

int main_loop_init_ssl() { return installed_hooks.init_ssl ? installed_hooks.init_ssl() : 1; }

void main_loop_refresh_clock() {
    int64_t ms = vesk_time_ms();
    main_loop_clock.current_seconds = ms / 1000;
    main_loop_clock.current_us = ms * 1000;
}

void main_loop_resume_after_sleep(int64_t due_ms) {
    main_loop_clock.previous_tick_time = static_cast<double>(due_ms) / 1000.0;
}

void report_main_loop_stall(double seconds) {
    char line[128];
    std::snprintf(line, sizeof line, "Main loop stall detected - %.3f seconds.\n", seconds);
    log_write(line);
}

int server_main_startup() {
    main_loop_refresh_clock();
    // server_main_pre_startup
    if (!main_loop_init_ssl()) {
        library_code_notify("Boot failed, SSL startup is broken.", NOTIFY_HARDFAIL, SOURCE_VESK_SERVER_MAIN);
        return 0;
    }
    // server_main_startup
    main_loop_refresh_clock();
    main_loop_clock.previous_tick_time = static_cast<double>(main_loop_clock.current_us) / 1000000.0;
    library_code_notify("Boot complete.  Entering main loop.", NOTIFY_INFO, SOURCE_VESK_SERVER_MAIN);
    main_loop_clock.last_processed_second = main_loop_clock.current_seconds;
    return 1;
}

void server_main_loop_tick() {
    main_loop_refresh_clock();             // update server timestamp
    check_for_stall();                     // main loop get time
    call(installed_hooks.read_sockets);    // read sockets
    call(installed_hooks.process_sockets); // player command parsing
    run_second_work();
    run_due_events();
    call(installed_hooks.write_sockets); // write sockets
}
