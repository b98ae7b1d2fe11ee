// The sky strip (daylight, glow, clouds, sun, minutes outside the day) and
// the status bar (layout, pointer, ping, padlock, icons).
#include "panels/sky_picture.h"
#include "panels/status_bar_model.h"

#include "core/random.h"
#include "panel_test_util.h"

#include <climits>

namespace {

// Expected colours: black for unlit pixels, white for edges, sun and tick marks.
const vesk_rgb black(0, 0, 0), white(255, 255, 255);

// Daylight is 0 before minute 360 and climbs in integer steps to the peak at 435, so 397 gives 37
// * 255 / 75 = 125. It holds the peak through 1125 and falls to 0 at 1200, so 1199 gives 255 / 75
// = 3. Minutes outside a day, including INT_MIN and INT_MAX, give 0.
TEST(SkyPicture, DaylightTable) {
    struct row {
        long long minute;
        int peak;
        long long expected;
    } rows[] = {
        {-1, 255, 0},    {0, 255, 0},     {359, 255, 0},        {360, 255, 0},     {397, 255, 125},
        {434, 255, 251}, {435, 255, 255}, {700, 208, 208},      {1124, 255, 255},  {1125, 255, 255},
        {1199, 255, 3},  {1200, 255, 0},  {1000000000, 255, 0}, {INT_MIN, 255, 0}, {INT_MAX, 208, 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(sky_picture::daylight(r.minute, r.peak), r.expected) << r.minute;
}

// A row of column x that no star of the picture lands on.
int star_free_row(const sky_picture &sky, int W, int H, int x) {
    // Stars shift by twice the minute's share of the width, in 64 bits. Each star's own column is
    // 2W times its x fraction, wrapped once when past 2W.
    const long long offset = 2LL * sky.minute() * W / 1440;
    for (int y = 1; y < H; y++) {
        bool hit = false;
        for (int i = 0; i < sky_picture::star_count; i++) {
            long long sx = offset + static_cast<long long>(2.0 * W * sky.star_at(i).x_fraction);
            if (sx > 2LL * W)
                sx -= 2LL * W;
            // A row is hit only when a star lands on both the column and that row. Row 0 is never
            // tried.
            hit |= sx == x && static_cast<long long>(2.0 * H * sky.star_at(i).y_fraction) == y;
        }
        if (!hit)
            return y;
    }
    // -1 means that a star lies on every row tried in this column.
    return -1;
}

TEST(SkyPicture, DawnGlowIsStrongestAtFourHundredFive) {
    Random random;
    sky_picture sky(random);
    const int W = 160, H = 19;
    vesk_bitmap b(W, H);
    // L at 405 is 153; the glow colour is (255, 127, 153) against the sky
    // (51, 102, 153). The gradient spans 22 steps, so column 1 is two steps
    // from the glow: red 255 - 2 * 9.27.
    sky.set_sky(1, 1, 0, 0, 405);
    sky.render(b);
    // Rows carrying a star are skipped, so the pixel read is sky or glow, not a star.
    int y = star_free_row(sky, W, H, 1);
    ASSERT_GE(y, 0);
    EXPECT_EQ(b.rgb_at(1, y).r, 236);
    // At 700 there is no glow: column 1 has the plain sky colour.
    sky.set_sky(1, 1, 0, 0, 700);
    sky.render(b);
    y = star_free_row(sky, W, H, 1);
    EXPECT_EQ(b.rgb_at(1, y), vesk_rgb(85, 170, 255));
    // At 1140 the dusk glow stands at the right end.
    sky.set_sky(1, 1, 0, 0, 1140);
    sky.render(b);
    y = star_free_row(sky, W, H, W - 2);
    EXPECT_GT(b.rgb_at(W - 2, y).r, 200);
}

TEST(SkyPicture, CloudyNoonIsDimWithAGreySun) {
    Random random;
    sky_picture sky(random);
    const int W = 160, H = 19;
    vesk_bitmap b(W, H);
    sky.set_sky(1, 1, 1, 0, 720);
    sky.render(b);
    int y = star_free_row(sky, W, H, 100);
    // Column 100 lies away from the sun at 68, so it shows the plain cloudy sky colour.
    EXPECT_EQ(b.rgb_at(100, y), vesk_rgb(69, 138, 208));
    // Offset W: the sun stands at 160 * 2052 / 1440 + 160 - 320 = 68.
    EXPECT_EQ(b.rgb_at(68, H / 2), vesk_rgb(224, 224, 224));
    sky.set_sky(1, 1, 0, 0, 720);
    sky.render(b);
    EXPECT_EQ(b.rgb_at(68, H / 2), white);
    // H / 2 - H / 5 - 1 = 9 - 3 - 1 = 5, a row above the white centre that reads yellow on a clear
    // day.
    EXPECT_EQ(b.rgb_at(68, H / 2 - H / 5 - 1), vesk_rgb(255, 255, 0));
}

// When outdoors but not visible, the inside is black while columns 0 and 49 are grey.
TEST(SkyPicture, HiddenSkyIsBlackWithGreyEdges) {
    Random random;
    sky_picture sky(random);
    vesk_bitmap b(50, 19);
    sky.set_sky(1, 0, 0, 0, 720);
    sky.render(b);
    EXPECT_EQ(b.rgb_at(0, 5), vesk_rgb(160, 160, 160));
    EXPECT_EQ(b.rgb_at(49, 5), vesk_rgb(160, 160, 160));
    EXPECT_EQ(b.rgb_at(25, 9), black);
}

TEST(SkyPicture, MinutesOutsideTheDayDrawADarkStrip) {
    // Far-off minutes put sun, moon and stars outside the strip; in 32-bit
    // arithmetic the offset would wrap and scatter them over it.
    for (int minute : {1000000000, INT_MAX, INT_MIN, -1000000}) {
        Random random;
        sky_picture sky(random);
        vesk_bitmap b(300, 19);
        sky.set_sky(1, 1, 0, 0, minute);
        sky.render(b);
        int lit = 0;
        for (int y = 0; y < 19; y++)
            for (int x = 1; x < 299; x++)
                lit += b.rgb_at(x, y) != black;
        EXPECT_EQ(lit, 0) << minute;
        // Column 0 still reads white when nothing inside the strip is lit.
        EXPECT_EQ(b.rgb_at(0, 3), white) << minute;
    }
    Random random;
    sky_picture sky(random);
    vesk_bitmap b(300, 19);
    // At minute -1 the last column is expected white at row 3.
    sky.set_sky(1, 1, 0, 0, -1); // just before midnight's first minute: night with stars
    sky.render(b);
    EXPECT_EQ(b.rgb_at(299, 3), white);
}

// Before any set_sky the tooltip is the generic one. After it, not being visible always gives the
// same text; otherwise cloud picks the sky word and outdoors picks the wording.
TEST(SkyPicture, TooltipTable) {
    Random random;
    sky_picture sky(random);
    EXPECT_STREQ(sky.tooltip(), "The current view of the sky is displayed here.");
    struct row {
        int outdoors, visible, cloudy;
        const char *text;
    } rows[] = {
        {1, 0, 0, "You can't see the sky from here."},
        {0, 0, 1, "You can't see the sky from here."},
        {1, 1, 1, "It is cloudy and overcast."},
        {0, 1, 1, "You can see the overcast sky from here."},
        {1, 1, 0, "The sky is clear."},
        {0, 1, 0, "You can see the clear sky from here."},
    };
    for (const row &r : rows) {
        sky.set_sky(r.outdoors, r.visible, r.cloudy, 7, 600);
        EXPECT_STREQ(sky.tooltip(), r.text);
    }
    // The fourth argument of set_sky is kept and returned as it was given.
    EXPECT_EQ(sky.fourth_value(), 7);
}

// Two generators built alike must give the same star positions. Each star's stronger channel, red
// or blue, lies in 192..255, and green sits between it and the third channel. Of all the stars,
// more than 10 and fewer than 100 lean red.
TEST(SkyPicture, StarsComeFromTheGeneratorInTheirColourRanges) {
    Random first, second;
    sky_picture a(first), b(second);
    int reddish = 0;
    for (int i = 0; i < sky_picture::star_count; i++) {
        const auto &s = a.star_at(i);
        EXPECT_EQ(s.x_fraction, b.star_at(i).x_fraction);
        EXPECT_GE(s.x_fraction, 0.0);
        EXPECT_LT(s.y_fraction, 1.0);
        const int top = std::max(s.red, s.blue);
        EXPECT_GE(top, 192);
        EXPECT_LE(top, 255);
        if (s.red > s.blue) {
            reddish++;
            EXPECT_GE(s.red, s.green);
            EXPECT_GE(s.green, s.blue);
        } else {
            EXPECT_GE(s.blue, s.green);
            EXPECT_GE(s.green, s.red);
        }
    }
    EXPECT_GT(reddish, 10);
    EXPECT_LT(reddish, 100);
}

// At 600 wide the right side is laid out from the edge. The padlock sits at 600 - 21 = 579, the
// 48-pixel ping field ends 10 before it at 569, and the 48-pixel time field ends 10 before the
// ping at 511. The sky gets the width left over.
TEST(StatusBar, LayoutForWideAndNarrowBars) {
    status_bar_model m;
    m.lay_out(600, 21, synthetic_font()); // templates are 48 pixels wide
    auto l = m.layout();
    EXPECT_EQ(l.padlock_x, 579);
    EXPECT_EQ(l.ping_right, 569);
    EXPECT_EQ(l.ping_left, 521);
    EXPECT_EQ(l.time_right, 511);
    EXPECT_EQ(l.time_left, 463);
    EXPECT_EQ(l.sky_width, 353);
    EXPECT_EQ(l.sky_height, 19);
    EXPECT_EQ(l.text_y, 5);
    // Too narrow: the sky keeps 21 pixels and the rest moves right by 68.
    m.lay_out(200, 21, synthetic_font());
    l = m.layout();
    EXPECT_EQ(l.sky_width, 21);
    EXPECT_EQ(l.time_left, 131);
    EXPECT_EQ(l.ping_left, 189);
    EXPECT_EQ(l.padlock_x, 247);
    // The right edge, 268 = 200 + 68, lies past the 200-pixel bar.
    EXPECT_EQ(l.right_edge, 268);
}

// Icons run 18 pixels apart from x 2, so x 2 to 19 is icon 0, 20 is icon 1, 40 is icon 2 and 80 is
// icon 4. A flag of 0 gives no tooltip, and any non-zero flag, 7 included, counts as lit. The
// padlock answers only while scrolling is locked. With the left button down it asks to unlock
// anywhere from 579 to 600, and it gives no tooltip then.
TEST(StatusBar, PointerTable) {
    status_bar_model m;
    m.lay_out(600, 21, synthetic_font());
    const int lit[5] = {1, 0, 7, 0, 1};
    m.set_icons(lit);
    struct row {
        int x;
        bool left_down, locked;
        bool unlock;
        const char *tooltip;
    } rows[] = {
        {2, false, false, false, "You are not wielding anything."},
        {19, false, false, false, "You are not wielding anything."},
        {20, false, false, false, nullptr}, // icon 1 is off
        {40, false, false, false, "Spell 'burning hands'"},
        {80, false, false, false, "Spell 'sickening touch'"},
        {96, false, false, false, nullptr},
        {521, false, false, false,
         "This is the round trip server ping time.\nValues above 500 ms indicate network lag."},
        {511, false, false, false, "This is the in-game time of day."},
        {590, false, false, false, nullptr},
        {590, false, true, false, "Scrolling is locked (click to unlock)."},
        {590, true, true, true, nullptr},
        {600, true, true, true, nullptr},
        {578, true, true, false, nullptr},
        {590, true, false, false, nullptr},
    };
    for (const row &r : rows) {
        auto result = m.pointer(r.x, r.left_down, r.locked);
        EXPECT_EQ(result.action == status_bar_model::pointer_action::unlock_scrolling, r.unlock) << r.x;
        if (r.tooltip) {
            EXPECT_STREQ(result.tooltip ? result.tooltip : "(none)", r.tooltip) << r.x;
        } else {
            EXPECT_EQ(result.tooltip, nullptr) << r.x;
        }
    }
}

// A square image of one opaque colour.
std::unique_ptr<vesk_bitmap> solid(int size, vesk_rgb colour) {
    auto b = std::make_unique<vesk_bitmap>(size, size);
    b->Clear(&colour);
    return b;
}

TEST(StatusBar, PictureShowsPingPadlockIconsAndTime) {
    status_bar_model m;
    m.lay_out(600, 21, synthetic_font());
    auto padlock = solid(21, vesk_rgb(255, 0, 0));
    auto icon = solid(17, vesk_rgb(0, 0, 255));
    status_bar_model::images images;
    images.padlock = padlock.get();
    for (auto &i : images.icons)
        i = icon.get();
    const int flags[5] = {0, 0, 1, 0, 0};
    m.set_icons(flags);
    m.set_time_text("8:00 am");
    vesk_bitmap b(600, 21);

    // Counts the columns in the range that hold a pixel with green and no red or blue, which is
    // how the ping text is found.
    auto green_columns = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; x++)
            for (int y = 0; y < 21; y++)
                if (b.rgb_at(x, y).g > 0 && b.rgb_at(x, y).r == 0 && b.rgb_at(x, y).b == 0) {
                    n++;
                    break;
                }
        return n;
    };
    m.render(b, synthetic_font(), images, false);
    EXPECT_EQ(green_columns(400, 600), 0);                    // ping 0 is not drawn
    EXPECT_EQ(b.rgb_at(590, 10), black);                      // no padlock while following
    // Icon 2 starts at 2 + 2 * 18 = 38, and 8 pixels in lies inside its 17-pixel image. The pure
    // blue image reads back as 254.
    EXPECT_EQ(b.rgb_at(2 + 36 + 8, 10), vesk_rgb(0, 0, 254)); // icon 2
    EXPECT_EQ(b.rgb_at(2 + 18 + 8, 10), black);               // icon 1 is off
    // The time text ends at time_right.
    EXPECT_NE(b.rgb_at(509, 5 + 4), black);

    m.set_ping(123456); // "%5d" is a minimum width: all six digits appear
    m.render(b, synthetic_font(), images, true);
    EXPECT_EQ(b.rgb_at(590, 10), vesk_rgb(254, 0, 0));
    // Green past ping_right, 521 + 48 = 569, means the six digits ran beyond the 48-pixel field.
    EXPECT_GT(green_columns(521 + 48, 600), 0);
    m.set_ping(42);
    m.render(b, synthetic_font(), images, true);
    EXPECT_EQ(green_columns(521 + 48, 600), 0);
    // Two digits fit, so green appears only within the ping field.
    EXPECT_GT(green_columns(521, 569), 0);

    // reset clears the icon flags and the time text.
    m.reset();
    m.render(b, synthetic_font(), images, false);
    EXPECT_EQ(b.rgb_at(2 + 36 + 8, 10), black);
    EXPECT_TRUE(m.time_text().empty());
}

} // namespace
