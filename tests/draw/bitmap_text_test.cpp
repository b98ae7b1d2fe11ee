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

// The same text drawn glyph by glyph, each blended pixel by pixel: what a
// string drawn from kept glyphs must equal.
void draw_each_glyph(vesk_bitmap &b, const vesk_glyph_set &font, const char *text, int x, int y, const vesk_rgb &fg,
                     const vesk_rgb &bg) {
    for (; *text; text++) {
        const vesk_bitmap *g = font.glyph((unsigned char)*text);
        if (!g)
            continue;
        b.DrawTextGlyph(*g, x, y, &fg, &bg);
        x += g->width();
    }
}

bool same_pixels(const vesk_bitmap &a, const vesk_bitmap &b) {
    for (int y = 0; y < a.height(); y++)
        for (int x = 0; x < a.width(); x++)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// A glyph set of 5 x 4 glyphs, each with its own coverage pattern (seeded).
void fill_patterned(vesk_glyph_set &font, int seed) {
    for (int c = 32; c <= 126; c++) {
        auto g = std::make_unique<vesk_bitmap>(5, 4);
        for (int i = 0; i < 20; i++) {
            const uint8_t t = uint8_t((c * 31 + i * 17 + seed * 101) % 256);
            g->SetPixel(i % 5, i / 5, t, t, t);
        }
        font.set_glyph(c, std::move(g));
    }
}

// Strings drawn again and again in changing colours, fonts and places, on
// a surface that keeps blended glyphs, match the same strings blended pixel
// by pixel on a surface drawn the same way.
TEST(kept_glyphs, StringsMatchGlyphByGlyphBlending) {
    const vesk_rgb colours[] = {white,
                                black,
                                blue,
                                grey,
                                vesk_rgb(200, 10, 10),
                                vesk_rgb(10, 200, 10),
                                vesk_rgb(1, 2, 3),
                                vesk_rgb(250, 240, 230),
                                vesk_rgb(9, 99, 199),
                                vesk_rgb(77, 0, 77)};
    struct step {
        int font, fg, bg, x, y;
        const char *text;
        bool replace_glyph; // 'q' of the font gets a new shape first
    };
    const step steps[] = {
        {0, 0, 2, 0, 0, "quick", false},       {0, 0, 2, 5, 4, "quick", false}, // kept glyphs reused
        {1, 0, 2, 0, 8, "quick", false},                                        // another font, same colours
        {0, 0, 2, 0, 12, "quick", true},                                        // a glyph changed
        {0, 1, 3, -3, 16, "brown fox", false},                                  // clipped on the left
        {0, 4, 1, 60, 20, "jumps", false},                                      // clipped on the right
        {0, 5, 1, 0, 30, "over", false},                                        // clipped at the bottom
        {0, 6, 7, 0, 0, "the", false},         {0, 8, 9, 0, 4, "lazy", false},
        {0, 9, 8, 0, 8, "dog", false},         {0, 7, 6, 0, 12, "again", false},
        {0, 2, 0, 0, 16, "more", false},       {0, 3, 4, 0, 20, "pairs", false}, // more pairs than kept
        {0, 0, 2, 0, 24, "quick", false},      {1, 0, 2, 10, 0, "quick", true},
        {1, 0, 2, 10, 4, "quick", false},      {0, 1, 3, 2, 8, "~ !", false},
    };
    vesk_glyph_set fonts[2], reference_fonts[2];
    for (int f = 0; f < 2; f++) {
        fill_patterned(fonts[f], f);
        fill_patterned(reference_fonts[f], f);
    }
    vesk_bitmap kept(64, 32), reference(64, 32);
    kept.Clear(&grey);
    reference.Clear(&grey);
    int replaced = 0;
    for (const step &s : steps) {
        if (s.replace_glyph) {
            for (vesk_glyph_set *set : {&fonts[s.font], &reference_fonts[s.font]}) {
                auto g = std::make_unique<vesk_bitmap>(5, 4);
                g->Clear(&black);
                g->SetPixel(replaced % 5, 1, 255, 255, 255);
                set->set_glyph('q', std::move(g));
            }
            replaced++;
        }
        kept.DrawText(fonts[s.font], s.text, s.x, s.y, &colours[s.fg], &colours[s.bg]);
        draw_each_glyph(reference, reference_fonts[s.font], s.text, s.x, s.y, colours[s.fg], colours[s.bg]);
        ASSERT_TRUE(same_pixels(kept, reference)) << s.text << " at " << s.x << "," << s.y;
    }
}

// A glyph set made where an old one was (a font change) draws its own glyphs.
TEST(kept_glyphs, NewGlyphSetInPlaceOfAnOld) {
    vesk_bitmap kept(40, 8), reference(40, 8);
    kept.Clear(&black);
    reference.Clear(&black);
    for (int seed = 0; seed < 3; seed++) {
        auto font = std::make_unique<vesk_glyph_set>();
        fill_patterned(*font, seed);
        kept.DrawText(*font, "abc", 0, 0, &white, &blue);
        draw_each_glyph(reference, *font, "abc", 0, 0, white, blue);
        ASSERT_TRUE(same_pixels(kept, reference)) << "set " << seed;
    }
}

// On a surface whose alpha was changed, glyphs keep each pixel's alpha.
TEST_F(glyph_font, StringsKeepAlphaOnASurfaceNotOpaque) {
    b.data()[1 * 12 + 1] = 0x12345678u;
    b.DrawText(font, "A", 0, 0, &white, &blue);
    EXPECT_EQ(0x12000000u, b.pixel(1, 1) & 0xff000000u);
    EXPECT_EQ(vesk_rgb(63, 63, (64 * 255 + 191 * 200) / 256), b.rgb_at(1, 0));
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
