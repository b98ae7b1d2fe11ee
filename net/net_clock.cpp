// Socket layer time source: the main loop's cached "now" of the current tick.
#include "net/net_clock.h"

#include "core/main_loop.h"
#include "core/vesk_time.h"

int64_t net_now_seconds() {
    // Before the main loop's first tick (start-up, tools, tests) there is no
    // cached time yet; a close time of 0 would mean "open", so read the clock.
    int64_t cached = main_loop_clock.current_seconds;
    return cached > 0 ? cached : vesk_time_seconds();
}
