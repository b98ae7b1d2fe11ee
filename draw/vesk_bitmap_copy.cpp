// vesk_bitmap: bitmap copies, glyphs and glyph strings. Text is drawn from
// pre-rendered coverage maps through a 256-entry blend table per colour pair
// (the last few pairs kept).
#include "draw/vesk_bitmap.h"

#include "core/log.h"
#include "draw/vesk_glyph_set.h"

#include <algorithm>
#include <cstring>
#include <new>

// A negative x moves the start into the source. For example, a 10-wide source at x = -3 on an
// 8-wide surface gives dst_x 0, src_x 3 and width 7; the same source at x = 5 is cut to width 3.
// The int64 arithmetic keeps -x and the sums from overflowing for extreme positions.
bool vesk_bitmap::clip_copy(const vesk_bitmap &source, int x, int y, span &out) const {
    out.dst_x = std::max(x, 0);
    out.dst_y = std::max(y, 0);
    out.src_x = int(std::max<int64_t>(-int64_t(x), 0));
    out.src_y = int(std::max<int64_t>(-int64_t(y), 0));
    int64_t cw = int64_t(source.w) - out.src_x, ch = int64_t(source.h) - out.src_y;
    if (out.dst_x + cw > w)
        cw = int64_t(w) - out.dst_x;
    if (out.dst_y + ch > h)
        ch = int64_t(h) - out.dst_y;
    if (cw <= 0 || ch <= 0)
        return false;
    out.w = int(cw);
    out.h = int(ch);
    return true;
}

namespace {

// The surface is checked before the source, so the report names "dest" when both lack pixels.
bool both_ok(const vesk_bitmap &dest, const vesk_bitmap &source, const char *operation) {
    const char *side = !dest.has_pixels() ? "dest" : !source.has_pixels() ? "src" : nullptr;
    if (!side)
        return true;
    if (log_level >= 2)
        log_printf("Error in vesk_bitmap::%s(), pixel data %s failed?\n", operation, side);
    return false;
}

// Rows of a blended glyph onto the surface. The usual cell widths get copies
// of a known size, which the compiler turns into a few register moves
// instead of a call per row.
template <int width> void copy_rows(const uint32_t *cell, int height, uint32_t *to, size_t stride) {
    // Cell rows are packed, width words each, while the destination pointer moves by the surface
    // stride in words.
    for (int row = 0; row < height; row++, cell += width, to += stride)
        std::memcpy(to, cell, width * sizeof(uint32_t));
}

// Widths 5 to 12 get a copy of fixed size; any other width takes the general loop with the same
// result.
void copy_cell(const uint32_t *cell, int width, int height, uint32_t *to, size_t stride) {
    switch (width) {
    case 5:
        return copy_rows<5>(cell, height, to, stride);
    case 6:
        return copy_rows<6>(cell, height, to, stride);
    case 7:
        return copy_rows<7>(cell, height, to, stride);
    case 8:
        return copy_rows<8>(cell, height, to, stride);
    case 9:
        return copy_rows<9>(cell, height, to, stride);
    case 10:
        return copy_rows<10>(cell, height, to, stride);
    case 11:
        return copy_rows<11>(cell, height, to, stride);
    case 12:
        return copy_rows<12>(cell, height, to, stride);
    default:
        for (int row = 0; row < height; row++, cell += width, to += stride)
            std::memcpy(to, cell, size_t(width) * sizeof(uint32_t));
    }
}

} // namespace

// Whole words are copied, alpha included, so the surface stays opaque only when the source was
// opaque too.
void vesk_bitmap::DrawBitmapIgnoreAlpha(const vesk_bitmap &source, int x, int y) {
    span s;
    if (!both_ok(*this, source, "DrawBitmapIgnoreAlpha") || !clip_copy(source, x, y, s))
        return;
    opaque = opaque && source.opaque;
    for (int row = 0; row < s.h; row++)
        std::memcpy(pixels.get() + size_t(s.dst_y + row) * w + s.dst_x,
                    source.pixels.get() + size_t(s.src_y + row) * source.w + s.src_x, size_t(s.w) * 4);
}

// Each source channel is scaled by its alpha and replaces the destination colour. There is no
// mixing with the old colour, and the destination alpha is kept. Example: alpha 128 with red 200
// gives (200 * 128) >> 8 = 100.
void vesk_bitmap::DrawBitmapUseAlpha(const vesk_bitmap &source, int x, int y) {
    span s;
    if (!both_ok(*this, source, "DrawBitmapUseAlpha") || !clip_copy(source, x, y, s))
        return;
    for (int row = 0; row < s.h; row++) {
        uint32_t *d = pixels.get() + size_t(s.dst_y + row) * w + s.dst_x;
        const uint32_t *p = source.pixels.get() + size_t(s.src_y + row) * source.w + s.src_x;
        for (int i = 0; i < s.w; i++) {
            const uint32_t a = p[i] >> 24;
            const uint32_t r = (((p[i] >> 16) & 255) * a) >> 8, g = (((p[i] >> 8) & 255) * a) >> 8,
                           b = ((p[i] & 255) * a) >> 8;
            d[i] = (d[i] & 0xff000000u) | (r << 16) | (g << 8) | b;
        }
    }
}

// All-ones keys never equal a packed colour, whose top byte is always clear, so empty slots are
// never found by a lookup.
vesk_bitmap::blend_cache::blend_cache() {
    std::fill(fg, fg + slot_count, 0xffffffffu);
    std::fill(bg, bg + slot_count, 0xffffffffu);
}

// The slot of one colour pair's table, with alpha 255: the newest slot is
// tried first, a missing pair replaces the oldest (and its blended glyphs).
int vesk_bitmap::blend_slot(uint32_t fg, uint32_t bg) {
    // The cache, with its tables and glyph cells, is made only when text is first drawn.
    if (!blends)
        blends = std::make_unique<blend_cache>();
    blend_cache &c = *blends;
    // The most recently used slot is tried first, and a hit elsewhere becomes the new last. next
    // advances only on misses, so slots are replaced in the order they were filled, even one that
    // was just hit.
    if (c.fg[c.last] == fg && c.bg[c.last] == bg)
        return c.last;
    for (int i = 0; i < blend_cache::slot_count; i++)
        if (c.fg[i] == fg && c.bg[i] == bg) {
            c.last = i;
            return i;
        }
    const int slot = c.next;
    c.next = (c.next + 1) % blend_cache::slot_count;
    uint32_t *table = c.tables[slot];
    const uint32_t fr = (fg >> 16) & 255, fgr = (fg >> 8) & 255, fb = fg & 255;
    const uint32_t br = (bg >> 16) & 255, bgr = (bg >> 8) & 255, bb = bg & 255;
    // Entry t mixes t/256 of the foreground with (255 - t)/256 of the background; for example, t
    // 128 with foreground 255 and background 0 gives 127. Entry 0 is set apart so that zero
    // coverage gives the background exactly, where the formula would give 255 * bg / 256.
    table[0] = 0xff000000u | bg;
    for (uint32_t t = 1; t < 256; t++) {
        const uint32_t r = (t * fr + (255 - t) * br) / 256, g = (t * fgr + (255 - t) * bgr) / 256,
                       b = (t * fb + (255 - t) * bb) / 256;
        table[t] = 0xff000000u | (r << 16) | (g << 8) | b;
    }
    // Generation 0 marks a cell empty, so glyphs blended in the replaced pair's colours are made
    // again before use.
    for (auto &cell : c.cells[slot])
        cell.generation = 0;
    c.fg[slot] = fg;
    c.bg[slot] = bg;
    c.last = slot;
    return slot;
}

const uint32_t *vesk_bitmap::blend_table(uint32_t fg, uint32_t bg) {
    const int slot = blend_slot(fg, bg); // makes the tables on first use
    return blends->tables[slot];
}

// A glyph of the set with that generation blended through a slot's table;
// null when there is no memory for it.
const uint32_t *vesk_bitmap::blended_glyph(int slot, int code, const vesk_bitmap &glyph, uint64_t generation) {
    blend_cache::glyph_cell &cell = blends->cells[slot][code & (blend_cache::glyph_codes - 1)];
    if (cell.generation == generation)
        return cell.words.get();
    // A cell's buffer only grows; a smaller glyph reuses the old one. A failed allocation zeroes
    // the capacity and returns null, so the caller draws that glyph through the table instead.
    const int count = glyph.w * glyph.h;
    if (cell.capacity < count) {
        cell.words.reset(new (std::nothrow) uint32_t[size_t(count)]);
        cell.capacity = cell.words ? count : 0;
        if (!cell.words)
            return nullptr;
    }
    const uint32_t *lut = blends->tables[slot];
    const uint32_t *p = glyph.pixels.get();
    for (int i = 0; i < count; i++)
        cell.words[size_t(i)] = lut[(p[i] >> 8) & 255];
    cell.generation = generation;
    return cell.words.get();
}

// The colour pair's table is shared with the cached glyph cells of DrawTextN, so drawing here may
// replace the oldest pair.
void vesk_bitmap::DrawTextGlyph(const vesk_bitmap &glyph, int x, int y, const vesk_rgb *fg, const vesk_rgb *bg) {
    span s;
    if (!both_ok(*this, glyph, "DrawTextGlyph") || !fg || !bg || !clip_copy(glyph, x, y, s))
        return;
    const uint32_t *lut = blend_table(fg->packed(), bg->packed());
    // Table words carry alpha 255, which matches every pixel of an opaque surface. The slower loop
    // below keeps each pixel's own alpha instead.
    if (opaque) {
        // Alpha is 255 everywhere: write whole words without reading.
        for (int row = 0; row < s.h; row++) {
            uint32_t *d = pixels.get() + size_t(s.dst_y + row) * w + s.dst_x;
            const uint32_t *p = glyph.pixels.get() + size_t(s.src_y + row) * glyph.w + s.src_x;
            for (int i = 0; i < s.w; i++)
                d[i] = lut[(p[i] >> 8) & 255];
        }
        return;
    }
    for (int row = 0; row < s.h; row++) {
        uint32_t *d = pixels.get() + size_t(s.dst_y + row) * w + s.dst_x;
        const uint32_t *p = glyph.pixels.get() + size_t(s.src_y + row) * glyph.w + s.src_x;
        for (int i = 0; i < s.w; i++)
            d[i] = (d[i] & 0xff000000u) | (lut[(p[i] >> 8) & 255] & 0x00ffffffu);
    }
}

// Zero coverage leaves the pixel untouched. Any other coverage mixes the foreground into the
// existing colour with the same formula the blend tables use, and alpha is kept.
void vesk_bitmap::DrawTextGlyphTransparent(const vesk_bitmap &glyph, int x, int y, const vesk_rgb *fg) {
    span s;
    if (!both_ok(*this, glyph, "DrawTextGlyphTransparent") || !fg || !clip_copy(glyph, x, y, s))
        return;
    const uint32_t fr = fg->r & 255, fgg = fg->g & 255, fb = fg->b & 255;
    for (int row = 0; row < s.h; row++) {
        uint32_t *d = pixels.get() + size_t(s.dst_y + row) * w + s.dst_x;
        const uint32_t *p = glyph.pixels.get() + size_t(s.src_y + row) * glyph.w + s.src_x;
        for (int i = 0; i < s.w; i++) {
            const uint32_t t = (p[i] >> 8) & 255;
            if (!t)
                continue;
            const uint32_t v = d[i];
            const uint32_t r = (t * fr + (255 - t) * ((v >> 16) & 255)) / 256,
                           g = (t * fgg + (255 - t) * ((v >> 8) & 255)) / 256,
                           b = (t * fb + (255 - t) * (v & 255)) / 256;
            d[i] = (v & 0xff000000u) | (r << 16) | (g << 8) | b;
        }
    }
}

int vesk_bitmap::DrawTextN(const vesk_glyph_set &font, const char *text, int length, int x, int y, const vesk_rgb *fg,
                           const vesk_rgb *bg) {
    // A start beyond the right or bottom edge draws nothing and returns x unchanged.
    if (!text || length <= 0 || y > h || x > w)
        return x;
    // On an opaque surface a glyph in given colours is the same words every
    // time: those are kept and copied where the glyph lies whole inside.
    const bool copy_cells = fg && bg && opaque && pixels && y >= 0;
    const int slot = copy_cells ? blend_slot(fg->packed(), bg->packed()) : 0;
    for (int i = 0; i < length; i++) {
        const unsigned char code = (unsigned char)text[i];
        const vesk_bitmap *g = font.glyph(code);
        if (!g)
            continue;
        // A glyph that is cut by an edge, or whose cell could not be made, goes through
        // DrawTextGlyph, which clips.
        const uint32_t *cell = copy_cells && x >= 0 && x + g->w <= w && y + g->h <= h && g->pixels
                                   ? blended_glyph(slot, code, *g, font.generation())
                                   : nullptr;
        if (cell) {
            copy_cell(cell, g->w, g->h, pixels.get() + size_t(y) * w + x, size_t(w));
        } else if (bg) {
            DrawTextGlyph(*g, x, y, fg, bg);
        } else {
            DrawTextGlyphTransparent(*g, x, y, fg);
        }
        // x advances by the full glyph width even when the glyph was clipped or not drawn. Codes
        // without a glyph add nothing.
        x += g->w;
    }
    return x;
}

void vesk_bitmap::DrawText(const vesk_glyph_set &font, const char *text, int x, int y, const vesk_rgb *fg,
                           const vesk_rgb *bg) {
    // A null bg draws nothing here; DrawTextTransparent is the call for that case.
    if (text && bg)
        DrawTextN(font, text, int(std::strlen(text)), x, y, fg, bg);
}

void vesk_bitmap::DrawTextTransparent(const vesk_glyph_set &font, const char *text, int x, int y,
                                      const vesk_rgb *fg) {
    if (text)
        DrawTextN(font, text, int(std::strlen(text)), x, y, fg, nullptr);
}

// The width is the sum of the glyph widths, and the height is that of the last glyph found. A null
// text leaves both outputs untouched; an empty text gives 0 and 0.
void vesk_bitmap::GetTextExtent(const vesk_glyph_set &font, const char *text, int *width, int *height) {
    if (!text)
        return;
    int total = 0, last_height = 0;
    for (const char *p = text; *p; p++) {
        const vesk_bitmap *g = font.glyph((unsigned char)*p);
        if (!g)
            continue;
        total += g->w;
        last_height = g->h;
    }
    if (width)
        *width = total;
    if (height)
        *height = last_height;
}
