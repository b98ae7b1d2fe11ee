// A benchmark made of one program and one source file per area (the panels,
// the comforts): each file registers its measurements with a static
// bench_entry; main runs them in name order and each prints its own
// "name: value unit" lines.
#pragma once

#include <functional>

struct bench_entry {
    bench_entry(const char *name, std::function<void()> run);
};
