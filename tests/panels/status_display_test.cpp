// The gauges strip: fills and ticks in 64 bits, the layout-mode search, the
// picture's edge cases, tooltips and the flash.
#include "panels/status_display_model.h"

#include "panel_test_util.h"

#include <climits>

namespace {

// Colours the renders are expected to use; draw_gauge_ticks takes the hp pair too.
const vesk_rgb black(0, 0, 0), white(255, 255, 255);
const vesk_rgb hp_fill(128, 0, 0), hp_edge(255, 32, 32);

// fill_length is value * width / maximum in 64 bits, with a maximum below 1 taken as 1 and the
// result clamped to 0..width. So 30 of 100 in 40 gives 12, INT_MAX - 1 of INT_MAX in 300 gives
// 299, and 50 of 0 clamps to 100.
TEST(StatusDisplay, FillLengthsAreExactForAnyServerNumber) {
    struct row {
        long long value, maximum;
        int width, expected;
    } rows[] = {
        {30, 100, 40, 12},
        {50, 0, 100, 100}, // a maximum of 0 counts as 1, the fill clamps to the gauge
        {-5, 10, 100, 0},
        {INT_MAX, INT_MAX, 157, 157},
        {INT_MAX - 1, INT_MAX, 300, 299},
        {INT_MAX, 1, 80, 80},
        {INT_MIN, INT_MAX, 80, 0},
        {INT_MIN, INT_MIN, 80, 0}, // a maximum below 1 counts as 1; the value is far below it
        {1000000, 2000000, 200, 100},
    };
    for (const row &r : rows)
        EXPECT_EQ(status_display_model::fill_length(r.value, r.maximum, r.width), r.expected)
            << r.value << "/" << r.maximum << " in " << r.width;
}

// Every tick drawn in turn, as the gauge's picture is defined.
void reference_ticks(vesk_bitmap &b, int x, int top, int w, int h, long long value, long long maximum) {
    // There is one tick per 100 units strictly below the maximum, at x + k * w / maximum. The
    // product is 64-bit, so maxima near INT_MAX do not overflow.
    for (long long k = 100; k < maximum; k += 100) {
        int tx = static_cast<int>(k * w / maximum + x);
        // An unreached tick is a three-pixel white line across the middle row. A reached one is an
        // edge-coloured pixel just above the top and a fill-coloured pixel at top + h + 1.
        if (value < k)
            b.DrawLine(tx, top + h / 2 + 1, tx, top + h / 2 - 1, &white);
        else {
            b.SetPixel(tx, top - 1, &hp_edge);
            b.SetPixel(tx, top + h + 1, &hp_fill);
        }
    }
}

// draw_gauge_ticks, which works per column, must match this one-tick-at-a-time reference pixel for
// pixel. The rows cover zero width, heights of 0 and 1, negative values and maxima up to INT_MAX,
// where the reference draws over twenty million ticks.
TEST(StatusDisplay, TicksPerColumnDrawTheSamePictureAsEveryTickInTurn) {
    struct row {
        long long value, maximum;
        int width, height;
    } rows[] = {
        {150, 250, 100, 10},         {0, 100, 50, 10},
        {99, 101, 50, 10},           {5000, 12345, 37, 8},
        {7, 999999, 120, 6},         {-3, 640, 15, 1},
        {640, 640, 15, 0},           {123456, 2000000, 200, 10},
        {INT_MAX, INT_MAX, 150, 10}, {1000000000, INT_MAX, 90, 4},
        {300, 1000, 0, 10},
    };
    for (const row &r : rows) {
        vesk_bitmap expected(260, 24), actual(260, 24);
        expected.Clear(&black);
        actual.Clear(&black);
        reference_ticks(expected, 20, 6, r.width, r.height, r.value, r.maximum);
        draw_gauge_ticks(actual, 20, 6, r.width, r.height, r.value, r.maximum, hp_fill, hp_edge);
        // Comparing the PPM strings compares every pixel at once.
        EXPECT_EQ(to_ppm(actual), to_ppm(expected)) << r.value << "/" << r.maximum << " w " << r.width;
    }
}

// The ticks fall at 10 + 100 * 100 / 250 = 50 and 10 + 200 * 100 / 250 = 90, and a value of 150
// reaches only the first.
TEST(StatusDisplay, TicksAtOneHundredAndTwoHundredOfTwoHundredFifty) {
    vesk_bitmap b(130, 24);
    b.Clear(&black);
    draw_gauge_ticks(b, 10, 5, 100, 10, 150, 250, hp_fill, hp_edge);
    // 100: reached, a coloured pixel above and below the bar at x 10 + 40.
    EXPECT_EQ(b.rgb_at(50, 4), hp_edge);
    EXPECT_EQ(b.rgb_at(50, 16), hp_fill);
    // A reached tick leaves the middle row untouched.
    EXPECT_EQ(b.rgb_at(50, 10), black);
    // 200: not reached, a white mark across the middle line at x 10 + 80.
    for (int y = 9; y <= 11; y++)
        EXPECT_EQ(b.rgb_at(90, y), white);
    EXPECT_EQ(b.rgb_at(90, 4), black);
    // Nothing else.
    int marked = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 130; x++)
            marked += b.rgb_at(x, y) != black;
    // The reached tick makes two pixels and the unreached one three.
    EXPECT_EQ(marked, 5);
}

// One row of the layout table: the switches and panel width, then the mode and positions expected.
struct layout_case {
    bool hp, exp, enemy;
    int width;
    int mode, gauge_width, x1, x2, x3, exp_x;
};

TEST(StatusDisplay, LayoutModeSearchTable) {
    // Synthetic glyphs are 6 pixels wide: templates of mode 0 measure 96,
    // 108, 108 and 66 pixels, of mode 1 84, 84, 84, 54, of mode 2 60, 60,
    // 60, 54.
    const layout_case rows[] = {
        // three gauges (enemy on): threshold width / 7
        {true, true, true, 800, 0, 156, 10, 262, 526, 526},
        {true, false, false, 400, 2, 66, 10, 136, 262, 262},
        {true, true, true, 300, 3, 83, 10, 103, 196, 196},
        {true, false, true, 60, 3, 15, 10, 35, 60, 60}, // bars only, at least 15 wide even if they overflow
        // four gauges (hp and experience, no enemy): threshold width / 10
        {true, true, false, 1000, 0, 150, 10, 256, 514, 772},
        {true, true, false, 500, 2, 61, 10, 131, 252, 373},
        {true, true, false, 300, 3, 62, 10, 82, 154, 226},
    };
    // Each gauge starts at the previous one plus gauge_width plus its label template, so at 800
    // wide x2 = 10 + 156 + 96 = 262 and x3 = 262 + 156 + 108 = 526. Mode 3 leaves a 10-pixel gap
    // instead of a label. Except with four gauges, exp_x equals x3; with four it is one step
    // further, 514 + 150 + 108 = 772.
    for (const layout_case &c : rows) {
        status_display_model m;
        m.set_switches(c.hp, c.exp, c.enemy);
        m.lay_out(c.width, 21, synthetic_font());
        const auto &l = m.layout();
        EXPECT_EQ(l.mode, c.mode) << c.width;
        EXPECT_EQ(l.gauge_width, c.gauge_width) << c.width;
        EXPECT_EQ(l.x1, c.x1) << c.width;
        EXPECT_EQ(l.x2, c.x2) << c.width;
        EXPECT_EQ(l.x3, c.x3) << c.width;
        EXPECT_EQ(l.exp_x, c.exp_x) << c.width;
    }
}

// Experience alone keeps the mode that hp alone got, and takes 200 of the 300 pixels, two thirds.
TEST(StatusDisplay, ExperienceAloneKeepsTheModeAndUsesTwoThirds) {
    status_display_model m;
    m.set_switches(true, false, false);
    m.lay_out(300, 21, synthetic_font());
    ASSERT_EQ(m.layout().mode, 3);
    m.set_switches(false, true, false);
    m.lay_out(300, 21, synthetic_font());
    EXPECT_EQ(m.layout().mode, 3);
    EXPECT_EQ(m.layout().exp_x, 10);
    EXPECT_EQ(m.layout().gauge_width, 200);
}

// On a 42-pixel panel the other row sits at top 5 and the hp row 21 lower, at 26. On a 21-pixel
// panel both rows are at 5. Gauges are 10 high, and text starts at the gauge's top.
TEST(StatusDisplay, RowsForOneAndTwoRowPanels) {
    status_display_model m;
    m.set_switches(true, true, true);
    m.lay_out(800, 42, synthetic_font());
    EXPECT_EQ(m.layout().other_top, 5);
    EXPECT_EQ(m.layout().hp_top, 26);
    EXPECT_EQ(m.layout().gauge_height, 10);
    EXPECT_EQ(m.layout().other_text_y, 5);
    EXPECT_EQ(m.layout().hp_text_y, 26);
    m.set_switches(true, true, false);
    m.lay_out(800, 21, synthetic_font());
    EXPECT_EQ(m.layout().hp_top, 5);
    EXPECT_EQ(m.layout().other_top, 5);
    EXPECT_EQ(m.layout().gauge_height, 10);
    EXPECT_EQ(m.layout().hp_text_y, 5);
}

// Hits include a gauge's right and bottom edges: health spans x 10..166 and y 26..36, so x 167
// misses. The gaps between gauges and between rows give null.
TEST(StatusDisplay, TooltipHitTable) {
    status_display_model m;
    m.set_switches(true, true, true);
    m.lay_out(800, 42, synthetic_font()); // w 156; x 10, 262, 526; rows 5 and 26, height 10
    struct row {
        int x, y;
        const char *expected;
    } rows[] = {
        {10, 26, "Your current health."},
        {166, 36, "Your current health."},
        {167, 30, nullptr},
        {262, 30, "Your current mana."},
        {600, 26, "Your current movement."},
        {10, 5, "Your current enemy's health."},
        {100, 15, "Your current enemy's health."},
        {526, 10, "Your accumulated experience towards your next level."},
        {5, 5, nullptr},
        {100, 20, nullptr},
    };
    for (const row &r : rows) {
        const char *tip = m.tooltip_at(r.x, r.y);
        if (!r.expected) {
            EXPECT_EQ(tip, nullptr) << r.x << "," << r.y;
        } else {
            EXPECT_STREQ(tip ? tip : "(none)", r.expected) << r.x << "," << r.y;
        }
    }
    m.set_switches(false, false, true);
    m.lay_out(800, 21, synthetic_font());
    // With the enemy gauge alone on one row, it takes the first place, x1 on hp_top.
    EXPECT_EQ(m.tooltip_at(m.layout().x1, m.layout().hp_top), std::string("Your current enemy's health."));
}

// A render of the hp row alone with given values; returns the bitmap.
void render_hp(vesk_bitmap &b, int hp, int max_hp) {
    // Only the hp row is on; hp and its maximum come first, and the other pairs are 0 of 1.
    status_display_model m;
    m.set_switches(true, false, false);
    const int values[6] = {hp, max_hp, 0, 1, 0, 1};
    m.set_bar_values(values);
    m.lay_out(b.width(), b.height(), synthetic_font());
    m.render(b, synthetic_font());
}

// 1 of INT_MAX truncates to an empty fill. Maxima of 0 and INT_MIN count as 1, as in fill_length.
TEST(StatusDisplay, ExtremeValuesFillTheGaugeAsTheirRatioSays) {
    struct row {
        int hp, max_hp;
        bool full; // fill reaches the gauge's right end
        bool empty;
    } rows[] = {
        {INT_MAX, INT_MAX, true, false}, {INT_MIN, INT_MAX, false, true}, {50, 0, true, false},
        {INT_MAX, 0, true, false},       {0, INT_MIN, false, true},       {INT_MIN, INT_MIN, false, true},
        {1, INT_MAX, false, true},
    };
    for (const row &r : rows) {
        vesk_bitmap b(300, 21);
        render_hp(b, r.hp, r.max_hp);
        // A second model with the same switches and size gives the layout the render used.
        status_display_model probe;
        probe.set_switches(true, false, false);
        probe.lay_out(300, 21, synthetic_font());
        const auto &l = probe.layout();
        // Inside the bar, one row below its top edge line.
        const int row_y = l.hp_top + 1, last = l.x1 + l.gauge_width - 1;
        // Full means the bar's last column is fill-coloured and empty means even its first is not,
        // both read one row below the top edge line.
        EXPECT_EQ(b.rgb_at(last, row_y) == hp_fill, r.full) << r.hp << "/" << r.max_hp;
        EXPECT_EQ(b.rgb_at(l.x1, row_y) != hp_fill, r.empty) << r.hp << "/" << r.max_hp;
    }
}

TEST(StatusDisplay, HugeAndNegativeValuesRender) {
    // Tick marks are drawn per column (the bench measures the cost).
    vesk_bitmap b(800, 42);
    status_display_model m;
    m.set_switches(true, true, true);
    const int values[6] = {INT_MAX / 2, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX};
    m.set_bar_values(values);
    const int exp[8] = {INT_MAX, INT_MIN, 1000, 999, 0, -1, 5, 10};
    m.set_exp_values(exp);
    m.set_enemy(INT_MAX, "Huge");
    m.lay_out(800, 42, synthetic_font());
    m.render(b, synthetic_font());
    // The hp gauge is half full: the white mark of a tick beyond the value
    // stands in the empty half.
    const auto &l = m.layout();
    // Three columns in from the right end of the half-full hp gauge, the middle row holds the
    // white mark of an unreached tick.
    EXPECT_EQ(b.rgb_at(l.x1 + l.gauge_width - 3, l.hp_top + l.gauge_height / 2), white);
}

TEST(StatusDisplay, ExperienceBarsOverlapLargestFirst) {
    vesk_bitmap b(800, 21);
    status_display_model m;
    m.set_switches(false, true, false);
    const int exp[8] = {400, 0, 1000, 0, 0, 0, 0, 0};
    // Values come back largest first, 1000 as value 0 and 400 as value 1, and the setter returns
    // true only on a change.
    EXPECT_TRUE(m.set_exp_values(exp));
    EXPECT_EQ(m.exp_value(0), 1000);
    EXPECT_EQ(m.exp_value(1), 400);
    EXPECT_FALSE(m.set_exp_values(exp));
    m.lay_out(800, 21, synthetic_font()); // experience at 10, 533 wide, top 5, height 10
    m.render(b, synthetic_font());
    const int x = 10, top = 5, w = 533;
    EXPECT_EQ(b.rgb_at(x + w - 1, top + 4), vesk_rgb(92, 0, 92));     // the full bar
    EXPECT_EQ(b.rgb_at(x + w - 1, top), vesk_rgb(188, 0, 188));       // its top line
    EXPECT_EQ(b.rgb_at(x + 100, top + 4), vesk_rgb(112, 0, 112));     // the second bar lies on top
    // 400 per mille of 533 is 213.2, so the second bar ends at x + 212.
    EXPECT_EQ(b.rgb_at(x + 213 - 1, top + 9), vesk_rgb(208, 0, 208)); // 400 per mille: 213 columns
    EXPECT_EQ(b.rgb_at(x + 213, top + 4), vesk_rgb(92, 0, 92));
}

TEST(StatusDisplay, ResetAndChangeDetection) {
    status_display_model m;
    // Before any data, the bars read -1 with maxima of 1 and there is no enemy.
    EXPECT_EQ(m.bar(status_display_model::hp), -1);
    EXPECT_EQ(m.bar(status_display_model::max_hp), 1);
    EXPECT_EQ(m.enemy_percent(), -1);
    EXPECT_EQ(m.enemy_name(), "(no enemy)");
    const int values[6] = {10, 20, 30, 40, 50, 60};
    EXPECT_TRUE(m.set_bar_values(values));
    // Setters return true only when something changes; the same values again give false.
    EXPECT_FALSE(m.set_bar_values(values));
    EXPECT_TRUE(m.set_enemy(40, "a rat"));
    EXPECT_FALSE(m.set_enemy(40, "a rat"));
    EXPECT_TRUE(m.set_enemy(30, "a rat"));
    std::string long_name(9000, 'x');
    m.set_enemy(30, long_name.c_str());
    // A longer name is cut to name_capacity characters.
    EXPECT_EQ(m.enemy_name().size(), size_t(status_display_model::name_capacity));
    // reset brings back the defaults read at the start.
    m.reset();
    EXPECT_EQ(m.bar(status_display_model::move), -1);
    EXPECT_EQ(m.enemy_name(), "(no enemy)");
}

// tick returns true on the twentieth firing. States alternate 1 and 2 through the first nineteen
// and end at 0, and running is then false. The loop stops at 100 in case tick never reports the
// end.
TEST(StatusDisplay, FlashBlinksTwentyFiringsThenStops) {
    status_flash f;
    EXPECT_FALSE(f.running());
    f.start();
    std::string states;
    bool last = false;
    int firings = 0;
    while (!last && firings < 100) {
        last = f.tick();
        firings++;
        states += char('0' + static_cast<int>(f.state()));
    }
    EXPECT_EQ(firings, 20);
    EXPECT_EQ(states, "12121212121212121210");
    EXPECT_FALSE(f.running());
}

TEST(StatusDisplay, FlashDrawsTheBorderWhiteThenBlack) {
    status_display_model m;
    m.set_switches(true, false, false);
    m.set_border_edges(15);
    vesk_bitmap b(300, 21);
    m.lay_out(300, 21, synthetic_font());
    m.render(b, synthetic_font());
    // Before the flash, column 1 holds the bevel's grey inner line.
    EXPECT_EQ(b.rgb_at(1, 10), vesk_rgb(128, 128, 128)); // the bevel's dark inner line
    m.flash().start();
    m.flash().tick();
    m.render(b, synthetic_font());
    // Flash state 1 paints the border white and state 2 paints it black, top row included.
    EXPECT_EQ(b.rgb_at(1, 10), white);
    m.flash().tick();
    m.render(b, synthetic_font());
    EXPECT_EQ(b.rgb_at(1, 10), black);
    EXPECT_EQ(b.rgb_at(150, 0), black);
}

// Renders a full two-row panel and compares it with the stored picture; on a difference the actual
// picture is written into the build tree.
TEST(StatusDisplay, GoldenTwoRowPicture) {
    status_display_model m;
    m.set_switches(true, true, true);
    m.set_border_edges(15);
    const int values[6] = {150, 250, 30, 1000, 0, 0};
    m.set_bar_values(values);
    const int exp[8] = {1000, 400};
    m.set_exp_values(exp);
    m.set_enemy(60, "rat");
    vesk_bitmap b(420, 42);
    m.lay_out(420, 42, synthetic_font());
    m.render(b, synthetic_font());
    expect_golden(b, "status_display_two_rows");
}

} // namespace
