// The panels benchmark is one program, build/bench/panels, made of one source
// file per panel. Each file registers its measurements with a static
// bench_entry; main runs them in name order and each prints its own
// "name: value unit" lines.
#pragma once

#include <functional>

struct bench_entry {
    bench_entry(const char *name, std::function<void()> run);
};
