// Glyph blending and glyph strings, with hand-made glyphs so every expected
// pixel follows from the blend rule.
#include "bitmap_test_util.h"
#include "draw/vesk_glyph_set.h"

#include <gtest/gtest.h>

namespace {

const vesk_rgb black(0, 0, 0), white(255, 255, 255), blue(0, 0, 200), grey(100, 100, 100);

// Glyph 'A': 2 x 3 with coverages 0, 64 / 128, 255 / 255, 0. Other glyphs
// 3 x 2, empty.
struct glyph_font : ::testing::Test {
    vesk_glyph_set font;
    vesk_bitmap b{12, 6};
    void SetUp() override {
        for (int c = 32; c <= 126; c++) {
            auto g = std::make_unique<vesk_bitmap>(3, 2);
            g->Clear(&black);
            font.set_glyph(c, std::move(g));
        }
        auto a = std::make_unique<vesk_bitmap>(2, 3);
        const uint8_t cover[] = {0, 64, 128, 255, 255, 0};
        for (int i = 0; i < 6; i++)
            a->SetPixel(i % 2, i / 2, cover[i], cover[i], cover[i]);
        font.set_glyph('A', std::move(a));
        b.Clear(&grey);
    }
};

TEST_F(glyph_font, OpaqueGlyphBlendsBetweenForegroundAndBackground) {
    b.DrawTextGlyph(*font.glyph('A'), 1, 1, &white, &blue);
    EXPECT_EQ(blue, b.rgb_at(1, 1)); // t = 0: background
    EXPECT_EQ(vesk_rgb(63, 63, (64 * 255 + 191 * 200) / 256), b.rgb_at(2, 1));
    EXPECT_EQ(vesk_rgb(254, 254, 254), b.rgb_at(2, 2)); // full ink: 254
    EXPECT_EQ(vesk_rgb(254, 254, 254), b.rgb_at(1, 3));
    EXPECT_EQ(grey, b.rgb_at(0, 0));
}

TEST_F(glyph_font, ManyColourPairsInTurnDrawAsOnAFreshSurface) {
    // More pairs than the surface keeps tables for, in an order that reuses
    // both recent and evicted ones; alpha kept on a surface that is not opaque.
    const vesk_rgb pairs[][2] = {{white, blue},
                                 {blue, white},
                                 {vesk_rgb(200, 0, 0), black},
                                 {grey, black},
                                 {black, grey},
                                 {vesk_rgb(0, 200, 0), blue},
                                 {white, black},
                                 {black, white},
                                 {vesk_rgb(9, 99, 199), grey},
                                 {vesk_rgb(1, 2, 3), vesk_rgb(250, 240, 230)}};
    const int order[] = {0, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 9, 5, 2, 8, 0, 3, 3, 7};
    b.data()[0] = 0x12345678u;
    for (int k : order) {
        b.DrawTextGlyph(*font.glyph('A'), 2, 1, &pairs[k][0], &pairs[k][1]);
        vesk_bitmap fresh(12, 6);
        fresh.Clear(&grey);
        fresh.DrawTextGlyph(*font.glyph('A'), 2, 1, &pairs[k][0], &pairs[k][1]);
        for (int i = 0; i < 6; i++)
            ASSERT_EQ(fresh.rgb_at(2 + i % 2, 1 + i / 2), b.rgb_at(2 + i % 2, 1 + i / 2)) << "pair " << k;
        ASSERT_EQ(0x12345678u, b.pixel(0, 0));
        ASSERT_EQ(0xff000000u, b.pixel(2, 1) & 0xff000000u);
    }
}

TEST_F(glyph_font, TransparentGlyphLeavesUncoveredPixels) {
    b.DrawTextGlyphTransparent(*font.glyph('A'), 1, 1, &white);
    EXPECT_EQ(grey, b.rgb_at(1, 1));
    const int mixed = (128 * 255 + 127 * 100) / 256;
    EXPECT_EQ(vesk_rgb(mixed, mixed, mixed), b.rgb_at(1, 2));
}

TEST_F(glyph_font, StringsAdvanceByGlyphWidthAndUseLow7Bits) {
    int w = -1, h = -1;
    font.GetTextExtent("A\tA", &w, &h);
    EXPECT_EQ(4, w); // the tab has no glyph: no width
    EXPECT_EQ(3, h);
    b.DrawText(font,
               "\xc1"
               "A",
               0, 0, &white, &black);
    EXPECT_EQ(vesk_rgb(254, 254, 254), b.rgb_at(1, 1));
    EXPECT_EQ(vesk_rgb(254, 254, 254), b.rgb_at(3, 1)); // second glyph starts at x 2
    EXPECT_EQ(vesk_rgb(254, 254, 254), b.rgb_at(2, 2));
    EXPECT_EQ(grey, b.rgb_at(4, 0));
    font.GetTextExtent("", &w, &h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    w = 7;
    font.GetTextExtent(nullptr, &w, nullptr);
    EXPECT_EQ(7, w);
}

TEST_F(glyph_font, TextStartingAtOrBeyondTheEdge) {
    b.DrawText(font, "A", 12, 0, &white, &black); // attempted, nothing visible
    b.DrawText(font, "A", 13, 0, &white, &black); // returns at once
    b.DrawText(font, "A", -1, 0, &white, &black); // clipped on the left
    EXPECT_EQ(vesk_rgb(254, 254, 254), b.rgb_at(0, 1));
    EXPECT_EQ(black, b.rgb_at(0, 2));
    EXPECT_EQ(grey, b.rgb_at(11, 1));
}

TEST_F(glyph_font, GlyphSizesOnlyForPrintableCodes) {
    int w = -1, h = -1;
    font.GetGlyphSize(31, &w, &h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    font.GetGlyphSize(127, &w, nullptr);
    EXPECT_EQ(0, w);
    font.GetGlyphSize('A', &w, &h);
    EXPECT_EQ(2, w);
    EXPECT_EQ(3, h);
}

} // namespace
