// Background patterns.
#include "panels/background_pattern.h"

namespace {

// Paints a background bitmap in one of several patterns using the theme's colours. Every pattern
// reseeds the generator it is given at fixed values per row or band, so a bitmap of a given size
// always gets the same picture, whatever the generator was used for before. The solid pattern
// fills with theme.c; every other type, including unknown ones, starts from black.
const vesk_rgb black(0, 0, 0);

// Points lie 5 pixels apart. From each point, the low two bits choose which way a 5-pixel line
// runs.
void maze(vesk_bitmap &b, const background_theme &theme, Random &random, bool two_colours) {
    const int W = b.width(), H = b.height();
    for (int y = 0; y < H; y += 5) {
        random.reseed(uint32_t(y));
        for (int x = 0; x < W; x += 5) {
            uint32_t v = random.raw();
            const vesk_rgb *colour = &theme.b;
            // In the two-colour maze, theme.a replaces theme.b when bits 2 to 4 are all zero.
            if (two_colours && !(v & 0x1c))
                colour = &theme.a;
            switch (v & 3) {
            case 0:
                b.DrawLine(x, y, x + 5, y, colour);
                break;
            case 1:
                b.DrawLine(x, y, x, y + 5, colour);
                break;
            case 2:
                b.DrawLine(x, y, x - 5, y, colour);
                break;
            default:
                b.DrawLine(x, y, x, y - 5, colour);
                break;
            }
        }
    }
}

void bubbles(vesk_bitmap &b, const background_theme &theme, Random &random) {
    const int W = b.width(), H = b.height();
    const vesk_rgb *colours[4] = {&theme.c, &theme.c, &theme.b, &theme.a};
    for (int layer = 0; layer < 4; layer++) {
        // Each layer has its own seed base and band step, so the four layers differ while each
        // band stays repeatable.
        const uint32_t base = 1097233u + 137u * uint32_t(layer);
        const uint32_t step = 128144u + 16u * uint32_t(layer);
        uint32_t band = 0;
        for (int y0 = 0; y0 < H; y0 += 16, band++) {
            random.reseed(base + band * step);
            // Starting at -16 lets circles straddle the left edge.
            for (int x0 = -16; x0 < W; x0 += 16) {
                uint32_t r1 = random.raw(), r2 = random.raw(), r3 = random.raw();
                int cx = x0 + int(r1 & 15), cy = y0 + int(r2 & 15);
                int t = int((r3 >> 2) & 3) + 2;
                b.DrawFilledCircle(cx, cy, float(t), colours[layer]);
                // Painting black one pixel smaller leaves a one-pixel ring of radius 2 to 5. Later
                // layers are drawn over earlier ones.
                b.DrawFilledCircle(cx, cy, float(t - 1), &black);
            }
        }
    }
}

void diagonals(vesk_bitmap &b, const background_theme &theme, Random &random) {
    const int W = b.width(), H = b.height();
    for (int y = 0; y < H; y += 5) {
        random.reseed(uint32_t(y));
        for (int x = 0; x < W; x += 5) {
            uint32_t v = random.raw();
            // Bit 1 picks the colour and bit 0 picks which diagonal is drawn.
            const vesk_rgb *colour = (v & 2) ? &theme.b : &theme.a;
            if (v & 1)
                b.DrawLine(x, y, x + 5, y + 5, colour);
            else
                b.DrawLine(x + 5, y, x, y + 5, colour);
        }
    }
}

} // namespace

Random &background_pattern_random() {
    // A single generator is shared by every caller and created on first use.
    static Random generator;
    return generator;
}

void draw_background_pattern(vesk_bitmap &b, int type, const background_theme &theme, Random &random) {
    switch (type) {
    case pattern_solid:
        b.Clear(&theme.c);
        return;
    case pattern_maze:
    case pattern_two_colour_maze:
        b.Clear(&black);
        maze(b, theme, random, type == pattern_two_colour_maze);
        return;
    case pattern_bubbles:
        b.Clear(&black);
        bubbles(b, theme, random);
        return;
    case pattern_diagonals:
        b.Clear(&black);
        diagonals(b, theme, random);
        return;
    default:
        b.Clear(&black);
        return;
    }
}

void draw_current_background(vesk_bitmap &bitmap) {
    draw_background_pattern(bitmap, current_background_pattern(), current_background_theme(),
                            background_pattern_random());
}
