// Slewed millisecond clock.
#include "core/vesk_time.h"

#include <atomic>
#include <ctime>
#include <time.h>

namespace {

int64_t system_monotonic_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole seconds become milliseconds, and the nanoseconds are truncated to milliseconds and
    // added.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t system_wall_seconds() { return static_cast<int64_t>(time(nullptr)); }

const vesk_clock_source system_source = {system_monotonic_ms, system_wall_seconds};
// The source is loaded once per vesk_time_ms call, so a swap takes effect on the next reading.
std::atomic<const vesk_clock_source *> active_source{&system_source};

// The monotonic counter is 64-bit here, so the 32-bit tick wrap of older
// systems never happens. A torn update between threads can only shift one
// reading by the slew step.
std::atomic<int64_t> offset{0};
std::atomic<int> have_offset{0};
std::atomic<int64_t> last_result{0};

} // namespace

void vesk_time_set_source(const vesk_clock_source *source) {
    // Clearing have_offset makes the next reading re-anchor offset to the new source. last_result
    // is cleared too, so a source set earlier is not held back by older readings.
    active_source = source ? source : &system_source;
    have_offset = 0;
    offset = 0;
    last_result = 0;
}

int64_t vesk_time_ms() {
    const vesk_clock_source *source = active_source.load();
    int64_t wall = source->wall_seconds();
    int64_t tick = source->monotonic_ms();
    if (!have_offset.exchange(1))
        offset = wall * 1000 - tick + 500;
    int64_t r = tick + offset.load();
    int64_t r_seconds = r / 1000;
    // Only a whole-second disagreement moves the offset, 5 ms per reading, and the change persists
    // into later readings.
    if (r_seconds < wall) {
        offset += 5;
        r += 5;
    } else if (r_seconds > wall) {
        offset -= 5;
        r -= 5;
    }
    int64_t last = last_result.load();
    // A result smaller than the previous one returns the previous value without storing anything.
    if (r < last)
        return last;
    last_result = r;
    return r;
}

int64_t vesk_time_seconds() { return vesk_time_ms() / 1000; }
int64_t vesk_time_us() { return vesk_time_ms() * 1000; }

void sleep_ms(int ms) {
    if (ms <= 0)
        return;
    struct timespec ts = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the unslept remainder back into ts, so an interrupted sleep resumes for
    // only the time left.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void sleep_seconds(int seconds) { sleep_ms(seconds * 1000); }
