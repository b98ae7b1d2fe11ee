// The program's one time source: milliseconds since 1970 from a monotonic
// counter, slewed towards the wall clock by at most 5 ms a reading and never
// going backwards.
#pragma once

#include <cstdint>

int64_t vesk_time_ms();
int64_t vesk_time_seconds();
int64_t vesk_time_us();

void sleep_ms(int ms);
void sleep_seconds(int seconds);

// Seam for tests: the clock's two inputs. The default reads CLOCK_MONOTONIC
// and time(); a test may install its own and reset the clock state.
struct vesk_clock_source {
    int64_t (*monotonic_ms)();
    int64_t (*wall_seconds)();
};
void vesk_time_set_source(const vesk_clock_source *source);
