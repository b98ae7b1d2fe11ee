// Socket layer time source: the program clock unless a test installs its own.
#include "net/net_clock.h"

#include "core/vesk_time.h"

#include <atomic>

namespace {
std::atomic<int64_t (*)()> clock_override{nullptr};
}

int64_t net_now_seconds() {
    int64_t (*f)() = clock_override.load();
    return f ? f() : vesk_time_seconds();
}

void net_set_clock(int64_t (*now_seconds)()) { clock_override.store(now_seconds); }
