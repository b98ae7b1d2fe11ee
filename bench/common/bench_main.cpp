/*
 * Registers benchmark functions by name and runs each once from main, in name order.
 */
#include "bench_registry.h"

#include <map>
#include <string>

namespace {

// A function-local static is built on first use, so bench_entry objects in other files can
// register before main starts.
std::map<std::string, std::function<void()>> &entries() {
    static std::map<std::string, std::function<void()>> all;
    return all;
}

} // namespace

bench_entry::bench_entry(const char *name, std::function<void()> run) { entries()[name] = std::move(run); }

int main() {
    for (auto &entry : entries())
        entry.second();
    return 0;
}
