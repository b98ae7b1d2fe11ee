// The pre-rendered glyphs of one font: a slot per 7-bit code, each empty or
// holding the character in white on black, so a pixel's green byte is its
// ink coverage. Text is drawn from these, never through the toolkit.
#pragma once

#include "draw/vesk_bitmap.h"

#include <memory>

class vesk_glyph_set {
  public:
    static const int slot_count = 128;

    vesk_glyph_set() { changed(); }
    virtual ~vesk_glyph_set() = default;
    vesk_glyph_set(const vesk_glyph_set &) = delete;
    vesk_glyph_set &operator=(const vesk_glyph_set &) = delete;

    const vesk_bitmap *glyph(int code) const { return slots[code & 127].get(); }
    void set_glyph(int code, std::unique_ptr<vesk_bitmap> bitmap);
    void clear_glyphs();

    // Codes 32..126 only; 0 x 0 otherwise. Either output may be null.
    void GetGlyphSize(int code, int *width, int *height) const;
    void GetTextExtent(const char *text, int *width, int *height) const;

    // Deterministic stand-in glyphs of one cell size, so tests and headless
    // benchmarks do not depend on the fonts installed.
    void make_synthetic(int cell_width, int cell_height);

    // Integer option kept with the font (the text font's compact flag).
    int option_value = 0;

    // Changes whenever a glyph does; unique among all glyph sets ever made,
    // so surfaces may keep glyphs drawn in given colours under this number.
    uint64_t generation() const { return serial; }

  private:
    void changed();

    std::unique_ptr<vesk_bitmap> slots[slot_count];
    uint64_t serial = 0;
};
