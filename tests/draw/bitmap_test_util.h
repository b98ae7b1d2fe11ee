// Helpers for the rasteriser tests: which pixels of a surface differ from a
// background colour.
#pragma once

#include "draw/vesk_bitmap.h"

#include <set>
#include <utility>

using pixel_set = std::set<std::pair<int, int>>;

inline pixel_set pixels_not(const vesk_bitmap &b, vesk_rgb background) {
    pixel_set out;
    for (int y = 0; y < b.height(); y++)
        for (int x = 0; x < b.width(); x++)
            if (b.rgb_at(x, y) != background)
                out.insert({x, y});
    return out;
}
