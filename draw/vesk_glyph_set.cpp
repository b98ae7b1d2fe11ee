// Glyph table of a font and the synthetic glyphs used without a display.
#include "draw/vesk_glyph_set.h"

#include <atomic>

void vesk_glyph_set::changed() {
    // One counter is shared by every glyph set and is atomic, so each change anywhere gets a fresh
    // number starting at 1.
    static std::atomic<uint64_t> last{0};
    serial = ++last;
}

void vesk_glyph_set::set_glyph(int code, std::unique_ptr<vesk_bitmap> bitmap) {
    // The code is masked into the 128 slots; for example, 200 maps to slot 72.
    slots[code & 127] = std::move(bitmap);
    changed();
}

void vesk_glyph_set::clear_glyphs() {
    for (auto &slot : slots)
        slot.reset();
    changed();
}

void vesk_glyph_set::GetGlyphSize(int code, int *width, int *height) const {
    int gw = 0, gh = 0;
    // The range is checked before indexing, so codes outside 32..126 report 0 x 0.
    if (code >= 32 && code <= 126 && slots[code]) {
        gw = slots[code]->width();
        gh = slots[code]->height();
    }
    if (width)
        *width = gw;
    if (height)
        *height = gh;
}

void vesk_glyph_set::GetTextExtent(const char *text, int *width, int *height) const {
    vesk_bitmap::GetTextExtent(*this, text, width, height);
}

void vesk_glyph_set::make_synthetic(int cell_width, int cell_height) {
    const vesk_rgb black(0, 0, 0);
    for (int code = 32; code <= 126; code++) {
        auto bitmap = std::make_unique<vesk_bitmap>(cell_width, cell_height);
        bitmap->Clear(&black);
        if (code != ' ') {
            // A one-pixel margin, then a pattern that differs per character.
            for (int y = 1; y < cell_height - 1; y++)
                for (int x = 0; x < cell_width - 1; x++) {
                    // The pattern gives v in 0..4: 0 is white, 1 is grey and 2..4 stay black. For
                    // 'A' (65) at x 0, y 1: 484 mod 5 is 4, which is black.
                    int v = (code * 7 + x * 13 + y * 29) % 5;
                    uint8_t t = v == 0 ? 255 : v == 1 ? 128 : 0;
                    bitmap->SetPixel(x, y, t, t, t);
                }
        }
        // Slots are filled directly, and changed() runs once after the loop.
        slots[code] = std::move(bitmap);
    }
    changed();
}
