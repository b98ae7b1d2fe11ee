// Seconds on the main loop's clock (main_loop_clock, cached once per tick), as
// the socket layer compares close times and connect deadlines with it. Tests
// move time through the program clock's seam (vesk_time_set_source).
#pragma once

#include <cstdint>

int64_t net_now_seconds();
