// Shared by the panel tests: synthetic glyphs, the comparison of a picture
// with a stored PPM image, and pictures as rows of letters.
#pragma once

#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Glyphs of 6 x 10 pixels for every printable character.
inline const vesk_glyph_set &synthetic_font() {
    static vesk_glyph_set font;
    static bool made = false;
    if (!made) {
        font.make_synthetic(6, 10);
        made = true;
    }
    return font;
}

inline std::string to_ppm(const vesk_bitmap &b) {
    std::ostringstream out;
    out << "P6\n" << b.width() << " " << b.height() << "\n255\n";
    for (int y = 0; y < b.height(); y++)
        for (int x = 0; x < b.width(); x++) {
            vesk_rgb c = b.rgb_at(x, y);
            out << char(c.r) << char(c.g) << char(c.b);
        }
    return out.str();
}

// Compares with tests/panels/golden/<name>.ppm; a difference writes the
// actual picture to build/tests/<name>_actual.ppm.
inline void expect_golden(const vesk_bitmap &b, const std::string &name) {
    const std::string path = std::string(PALVENT_SOURCE_DIR) + "/tests/panels/golden/" + name + ".ppm";
    std::ifstream in(path, std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    const std::string actual = to_ppm(b);
    if (stored.str() != actual) {
        std::ofstream(std::string(PALVENT_BINARY_DIR) + "/tests/" + name + "_actual.ppm", std::ios::binary) << actual;
        ADD_FAILURE() << name << " differs from " << path << "; actual written to build/tests/" << name
                      << "_actual.ppm";
    }
}

// A picture as rows of letters: each pixel is named by the first matching
// colour of the key, '?' for none.
inline std::vector<std::string> picture(const vesk_bitmap &b, const std::vector<std::pair<char, vesk_rgb>> &key) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.height(); y++) {
        std::string row;
        for (int x = 0; x < b.width(); x++) {
            char c = '?';
            for (const auto &k : key)
                if (b.rgb_at(x, y) == k.second) {
                    c = k.first;
                    break;
                }
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}
