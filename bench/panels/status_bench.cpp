// Render cost of the status display (INT_MAX maxima: every pixel column
// carries tick marks), the sky strip and a group of twelve.
#include "bench/common/bench_registry.h"

#include "core/random.h"
#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"
#include "panels/group_display_model.h"
#include "panels/sky_picture.h"
#include "panels/status_display_model.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Returns the mean microseconds per timed call of f. One untimed call runs first, so first-use
// costs stay out of the average.
template <class F> double microseconds_per_call(int calls, F f) {
    f(); // warm up
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; i++)
        f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

void run() {
    vesk_glyph_set font;
    font.make_synthetic(7, 13);

    status_display_model status;
    status.set_switches(true, true, true);
    status.set_border_edges(15);
    // Six values, most exactly INT_MAX and one INT_MAX - 1, so whatever the model computes from
    // them works at the top of int's range.
    const int bars[6] = {INT_MAX / 3, INT_MAX, INT_MAX / 2, INT_MAX, INT_MAX - 1, INT_MAX};
    status.set_bar_values(bars);
    const int exp[8] = {1000, 900, 800, 700, 600, 500, 400, 300};
    status.set_exp_values(exp);
    status.set_enemy(55, "a very large troll");
    vesk_bitmap status_bitmap(1000, 42);
    // Layout gets the bitmap's own 1000 x 42 size and runs once before timing, so the timed calls
    // only draw.
    status.lay_out(1000, 42, font);
    printf("status_render_us: %.1f us\n", microseconds_per_call(2000, [&] { status.render(status_bitmap, font); }));

    Random random;
    sky_picture sky(random);
    sky.set_sky(1, 1, 0, 0, 400);
    vesk_bitmap sky_bitmap(700, 19);
    printf("sky_render_us: %.1f us\n", microseconds_per_call(2000, [&] { sky.render(sky_bitmap); }));

    group_display_model group;
    std::string block;
    // Each of the twelve rows holds six numbers and a name. For example, i = 3 gives "30 120
    // 2147483644 2147483647 77 100 Member3", while rows 10 and 11 are named "-pet10-" and
    // "-pet11-".
    for (int i = 0; i < 12; i++)
        block += std::to_string(10 * i) + " 120 " + std::to_string(INT_MAX - i) + " " + std::to_string(INT_MAX) +
                 " 77 100 " + (i < 10 ? "Member" + std::to_string(i) : "-pet" + std::to_string(i) + "-") + "\n";
    group.update(block.data(), static_cast<int>(block.size()));
    group.set_options(1, false);
    group.set_placement(group_placement::window_column);
    // Measuring comes before the bitmap is made, because the bitmap's height is taken from
    // panel_height.
    group.measure(font);
    vesk_bitmap group_bitmap(160, group.panel_height());
    printf("group_render_us_12: %.1f us\n",
           microseconds_per_call(2000, [&] { group.render(group_bitmap, font, vesk_rgb(192, 192, 0)); }));
}

// A namespace-scope object, so constructing it at program start passes run to bench_entry under
// the name "status".
static bench_entry e("status", [] { run(); });

} // namespace
