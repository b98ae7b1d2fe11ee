// vesk_bitmap: bitmap copies, glyphs and glyph strings. Text is drawn from
// pre-rendered coverage maps through a 256-entry blend table per colour pair
// (the last few pairs kept).
#include "draw/vesk_bitmap.h"

#include "core/log.h"
#include "draw/vesk_glyph_set.h"

#include <algorithm>
#include <cstring>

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

bool both_ok(const vesk_bitmap &dest, const vesk_bitmap &source, const char *operation) {
    const char *side = !dest.has_pixels() ? "dest" : !source.has_pixels() ? "src" : nullptr;
    if (!side)
        return true;
    if (log_level >= 2)
        log_printf("Error in vesk_bitmap::%s(), pixel data %s failed?\n", operation, side);
    return false;
}

} // namespace

void vesk_bitmap::DrawBitmapIgnoreAlpha(const vesk_bitmap &source, int x, int y) {
    span s;
    if (!both_ok(*this, source, "DrawBitmapIgnoreAlpha") || !clip_copy(source, x, y, s))
        return;
    opaque = opaque && source.opaque;
    for (int row = 0; row < s.h; row++)
        std::memcpy(pixels.get() + size_t(s.dst_y + row) * w + s.dst_x,
                    source.pixels.get() + size_t(s.src_y + row) * source.w + s.src_x, size_t(s.w) * 4);
}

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

vesk_bitmap::blend_cache::blend_cache() {
    std::fill(fg, fg + slot_count, 0xffffffffu);
    std::fill(bg, bg + slot_count, 0xffffffffu);
}

// The table for one colour pair, with alpha 255: the newest slot is tried
// first, a missing pair replaces the oldest.
const uint32_t *vesk_bitmap::blend_table(uint32_t fg, uint32_t bg) {
    if (!blends)
        blends = std::make_unique<blend_cache>();
    blend_cache &c = *blends;
    if (c.fg[c.last] == fg && c.bg[c.last] == bg)
        return c.tables[c.last];
    for (int i = 0; i < blend_cache::slot_count; i++)
        if (c.fg[i] == fg && c.bg[i] == bg) {
            c.last = i;
            return c.tables[i];
        }
    const int slot = c.next;
    c.next = (c.next + 1) % blend_cache::slot_count;
    uint32_t *table = c.tables[slot];
    const uint32_t fr = (fg >> 16) & 255, fgr = (fg >> 8) & 255, fb = fg & 255;
    const uint32_t br = (bg >> 16) & 255, bgr = (bg >> 8) & 255, bb = bg & 255;
    table[0] = 0xff000000u | bg;
    for (uint32_t t = 1; t < 256; t++) {
        const uint32_t r = (t * fr + (255 - t) * br) / 256, g = (t * fgr + (255 - t) * bgr) / 256,
                       b = (t * fb + (255 - t) * bb) / 256;
        table[t] = 0xff000000u | (r << 16) | (g << 8) | b;
    }
    c.fg[slot] = fg;
    c.bg[slot] = bg;
    c.last = slot;
    return table;
}

void vesk_bitmap::DrawTextGlyph(const vesk_bitmap &glyph, int x, int y, const vesk_rgb *fg, const vesk_rgb *bg) {
    span s;
    if (!both_ok(*this, glyph, "DrawTextGlyph") || !fg || !bg || !clip_copy(glyph, x, y, s))
        return;
    const uint32_t *lut = blend_table(fg->packed(), bg->packed());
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
    if (!text || length <= 0 || y > h || x > w)
        return x;
    for (int i = 0; i < length; i++) {
        const vesk_bitmap *g = font.glyph((unsigned char)text[i]);
        if (!g)
            continue;
        if (bg)
            DrawTextGlyph(*g, x, y, fg, bg);
        else
            DrawTextGlyphTransparent(*g, x, y, fg);
        x += g->w;
    }
    return x;
}

void vesk_bitmap::DrawText(const vesk_glyph_set &font, const char *text, int x, int y, const vesk_rgb *fg,
                           const vesk_rgb *bg) {
    if (text && bg)
        DrawTextN(font, text, int(std::strlen(text)), x, y, fg, bg);
}

void vesk_bitmap::DrawTextTransparent(const vesk_glyph_set &font, const char *text, int x, int y,
                                      const vesk_rgb *fg) {
    if (text)
        DrawTextN(font, text, int(std::strlen(text)), x, y, fg, nullptr);
}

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
