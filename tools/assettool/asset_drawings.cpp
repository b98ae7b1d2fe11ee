// Built-in pictures. Each is drawn twice with the same shapes: in colour on
// black, and in white on black; the white copy becomes the alpha channel.
#include "asset_drawings.h"

#include <cstring>
#include <functional>

namespace {

// Gives the colour to draw with: as asked, or white for the alpha copy.
// Pointers stay valid for the next few calls (one drawing call's colours).
class paint_colour {
  public:
    // Each call fills the next of four slots, so a returned pointer stays valid until four more
    // calls; each drawing call here asks for at most two. In mask mode any non-black colour
    // becomes white, while black stays black.
    explicit paint_colour(bool mask) : mask(mask) {}
    const vesk_rgb *operator()(const vesk_rgb &v) const {
        vesk_rgb &slot = ring[next++ % 4];
        slot = mask && v != vesk_rgb(0, 0, 0) ? vesk_rgb(255, 255, 255) : v;
        return &slot;
    }

  private:
    bool mask;
    mutable vesk_rgb ring[4];
    mutable unsigned next = 0;
};

void draw_padlock(vesk_bitmap &b, const paint_colour &c) {
    const vesk_rgb dark(90, 90, 90), body(150, 150, 150), light(200, 200, 200);
    b.DrawFilledCircle(10, 7, 6.0f, c(dark));
    // Black is drawn in both copies, so the hole gets alpha 0 and is clear in the result.
    b.DrawFilledCircle(10, 7, 3.5f, c(vesk_rgb(0, 0, 0))); // the shackle's hole
    b.DrawFilledRectangle(3, 9, 17, 19, c(body));
    b.DrawFilledRectangle(4, 10, 16, 11, c(light));
    b.DrawFilledRectangle(9, 13, 11, 17, c(dark)); // keyhole
}

void draw_no_fighting(vesk_bitmap &b, const paint_colour &c) {
    const vesk_rgb steel(190, 190, 210), hilt(140, 100, 40), red(220, 20, 20);
    const int blade[] = {3, 12, 12, 3, 13, 4, 4, 13};
    for (int i = 0; i < 2; i++)
        b.DrawPolygon(4, blade, i, 0, c(steel), c(steel));
    b.DrawFilledRectangle(2, 10, 6, 11, c(hilt));
    b.DrawFilledRectangle(5, 9, 6, 14, c(hilt));
    const int stroke_a[] = {1, 1, 2, 1, 16, 15, 15, 15}, stroke_b[] = {15, 1, 16, 1, 2, 15, 1, 15};
    for (int d = -1; d <= 1; d++) {
        b.DrawPolygon(4, stroke_a, d, 0, c(red), c(red));
        b.DrawPolygon(4, stroke_b, d, 0, c(red), c(red));
    }
}

// A Z of single pixels: a top bar and a bottom bar of size + 1 pixels, and a diagonal from top
// right to bottom left. For size 3 at (13, 1), the diagonal is (16,1), (15,2), (14,3), (13,4).
void draw_zed(vesk_bitmap &b, const paint_colour &c, int x, int y, int size) {
    const vesk_rgb blue(150, 190, 255);
    b.DrawFilledRectangle(x, y, x + size, y, c(blue));
    b.DrawFilledRectangle(x, y + size, x + size, y + size, c(blue));
    for (int i = 0; i <= size; i++)
        b.DrawFilledRectangle(x + size - i, y + i, x + size - i, y + i, c(blue));
}

void draw_sleep(vesk_bitmap &b, const paint_colour &c) {
    draw_zed(b, c, 1, 8, 7);
    draw_zed(b, c, 9, 4, 5);
    draw_zed(b, c, 13, 1, 3);
}

void draw_hand(vesk_bitmap &b, const paint_colour &c, const vesk_rgb &colour) {
    // Each channel is three quarters of the colour with integer division, so red (220, 40, 40)
    // gives (165, 30, 30).
    const vesk_rgb shade(colour.r * 3 / 4, colour.g * 3 / 4, colour.b * 3 / 4);
    b.DrawFilledRectangle(4, 8, 12, 15, c(colour)); // palm
    const int tops[4] = {3, 1, 2, 4};
    for (int f = 0; f < 4; f++)
        b.DrawFilledRectangle(4 + f * 2 + (f > 0), tops[f], 5 + f * 2 + (f > 0), 8, c(colour));
    const int thumb[] = {12, 9, 15, 6, 16, 7, 13, 12};
    b.DrawPolygon(4, thumb, 0, 0, c(colour), c(colour));
    b.DrawFilledRectangle(4, 14, 12, 15, c(shade));
}

// A 5 x 7 pixel alphabet (rows of five) for the letters of the game's name.
const char *letter(char ch) {
    // Each letter is 35 characters, five per row over seven rows, with '#' marking a lit cell;
    // other letters give nullptr.
    switch (ch) {
    case 'S':
        return " #####    #     ###     #    ##### ";
    case 'A':
        return " ### #   ##   #######   ##   ##   #";
    case 'B':
        return "#### #   ##   ##### #   ##   ##### ";
    case 'L':
        return "#    #    #    #    #    #    #####";
    case 'E':
        return "######    #    #### #    #    #####";
    case 'R':
        return "#### #   ##   ##### # #  #  # #   #";
    case 'U':
        return "#   ##   ##   ##   ##   ##   # ### ";
    case 'N':
        return "#   ###  ## # ##  ###   ##   ##   #";
    default:
        return nullptr;
    }
}

vesk_rgb mix(const vesk_rgb &a, const vesk_rgb &b, int k, int n) {
    // Moves k/n of the way from a to b in each channel, truncating. Gold to deep at k 3, n 7 gives
    // red 255 + (-95 * 3) / 7 = 215.
    return vesk_rgb(a.r + (b.r - a.r) * k / n, a.g + (b.g - a.g) * k / n, a.b + (b.b - a.b) * k / n);
}

void draw_logo(vesk_bitmap &b, const paint_colour &c) {
    const vesk_rgb gold(255, 225, 110), deep(160, 100, 20), shadow(40, 20, 0);
    int x = 2;
    for (const char *p = "SABLE RUNE"; *p; p++) {
        const char *bits = letter(*p);
        if (!bits) {
            // A character with no glyph, such as the space, only advances half a letter's step.
            x += 9;
            continue;
        }
        // All shadows are drawn in the first pass, so no shadow square covers a neighbouring gold
        // cell.
        for (int pass = 0; pass < 2; pass++)
            for (int i = 0; i < 35; i++) {
                if (bits[i] != '#')
                    continue;
                // Each lit cell is a 3 x 3 block, and letters advance 18 pixels (15 wide plus a
                // gap). The gradient runs from row/7 to (row + 1)/7, so the colour changes
                // smoothly down the whole letter.
                const int row = i / 5, px = x + (i % 5) * 3, py = 11 + row * 3;
                if (pass == 0)
                    b.DrawFilledRectangle(px + 1, py + 1, px + 3, py + 3, c(shadow));
                else
                    b.DrawYGradientRectangle(px, py, px + 2, py + 2, c(mix(gold, deep, row, 7)),
                                             c(mix(gold, deep, row + 1, 7)));
            }
        x += 18;
    }
}

// The same draw function paints the colour copy and the mask copy onto black. Each output pixel
// takes the mask's green byte as alpha in the top byte, and the colour copy's low 24 bits as RGB.
std::unique_ptr<vesk_bitmap> picture(int w, int h,
                                     const std::function<void(vesk_bitmap &, const paint_colour &)> &draw) {
    const vesk_rgb black(0, 0, 0);
    vesk_bitmap colour(w, h), mask(w, h);
    colour.Clear(&black);
    mask.Clear(&black);
    draw(colour, paint_colour(false));
    draw(mask, paint_colour(true));
    auto out = std::make_unique<vesk_bitmap>(w, h);
    uint32_t *d = out->data();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t alpha = mask.pixel(x, y) & 0xff00 ? (mask.pixel(x, y) >> 8) & 255 : 0;
            d[size_t(y) * w + x] = (alpha << 24) | (colour.pixel(x, y) & 0xffffff);
        }
    return out;
}

} // namespace

// The three hands share draw_hand(), differing only in colour.
std::vector<asset_image> draw_builtin_images() {
    std::vector<asset_image> out;
    out.push_back({"padlock", picture(21, 21, draw_padlock)});
    out.push_back({"affect_no_fighting", picture(17, 17, draw_no_fighting)});
    out.push_back({"affect_sleep", picture(17, 17, draw_sleep)});
    out.push_back({"affect_red_hand", picture(17, 17, [](vesk_bitmap &b, const paint_colour &c) {
                       draw_hand(b, c, vesk_rgb(220, 40, 40));
                   })});
    out.push_back({"affect_blue_hand", picture(17, 17, [](vesk_bitmap &b, const paint_colour &c) {
                       draw_hand(b, c, vesk_rgb(150, 190, 255));
                   })});
    out.push_back({"affect_green_hand", picture(17, 17, [](vesk_bitmap &b, const paint_colour &c) {
                       draw_hand(b, c, vesk_rgb(60, 200, 60));
                   })});
    out.push_back({"logo", picture(172, 43, draw_logo)});
    return out;
}
