// The panels repaint on every change of a gauge: their renders take no
// memory from the heap. This program counts every allocation.
#include "core/random.h"
#include "panels/group_display_model.h"
#include "panels/sky_picture.h"
#include "panels/status_bar_model.h"
#include "panels/status_display_model.h"

#include "panel_test_util.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>

namespace {
// Each call of the replaced global operator new below adds one; the test reads the count before
// and after the renders.
std::atomic<long> allocations{0};
}

void *operator new(std::size_t size) {
    allocations++;
    // malloc(0) may return null, so a zero-size request asks for one byte, and a null result then
    // only means out of memory.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms of delete free the malloc'd block; the sized form ignores its size.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

// Every model is set up and laid out first, with extreme values and a long enemy name, so that
// only the four render calls fall between the two readings of the counter.
TEST(PanelRenders, AllocateNothing) {
    const vesk_glyph_set &font = synthetic_font();
    status_display_model status;
    status.set_switches(true, true, true);
    status.set_border_edges(15);
    const int bars[6] = {INT_MAX / 3, INT_MAX, INT_MIN, INT_MAX, 5, 0};
    status.set_bar_values(bars);
    const int exp[8] = {1000, 500, 20};
    status.set_exp_values(exp);
    status.set_enemy(50, "a long enemy name that needs no copy");
    vesk_bitmap status_bitmap(700, 42);
    status.lay_out(700, 42, font);

    status_bar_model bar;
    bar.set_time_text("11:59 pm");
    bar.set_ping(120);
    const int icons[5] = {1, 1, 1, 1, 1};
    bar.set_icons(icons);
    vesk_bitmap bar_bitmap(700, 21);
    bar.lay_out(700, 21, font);

    Random random;
    sky_picture sky(random);
    sky.set_sky(1, 1, 0, 0, 400);
    vesk_bitmap sky_bitmap(300, 19);

    group_display_model group;
    const char block[] = "1 2 3 4 5 6 Ann\n7 8 9 10 11 12 Bob\n1 1 1 1 1 1 -cat-\n";
    const long counted = allocations.load();
    group.update(block, sizeof block - 1);
    // Building the group list allocates, so a rising count shows that the replaced operator new is
    // the one in use.
    ASSERT_GT(allocations.load(), counted); // the counter sees the list being built
    vesk_bitmap group_bitmap(160, group.panel_height());

    const long before = allocations.load();
    status.render(status_bitmap, font);
    bar.render(bar_bitmap, font, status_bar_model::images(), true);
    sky.render(sky_bitmap);
    group.render(group_bitmap, font, vesk_rgb(192, 192, 0));
    EXPECT_EQ(allocations.load() - before, 0);
}

} // namespace
