// search_ms_1m: a search that finds nothing in a scrollback of a million
// game-like lines (about 60 characters, a few colours each), case ignored,
// the slower of the two modes; the best of five runs.
#include "bench/common/bench_registry.h"
#include "text/scrollback_search.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

void search_ms_1m() {
    vesk_line_store store;
    store.set_wrap(false, 0);
    const char *const words[] = {"The",    "goblin", "hits",   "you",      "with",  "a",    "rusty",
                                 "dagger", "and",    "misses", "north",    "south", "gold", "coins",
                                 "lie",    "here",   "[HP",    "120/120]", "You",   "feel"};
    char number[16];
    for (int i = 0; i < 1000000; i++) {
        std::string line;
        for (int w = 0; line.size() < 56; w++)
            line += std::string(words[(i * 7 + w * 3) % 20]) + " ";
        std::snprintf(number, sizeof number, "%d\n", i);
        store.append(line.data(), line.size() / 2, 0xc0c0c0);
        store.append(line.data() + line.size() / 2, line.size() - line.size() / 2, 0xff0000);
        store.append(number, std::char_traits<char>::length(number), 0x00ff00);
    }
    search_query query;
    query.text = "dragon";
    double best = 1e9;
    for (int run = 0; run < 5; run++) {
        const auto start = std::chrono::steady_clock::now();
        const search_hit hit = search_store(store, query, search_direction::older, nullptr);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (hit.found)
            std::fprintf(stderr, "search_ms_1m: the query was found\n");
        best = ms < best ? ms : best;
    }
    std::printf("search_ms_1m: %.1f ms\n", best);
}

const bench_entry search("search_ms_1m", search_ms_1m);

} // namespace
