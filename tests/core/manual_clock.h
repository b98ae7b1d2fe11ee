// Test fixture helper: a program clock that the test moves by hand. While it
// lives it is the source of vesk_time_ms (the one clock seam), and the main
// loop's cached "now" is refreshed after every step, so the socket world and
// the RPC channels see the same time as the test.
#pragma once

#include "core/main_loop.h"
#include "core/vesk_time.h"

#include <cstdint>

class manual_clock {
  public:
    // The clock starts at start_seconds and half a second (as the real one
    // does after its first reading).
    explicit manual_clock(int64_t start_seconds = 1000000) {
        start = start_seconds;
        monotonic = 0;
        vesk_time_set_source(&source);
        main_loop_refresh_clock();
    }
    ~manual_clock() {
        vesk_time_set_source(nullptr);
        main_loop_refresh_clock();
    }
    manual_clock(const manual_clock &) = delete;
    manual_clock &operator=(const manual_clock &) = delete;

    void advance_ms(int64_t ms) {
        monotonic += ms;
        main_loop_refresh_clock();
    }
    void advance_seconds(int64_t seconds) { advance_ms(seconds * 1000); }
    int64_t seconds() const { return vesk_time_seconds(); }
    int64_t ms() const { return vesk_time_ms(); }

  private:
    static int64_t monotonic_ms() { return monotonic; }
    // The wall clock agrees with the counter, so the program clock never slews.
    static int64_t wall_seconds() { return start + (monotonic + 500) / 1000; }
    static inline int64_t start = 0;
    static inline int64_t monotonic = 0;
    static inline const vesk_clock_source source = {monotonic_ms, wall_seconds};
};
