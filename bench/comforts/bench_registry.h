// The comforts benchmark is one program, build/bench/comforts, made of one
// source file per area. Each file registers its figures with a static
// bench_entry; main runs them in name order and each prints its own
// "name: value unit" lines.
#pragma once

#include <functional>

struct bench_entry {
    bench_entry(const char *name, std::function<void()> run);
};
