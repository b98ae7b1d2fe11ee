// vesk_bitmap: construction, whole-surface operations, fills and gradients.
#include "draw/vesk_bitmap.h"

#include "core/log.h"

#include <algorithm>
#include <cmath>
#include <new>

// The default surface is 16 x 16, opaque black.
vesk_bitmap::vesk_bitmap() : vesk_bitmap(16, 16) {}

// A non-positive size or a failed allocation leaves w and h at 0 and pixels null. Every drawing
// call then returns without writing, and pixels_ok reports this at log level 2 or above.
vesk_bitmap::vesk_bitmap(int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    pixels.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
    if (!pixels)
        return;
    w = width;
    h = height;
    // New surfaces are opaque black.
    std::fill(pixels.get(), pixels.get() + size_t(w) * h, 0xff000000u);
}

// Delegation first makes the black surface and then copies w * h words over it. opaque turns false
// because the alpha bytes of the source are unknown.
vesk_bitmap::vesk_bitmap(int width, int height, const uint32_t *argb) : vesk_bitmap(width, height) {
    if (pixels && argb) {
        std::copy(argb, argb + size_t(w) * h, pixels.get());
        opaque = false;
    }
}

// The unique_ptr only holds the borrowed pointer; the destructor releases it instead of deleting
// it. Filling the words with 0xff000000 makes the opaque flag true from the start.
vesk_bitmap::vesk_bitmap(int width, int height, borrowed_pixels from) {
    if (width <= 0 || height <= 0 || !from.words)
        return;
    pixels.reset(from.words);
    borrowed = true;
    w = width;
    h = height;
    std::fill(pixels.get(), pixels.get() + size_t(w) * h, 0xff000000u);
}

// release() gives up the pointer without delete[], so borrowed words go back to their owner
// untouched.
vesk_bitmap::~vesk_bitmap() {
    if (borrowed)
        (void)pixels.release();
}

bool vesk_bitmap::pixels_ok(const char *operation) const {
    if (pixels)
        return true;
    if (log_level >= 2)
        log_printf("Error in vesk_bitmap::%s(), pixel data failed?\n", operation);
    return false;
}

// Clear writes alpha 255 into every word, which is why opaque can be set true again even after
// data() cleared it.
void vesk_bitmap::Clear(const vesk_rgb *colour) {
    if (!pixels_ok("Clear") || !colour)
        return;
    std::fill(pixels.get(), pixels.get() + size_t(w) * h, 0xff000000u | colour->packed());
    opaque = true;
}

// Only the alpha byte is forced to 255; each pixel keeps its colour.
void vesk_bitmap::ClearAlpha() {
    if (!pixels_ok("ClearAlpha"))
        return;
    uint32_t *p = pixels.get();
    for (size_t i = 0, n = size_t(w) * h; i < n; i++)
        p[i] |= 0xff000000u;
    opaque = true;
}

void vesk_bitmap::GetSize(int *width, int *height) const {
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// put_rgb keeps the pixel's old alpha. Coordinates outside the surface are ignored.
void vesk_bitmap::SetPixel(int x, int y, const vesk_rgb *colour) {
    if (colour && pixels && x >= 0 && y >= 0 && x < w && y < h)
        put_rgb(x, y, colour->packed());
}

void vesk_bitmap::SetPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue) {
    if (pixels && x >= 0 && y >= 0 && x < w && y < h)
        put_rgb(x, y, (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue);
}

// Orders the corners and clips them to the surface; false when nothing of the
// rectangle is inside.
bool vesk_bitmap::order_and_clip(int &x1, int &y1, int &x2, int &y2) const {
    // Example on an 8 x 8 surface: corners (10, 5) and (-3, 20) give left -3, right 10, top 5 and
    // bottom 20, which are clipped to (0, 5) and (7, 7).
    int left = std::min(x1, x2), right = std::max(x1, x2);
    int top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (right < 0 || bottom < 0 || left >= w || top >= h)
        return false;
    x1 = std::max(left, 0);
    y1 = std::max(top, 0);
    x2 = std::min(right, w - 1);
    y2 = std::min(bottom, h - 1);
    return true;
}

// right is exclusive, so it is clipped to w, while bottom is inclusive and is clipped to h - 1. An
// empty column range returns early; a top below bottom runs no rows.
void vesk_bitmap::fill_rows(int left, int top, int right, int bottom, uint32_t rgb) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h - 1);
    if (!pixels || left >= right)
        return;
    const uint32_t value = 0xff000000u | rgb;
    for (int y = top; y <= bottom; y++) {
        uint32_t *row = pixels.get() + size_t(y) * w;
        std::fill(row + left, row + right, value);
    }
}

void vesk_bitmap::DrawFilledRectangle(int x1, int y1, int x2, int y2, const vesk_rgb *colour) {
    if (!pixels_ok("DrawFilledRectangle") || !colour)
        return;
    if (!order_and_clip(x1, y1, x2, y2))
        return;
    // x2 + 1 turns the inclusive corner into the exclusive right edge that fill_rows expects.
    fill_rows(x1, y1, x2 + 1, y2, colour->packed());
}

void vesk_bitmap::DrawFilledCircle(int cx, int cy, float radius, const vesk_rgb *colour) {
    if (!pixels_ok("DrawFilledCircle") || !colour)
        return;
    // Negative radii and NaN become 0, which still draws the centre pixel. Radii above 44000 draw
    // nothing.
    float r = radius > 0 ? radius : 0; // also turns a NaN into 0
    if (r > 44000)
        return;
    const int64_t reach = int64_t(std::floor(r)) + 1;
    // Each row within reach gets a span of half-width floor(sqrt(limit - dy * dy)). Example r = 2:
    // reach 3 and limit 5, so dy 0 and 1 give half 2, dy 2 gives half 1, and dy 3 gives t = -4 and
    // is skipped.
    const int64_t limit = int64_t(std::floor((r + 0.5f) * r));
    // A circle wholly outside the surface returns before any row is examined.
    if (cy - reach >= h || cy + reach < 0 || cx - reach >= w || cx + reach < 0)
        return;
    const uint32_t value = colour->packed();
    const int64_t y_end = std::min<int64_t>(cy + reach, h - 1);
    for (int64_t y = std::max<int64_t>(cy - reach, 0); y <= y_end; y++) {
        int64_t t = limit - (y - cy) * (y - cy);
        if (t < 0)
            continue;
        int64_t half = int64_t(float(std::sqrt(double(t))));
        int64_t left = cx - half, right = cx + half;
        if (right < 0 || left >= w)
            continue;
        fill_rows(int(std::max<int64_t>(left, 0)), int(y), int(std::min<int64_t>(right, w - 1)) + 1, int(y), value);
    }
}

namespace {

// Fixed-point colour walk with 8 fraction bits, as the gradients use.
struct colour_walk {
    // Channels are stepped in fixed point with 8 fraction bits. Each step adds (to - from) * 256 /
    // divisor, and packed() keeps only the integer part of each channel.
    int32_t r, g, b, dr, dg, db;
    colour_walk(const vesk_rgb &from, const vesk_rgb &to, int64_t divisor)
        : r(from.r * 256), g(from.g * 256), b(from.b * 256), dr(int32_t((to.r - from.r) * 256LL / divisor)),
          dg(int32_t((to.g - from.g) * 256LL / divisor)), db(int32_t((to.b - from.b) * 256LL / divisor)) {}
    void advance() {
        r += dr;
        g += dg;
        b += db;
    }
    uint32_t packed() const {
        return (uint32_t((r >> 8) & 255) << 16) | (uint32_t((g >> 8) & 255) << 8) | uint32_t((b >> 8) & 255);
    }
};

} // namespace

void vesk_bitmap::DrawXGradientRectangle(int x1, int y1, int x2, int y2, const vesk_rgb *left,
                                         const vesk_rgb *right) {
    if (!pixels_ok("DrawXGradientRectangle") || !left || !right)
        return;
    // d is taken from the unclipped corners, and the walk advances before each column, so the
    // first column is already one step from the left colour. Example: red from 0 to 255 over x
    // 0..2 gives d 4 and a step of 16320, so the columns get 63, 127 and 191. The walk begins at
    // the first column left after clipping.
    const int64_t d = int64_t(std::max(x1, x2)) - std::min(x1, x2) + 2;
    if (!order_and_clip(x1, y1, x2, y2))
        return;
    colour_walk walk(*left, *right, d);
    for (int x = x1; x <= x2; x++) {
        walk.advance();
        const uint32_t rgb = walk.packed();
        for (int y = y1; y <= y2; y++)
            put_rgb(x, y, rgb);
    }
}

void vesk_bitmap::DrawYGradientRectangle(int x1, int y1, int x2, int y2, const vesk_rgb *top,
                                         const vesk_rgb *bottom) {
    if (!pixels_ok("DrawYGradientRectangle") || !top || !bottom)
        return;
    // This is the same walk as the X gradient, stepped per row: d is the unclipped height plus 2,
    // and the colour advances before each row.
    const int64_t d = int64_t(std::max(y1, y2)) - std::min(y1, y2) + 2;
    if (!order_and_clip(x1, y1, x2, y2))
        return;
    colour_walk walk(*top, *bottom, d);
    for (int y = y1; y <= y2; y++) {
        walk.advance();
        const uint32_t rgb = walk.packed();
        for (int x = x1; x <= x2; x++)
            put_rgb(x, y, rgb);
    }
}

// Bresenham steps along the major axis every time and along the minor axis when err reaches 0.
// Each pixel takes the colour before the walk advances, so the first pixel is exactly start.
// Example (0, 0) to (4, 2): the pixels are (0,0), (1,1), (2,1), (3,2) and (4,2). Equal dx and dy
// take the y-major branch and give a pure diagonal.
void vesk_bitmap::DrawGradientLine(int x1, int y1, int x2, int y2, const vesk_rgb *start, const vesk_rgb *end) {
    if (!start || !end)
        return;
    const int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
    const bool x_major = dx > dy;
    const int64_t n = x_major ? dx : dy, minor = x_major ? dy : dx;
    const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    colour_walk walk(*start, *end, n + 1);
    int64_t x = x1, y = y1, err = -(n / 2);
    for (int64_t i = 0; i <= n; i++) {
        // There is no pixels_ok call here; each point is checked against the surface on its own,
        // so a line that is partly off the surface is clipped point by point.
        if (pixels && x >= 0 && y >= 0 && x < w && y < h)
            put_rgb(int(x), int(y), walk.packed());
        walk.advance();
        err += minor;
        if (x_major) {
            x += sx;
            if (err >= 0) {
                y += sy;
                err -= n;
            }
        } else {
            y += sy;
            if (err >= 0) {
                x += sx;
                err -= n;
            }
        }
    }
}
