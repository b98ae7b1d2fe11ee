// Clocks and log checks of the flood benchmarks.
#include "bench/flood/flood_measure.h"

#include <sys/resource.h>
#include <time.h>

#include <fstream>

namespace {

// Folds the seconds and nanoseconds of a POSIX clock into one double.
double clock_seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

} // namespace

double cpu_seconds() { return clock_seconds(CLOCK_PROCESS_CPUTIME_ID); }
double thread_cpu_seconds() { return clock_seconds(CLOCK_THREAD_CPUTIME_ID); }
// CLOCK_MONOTONIC does not jump when the system time is set, so spans between two readings hold.
double wall_seconds() { return clock_seconds(CLOCK_MONOTONIC); }

double system_cpu_seconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Only the kernel-mode time of the process, from getrusage's microsecond fields.
    return usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

int count_stall_lines(const std::string &log_path) {
    std::ifstream in(log_path);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += line.find("Main loop stall detected") != std::string::npos;
    return n;
}
