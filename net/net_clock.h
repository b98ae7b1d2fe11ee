// Seconds on the main loop's clock (main_loop_clock, cached once per tick), as
// the socket layer compares close times and connect deadlines with it.
#pragma once

#include <cstdint>

int64_t net_now_seconds();

// Seam for tests: a replacement time source; null restores the default.
void net_set_clock(int64_t (*now_seconds)());
