// Pixel-exact checks of the rasteriser's shapes, clipping and alpha rules.
#include "bitmap_test_util.h"

#include <gtest/gtest.h>

namespace {

const vesk_rgb black(0, 0, 0), white(255, 255, 255), red(255, 0, 0);

// Each test starts from a 20 x 20 surface cleared to black, so pixels_not(b, black) lists exactly
// what the test drew.
struct surface : ::testing::Test {
    vesk_bitmap b{20, 20};
    void SetUp() override { b.Clear(&black); }
};

TEST_F(surface, NewBitmapsAreOpaqueAndSized) {
    // A default bitmap is 16 x 16 with alpha 0xff in the top byte; a 0 x 5 bitmap reports width 0.
    vesk_bitmap d;
    int w = -1, h = -1;
    d.GetSize(&w, &h);
    EXPECT_EQ(16, w);
    EXPECT_EQ(16, h);
    EXPECT_EQ(0xffu, d.pixel(3, 3) >> 24);
    vesk_bitmap none(0, 5);
    none.GetSize(&w, nullptr);
    EXPECT_EQ(0, w);
    none.Clear(&white); // no pixels: logged, not drawn, no crash
}

TEST_F(surface, LineSetsBresenhamPixelsInEitherDirection) {
    // A slope of 1 in 3 steps down halfway. The same line drawn backwards must set the same four
    // pixels, and a zero-length line sets its single point.
    b.DrawLine(0, 0, 3, 1, &white);
    pixel_set expected{{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    EXPECT_EQ(expected, pixels_not(b, black));
    b.Clear(&black);
    b.DrawLine(3, 1, 0, 0, &white);
    EXPECT_EQ(expected, pixels_not(b, black));
    b.Clear(&black);
    b.DrawLine(5, 5, 5, 5, &white);
    EXPECT_EQ((pixel_set{{5, 5}}), pixels_not(b, black));
}

TEST_F(surface, LinesClipPixelByPixel) {
    // Clipping is per pixel: the horizontal line keeps its 20 visible pixels, and the vertical one
    // adds only 19 because (3,2) is already white.
    b.DrawLine(-5, 2, 25, 2, &white);
    EXPECT_EQ(20u, pixels_not(b, black).size());
    b.DrawLine(3, -100, 3, 100, &white);
    EXPECT_EQ(39u, pixels_not(b, black).size());
}

TEST_F(surface, CircleCases) {
    // Radius 0 or a negative radius draws the centre only, and radius 1 draws a plus of five
    // pixels. A huge radius draws nothing.
    struct {
        float radius;
        pixel_set expected;
    } cases[] = {
        {0, {{10, 10}}},
        {-3, {{10, 10}}},
        {1, {{9, 10}, {10, 10}, {11, 10}, {10, 9}, {10, 11}}},
        {44000.5f, {}},
    };
    for (auto &c : cases) {
        b.Clear(&black);
        b.DrawFilledCircle(10, 10, c.radius, &white);
        EXPECT_EQ(c.expected, pixels_not(b, black)) << "radius " << c.radius;
    }
    b.DrawFilledCircle(-1000, -1000, 5, &white); // far outside: nothing
    EXPECT_TRUE(pixels_not(b, black).empty());
}

TEST_F(surface, FilledRectangleOrdersCornersAndClips) {
    // The corners are sorted, so (5,6)-(2,3) fills the inclusive 4 x 4 block of 16 pixels. The
    // clipped rectangle keeps rows 18 and 19, 2 x 20 = 40 pixels.
    b.DrawFilledRectangle(5, 6, 2, 3, &white);
    EXPECT_EQ(16u, pixels_not(b, black).size());
    EXPECT_EQ(white, b.rgb_at(2, 3));
    EXPECT_EQ(white, b.rgb_at(5, 6));
    b.Clear(&black);
    b.DrawFilledRectangle(-10, 18, 100, 40, &white);
    EXPECT_EQ(40u, pixels_not(b, black).size());
}

TEST_F(surface, XGradientNeverReachesTheEndColour) {
    const vesk_rgb dark_red(220, 0, 0);
    // Column k gets red 20 * (k + 1): column 0 is already one step in and column 9 gets 200, one
    // step short of 220. Both rows match, and column 10 is untouched.
    b.DrawXGradientRectangle(0, 0, 9, 1, &black, &dark_red);
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(20 * (k + 1), b.rgb_at(k, 0).r) << k;
        EXPECT_EQ(20 * (k + 1), b.rgb_at(k, 1).r) << k;
    }
    EXPECT_EQ(0, b.rgb_at(10, 0).r);
}

TEST_F(surface, XGradientClippedOnTheLeftStartsAtTheFirstVisibleColumn) {
    const vesk_rgb dark_red(220, 0, 0);
    // Although columns -5 to -1 are cut off, visible column 0 gets 20, the first step's colour,
    // and column 4 gets 100.
    b.DrawXGradientRectangle(-5, 0, 4, 0, &black, &dark_red);
    EXPECT_EQ(20, b.rgb_at(0, 0).r);
    EXPECT_EQ(100, b.rgb_at(4, 0).r);
}

TEST_F(surface, YGradientStepsPerRow) {
    const vesk_rgb blue(0, 0, 220);
    // Rows step like columns: row 0 gets 20 and row 9 gets 200.
    b.DrawYGradientRectangle(0, 0, 0, 9, &black, &blue);
    EXPECT_EQ(20, b.rgb_at(0, 0).b);
    EXPECT_EQ(200, b.rgb_at(0, 9).b);
}

TEST_F(surface, GradientLineStopsOneStepShort) {
    b.DrawGradientLine(0, 0, 3, 0, &black, &white);
    // step = 255 * 256 / 4 = 16320; pixel k gets (k * 16320) >> 8.
    for (int k = 0; k < 4; k++)
        EXPECT_EQ((k * 16320) >> 8, b.rgb_at(k, 0).r) << k;
}

TEST_F(surface, TriangleFillStartsBelowTheTopScanLine) {
    const int points[] = {0, 0, 10, 0, 5, 10};
    b.DrawPolygon(3, points, 0, 0, &red, &white);
    // Scan line 0 holds only the red outline.
    for (int x = 0; x <= 10; x++)
        EXPECT_EQ(red, b.rgb_at(x, 0)) << x;
    // Line 1 has fill between the two slanted outlines.
    EXPECT_EQ(white, b.rgb_at(5, 1));
    // (0,5) lies left of the triangle's slanted edge, so it stays background.
    EXPECT_EQ(white, b.rgb_at(5, 5));
    EXPECT_EQ(black, b.rgb_at(0, 5));
}

TEST_F(surface, PolygonPointLimits) {
    // 1000 points zig-zag between x 2 and x 15 while y climbs from 0 to 18. With 2 points or 1000
    // points nothing is drawn, while 999 points draw.
    std::vector<int> pts;
    for (int i = 0; i < 1000; i++) {
        pts.push_back(i % 2 ? 15 : 2);
        pts.push_back(i * 19 / 1000);
    }
    b.DrawPolygon(2, pts.data(), 0, 0, &white, &white);
    EXPECT_TRUE(pixels_not(b, black).empty());
    b.DrawPolygon(1000, pts.data(), 0, 0, &white, &white);
    EXPECT_TRUE(pixels_not(b, black).empty());
    b.DrawPolygon(999, pts.data(), 0, 0, &white, &white);
    EXPECT_FALSE(pixels_not(b, black).empty());
}

TEST_F(surface, AlphaRules) {
    vesk_bitmap src(2, 1);
    src.Clear(&white);
    b.Clear(&black);
    // Only colour bytes change for lines; filled shapes force alpha 255.
    b.data()[0] = 0x10000000u;
    b.SetPixel(0, 0, &white);
    EXPECT_EQ(0x10ffffffu, b.pixel(0, 0));
    b.DrawFilledRectangle(0, 0, 0, 0, &red);
    EXPECT_EQ(0xffff0000u, b.pixel(0, 0));
    // The alpha copy composites onto black: opaque white becomes 254.
    b.DrawBitmapUseAlpha(src, 5, 5);
    EXPECT_EQ(vesk_rgb(254, 254, 254), b.rgb_at(5, 5));
    // The ignore-alpha copy moves the whole word, so alpha 0 reaches the target.
    src.data()[1] = 0x00ffffffu;
    b.DrawBitmapIgnoreAlpha(src, 5, 6);
    EXPECT_EQ(0x00ffffffu, b.pixel(6, 6));
}

TEST_F(surface, CopiesClipOnEverySide) {
    vesk_bitmap src(4, 4);
    src.Clear(&white);
    // Placed at (-2,-3), only 2 columns and 1 row of the 4 x 4 source are visible.
    b.DrawBitmapIgnoreAlpha(src, -2, -3);
    EXPECT_EQ((pixel_set{{0, 0}, {1, 0}}), pixels_not(b, black));
    b.Clear(&black);
    b.DrawBitmapIgnoreAlpha(src, 18, 19);
    EXPECT_EQ((pixel_set{{18, 19}, {19, 19}}), pixels_not(b, black));
    b.Clear(&black);
    // Placed just past the right edge or wholly left of the left edge, the copies show nothing.
    b.DrawBitmapIgnoreAlpha(src, 20, 0);
    b.DrawBitmapIgnoreAlpha(src, -4, 0);
    EXPECT_TRUE(pixels_not(b, black).empty());
}

TEST_F(surface, BorderAndRoundedFrame) {
    vesk_bitmap f(6, 4);
    f.Clear(&black);
    // The frame leaves the corner pixels alone and whitens the edges next to them; the inside
    // stays black.
    f.DrawRoundedFrame(&white);
    EXPECT_EQ(black, f.rgb_at(0, 0));
    EXPECT_EQ(black, f.rgb_at(5, 3));
    EXPECT_EQ(white, f.rgb_at(1, 0));
    EXPECT_EQ(white, f.rgb_at(0, 2));
    EXPECT_EQ(black, f.rgb_at(2, 2));
    f.Clear(&black);
    // With flags 8 | 1 and null colours, white and mid grey 128 appear on the edges checked, while
    // the bottom-right corner stays black.
    f.DrawBorder(8 | 1, nullptr, nullptr);
    EXPECT_EQ(white, f.rgb_at(0, 3));
    EXPECT_EQ(vesk_rgb(128, 128, 128), f.rgb_at(1, 3));
    EXPECT_EQ(white, f.rgb_at(5, 0));
    EXPECT_EQ(black, f.rgb_at(5, 3));
}

} // namespace
