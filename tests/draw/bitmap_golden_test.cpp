// A small scene using every drawing operation, compared with a stored PPM
// image. Synthetic glyphs keep it independent of installed fonts.
#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// Writes a binary PPM: a "P6" header with width, height and maximum 255, then three bytes per
// pixel, row by row. The result can then be compared byte for byte with the stored file.
std::string to_ppm(const vesk_bitmap &b) {
    std::ostringstream out;
    out << "P6\n" << b.width() << " " << b.height() << "\n255\n";
    for (int y = 0; y < b.height(); y++)
        for (int x = 0; x < b.width(); x++) {
            vesk_rgb c = b.rgb_at(x, y);
            out << char(c.r) << char(c.g) << char(c.b);
        }
    return out.str();
}

void draw_scene(vesk_bitmap &b) {
    // The scene uses each drawing call at least once, so a change in any of them alters the image.
    const vesk_rgb bg(10, 20, 30), a(250, 200, 0), c(0, 120, 255), d(200, 40, 90);
    b.Clear(&bg);
    b.DrawXGradientRectangle(2, 2, 45, 9, &c, &d);
    b.DrawYGradientRectangle(50, 2, 62, 30, &a, &bg);
    b.DrawFilledCircle(12, 24, 6.5f, &a);
    const int tri[] = {0, 0, 14, 3, 6, 12};
    b.DrawPolygon(3, tri, 24, 14, &d, &c);
    b.DrawGradientLine(0, 39, 63, 33, &a, &c);
    b.DrawLine(40, 12, 47, 30, &a);
    // All four flag bits with null colours.
    b.DrawBorder(1 | 2 | 4 | 8, nullptr, nullptr);
    vesk_glyph_set font;
    font.make_synthetic(5, 8);
    b.DrawText(font, "Hi~", 4, 31, &a, &bg);
    b.DrawTextTransparent(font, "ok", 44, 31, &c);
}

TEST(golden, SceneMatchesStoredImage) {
    vesk_bitmap b(64, 40);
    draw_scene(b);
    const std::string path = std::string(PALVENT_SOURCE_DIR) + "/tests/draw/golden/scene.ppm";
    // A missing stored file reads as empty, so the comparison fails and the actual image is still
    // written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    const std::string actual = to_ppm(b);
    // On a mismatch the produced image is saved under the build directory, where it can be viewed
    // next to the stored one.
    if (stored.str() != actual) {
        std::ofstream(std::string(PALVENT_BINARY_DIR) + "/tests/scene_actual.ppm", std::ios::binary) << actual;
        ADD_FAILURE() << "scene differs from " << path << "; actual written to build/tests/scene_actual.ppm";
    }
}

} // namespace
