// Clocks and log checks the flood benchmarks share.
#pragma once

#include <string>

// CPU seconds of the whole process and of the calling thread; monotonic
// wall seconds; kernel-mode CPU seconds of the process.
double cpu_seconds();
double thread_cpu_seconds();
double wall_seconds();
double system_cpu_seconds();

// The "Main loop stall detected" lines of a log file.
int count_stall_lines(const std::string &log_path);
