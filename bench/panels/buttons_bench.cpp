// Buttons and backgrounds: each background pattern at 1920 x 1080.
#include "bench_registry.h"

#include "panels/background_pattern.h"

#include <chrono>
#include <cstdio>

namespace {

double pattern_ms(int type) {
    vesk_bitmap b(1920, 1080);
    Random random;
    const background_theme &theme = *find_background_theme(2);
    draw_background_pattern(b, type, theme, random); // warm the pages
    const int rounds = 10;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++)
        draw_background_pattern(b, type, theme, random);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / rounds;
}

bench_entry patterns("buttons", [] {
    const char *names[] = {"", "solid", "maze", "two_colour_maze", "bubbles", "diagonals"};
    double worst = 0;
    for (int type = pattern_solid; type <= pattern_diagonals; type++) {
        double ms = pattern_ms(type);
        worst = ms > worst ? ms : worst;
        std::printf("background_pattern_ms_%s: %.3f ms\n", names[type], ms);
    }
    std::printf("background_pattern_ms: %.3f ms\n", worst);
});

} // namespace
