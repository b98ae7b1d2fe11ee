// A 32-bit software drawing surface with its own pixel buffer. Pixels are
// words 0xAARRGGBB, so in memory each is blue, green, red, alpha: the layout
// the screen blit takes as it is, without conversion.
#pragma once

#include "draw/vesk_rgb.h"

#include <cstdint>
#include <memory>

class vesk_glyph_set;

class vesk_bitmap {
  public:
    vesk_bitmap();
    vesk_bitmap(int width, int height);
    // A copy of decoded image pixels (0xAARRGGBB words, rows top-down).
    vesk_bitmap(int width, int height, const uint32_t *argb);
    // A surface over pixels it does not own (rows of width words, no gap),
    // such as a buffer the display server reads from; they must outlive it.
    // Its content is made opaque black.
    struct borrowed_pixels {
        uint32_t *words;
    };
    vesk_bitmap(int width, int height, borrowed_pixels borrowed);
    ~vesk_bitmap();
    vesk_bitmap(const vesk_bitmap &) = delete;
    vesk_bitmap &operator=(const vesk_bitmap &) = delete;

    int width() const { return w; }
    int height() const { return h; }
    bool has_pixels() const { return pixels != nullptr; }
    // Writable pixels: the caller may change alpha, so the surface no longer
    // counts as opaque.
    uint32_t *data() {
        opaque = false;
        return pixels.get();
    }
    const uint32_t *data() const { return pixels.get(); }
    int stride_bytes() const { return w * 4; }
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * w + x]; }
    vesk_rgb rgb_at(int x, int y) const { return vesk_rgb::from_packed(pixel(x, y)); }

    void Clear(const vesk_rgb *colour);
    void ClearAlpha();
    void GetSize(int *width, int *height) const;
    void SetPixel(int x, int y, const vesk_rgb *colour);
    void SetPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue);
    void DrawLine(int x1, int y1, int x2, int y2, const vesk_rgb *colour);
    void DrawGradientLine(int x1, int y1, int x2, int y2, const vesk_rgb *start, const vesk_rgb *end);
    void DrawFilledRectangle(int x1, int y1, int x2, int y2, const vesk_rgb *colour);
    void DrawFilledCircle(int cx, int cy, float radius, const vesk_rgb *colour);
    void DrawXGradientRectangle(int x1, int y1, int x2, int y2, const vesk_rgb *left, const vesk_rgb *right);
    void DrawYGradientRectangle(int x1, int y1, int x2, int y2, const vesk_rgb *top, const vesk_rgb *bottom);
    void DrawPolygon(int count, const int *points, int offset_x, int offset_y, const vesk_rgb *outline,
                     const vesk_rgb *fill);
    void DrawBorder(int edges, const vesk_rgb *light, const vesk_rgb *dark);
    void DrawRoundedFrame(const vesk_rgb *colour);
    void DrawBitmapIgnoreAlpha(const vesk_bitmap &source, int x, int y);
    void DrawBitmapUseAlpha(const vesk_bitmap &source, int x, int y);
    void DrawTextGlyph(const vesk_bitmap &glyph, int x, int y, const vesk_rgb *fg, const vesk_rgb *bg);
    void DrawTextGlyphTransparent(const vesk_bitmap &glyph, int x, int y, const vesk_rgb *fg);
    void DrawText(const vesk_glyph_set &font, const char *text, int x, int y, const vesk_rgb *fg, const vesk_rgb *bg);
    void DrawTextTransparent(const vesk_glyph_set &font, const char *text, int x, int y, const vesk_rgb *fg);
    // The same for a text of a given length (no terminator needed); returns
    // the x after the last glyph.
    int DrawTextN(const vesk_glyph_set &font, const char *text, int length, int x, int y, const vesk_rgb *fg,
                  const vesk_rgb *bg);
    static void GetTextExtent(const vesk_glyph_set &font, const char *text, int *width, int *height);

    // Fills rows top..bottom (inclusive, clipped) from column 0 to right
    // (exclusive, clipped) with alpha 255: the text control's line clearing.
    void fill_rows(int left, int top, int right, int bottom, uint32_t rgb);

  private:
    struct span {
        int dst_x, dst_y, src_x, src_y, w, h;
    };
    bool clip_copy(const vesk_bitmap &source, int x, int y, span &out) const;
    bool order_and_clip(int &x1, int &y1, int &x2, int &y2) const;
    bool pixels_ok(const char *operation) const;
    void put_rgb(int x, int y, uint32_t rgb) {
        pixels[size_t(y) * w + x] = (pixels[size_t(y) * w + x] & 0xff000000u) | rgb;
    }
    const uint32_t *blend_table(uint32_t fg, uint32_t bg);
    int blend_slot(uint32_t fg, uint32_t bg);
    const uint32_t *blended_glyph(int slot, int code, const vesk_bitmap &glyph, uint64_t generation);

    int w = 0, h = 0;
    std::unique_ptr<uint32_t[]> pixels;
    bool borrowed = false; // pixels belong to someone else: never freed here
    // Every pixel's alpha is known to be 255: colour-only writes may then
    // store whole words instead of merging with the old alpha.
    bool opaque = true;
    // The 256-entry blend tables of the last few colour pairs drawn (game
    // text keeps switching between a handful), made on the first text drawn.
    struct blend_cache {
        enum { slot_count = 8 };
        // Keys are packed colours, which never have the top byte set.
        uint32_t fg[slot_count], bg[slot_count];
        uint32_t tables[slot_count][256]; // alpha 255
        // Each glyph of a glyph set already blended in a slot's colours,
        // words ready to copy: made when a glyph is first drawn whole, kept
        // while the slot's colours and the set's generation stay.
        enum { glyph_codes = 128 };
        struct glyph_cell {
            uint64_t generation = 0; // the glyph set's; 0: none
            std::unique_ptr<uint32_t[]> words;
            int capacity = 0;
        };
        glyph_cell cells[slot_count][glyph_codes];
        int last = 0, next = 0;
        blend_cache();
    };
    std::unique_ptr<blend_cache> blends;
};
