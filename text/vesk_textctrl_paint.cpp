// Text control model: painting the visible lines bottom-up into the back
// buffer, filling only what the new text does not cover, and the frame rings.
#include "text/vesk_textctrl_core.h"

#include "text/vesk_ansi_palette.h"

#include <algorithm>

// Fills `marks` with the search matches that fall in screen row `line`. Each match is clipped to
// the row's slice of its source line and made relative to the row. For example, a row starting at
// byte 80 of its source line with 40 bytes gives from 80 and to 120. A match at 110 of length 20
// becomes {30, 40}. It is flagged current when it is the match recorded in marks_current.
void vesk_textctrl_core::collect_marks(int line) {
    marks.clear();
    if (!marks_on)
        return;
    const uint64_t number = lines.render_source(line);
    vesk_line_store::line_view v;
    // The source line can be unavailable; the row then shows no marks.
    if (!lines.numbered_line(number, v))
        return;
    const uint32_t from = lines.render_start(line), to = from + lines.line_length(line);
    for_each_match_in(v.text, v.length, marks_query, [&](uint32_t offset, uint32_t length) {
        // Matches lying wholly before or after this row's slice are dropped.
        if (offset + length <= from || offset >= to)
            return;
        const bool current = marks_current.found && marks_current.line == number && marks_current.offset == offset;
        marks.push_back(mark{std::max(offset, from) - from, std::min(offset + length, to) - from, current});
    });
}

// Gives `row_highlights` the highlighter's spans for screen row `line`, clipped to the row like
// the marks. The spans of a whole source line are cached in source_highlights. Rows that are
// slices of the same source line reuse them instead of running the highlighter again.
void vesk_textctrl_core::collect_highlights(int line) {
    row_highlights.clear();
    if (!highlighter)
        return;
    const uint64_t number = lines.render_source(line);
    vesk_line_store::line_view v;
    if (!lines.numbered_line(number, v))
        return;
    // The cache is keyed by source line number and length, so a line that grew is searched again.
    // paint() resets highlights_of to force one fresh search per paint.
    if (number != highlights_of || v.length != highlights_length) {
        source_highlights.clear();
        // An empty line is never passed to the highlighter. A long one is cut to most_line_bytes,
        // so spans past that point never appear.
        if (v.length)
            highlighter->find(v.text, std::min<size_t>(v.length, line_highlighter::most_line_bytes),
                              source_highlights);
        highlights_of = number;
        highlights_length = v.length;
    }
    const uint32_t from = lines.render_start(line), to = from + lines.line_length(line);
    for (const highlight_span &s : source_highlights)
        if (s.end > from && s.start < to)
            row_highlights.push_back(
                highlight_span{std::max(s.start, from) - from, std::min(s.end, to) - from, s.colour});
}

// Draws one screen row left to right as runs, each ending where a piece, the selection, a search
// mark or a highlight starts or ends, so each run has one foreground and one background. `drawn`
// gets the pixel width written. sel_end.offset is inclusive, hence the +1. A row strictly inside
// the selection is selected to its end. For example, a selection from (3,5) to (5,2) covers
// [5,end) of row 3, all of row 4 and [0,3) of row 5.
void vesk_textctrl_core::draw_line(vesk_bitmap &surface, int line, int x0, int y, int &drawn) {
    const bool in_selection = sel_active && line >= sel_start.line && line <= sel_end.line;
    const uint32_t sel_from = !in_selection ? 0 : line == sel_start.line ? uint32_t(sel_start.offset) : 0;
    const uint32_t sel_to = !in_selection ? 0 : line == sel_end.line ? uint32_t(sel_end.offset) + 1 : 0xffffffffu;
    collect_marks(line);
    collect_highlights(line);
    // The palette is only looked up when the row has highlights to colour.
    const int palette = row_highlights.empty() ? 0 : ansi_palette_current();
    // m and h only move forward across all pieces of the row, so marks and highlights must come in
    // increasing offset order.
    size_t m = 0, h = 0;
    int x = x0;
    lines.for_each_piece(line, [&](const vesk_line_store::piece &p) {
        const vesk_rgb colour = vesk_rgb::from_packed(p.rgb);
        uint32_t at = p.offset;
        const uint32_t end = p.offset + p.length;
        while (at < end) {
            // Cut the piece where the selection or a search mark starts or ends.
            uint32_t stop = end;
            bool selected = in_selection && at >= sel_from && at < sel_to;
            if (in_selection) {
                if (at < sel_from)
                    stop = std::min(stop, sel_from);
                else if (at < sel_to)
                    stop = std::min<uint32_t>(stop, sel_to);
            }
            // Marks that end at or before the current byte are passed for good.
            while (m < marks.size() && marks[m].to <= at)
                m++;
            const mark *marked = nullptr;
            if (m < marks.size()) {
                // Inside a mark the run stops at the mark's end; before a mark it stops where the
                // mark starts, so no run straddles a mark edge.
                if (marks[m].from <= at) {
                    marked = &marks[m];
                    stop = std::min(stop, marks[m].to);
                } else {
                    stop = std::min(stop, marks[m].from);
                }
            }
            while (h < row_highlights.size() && row_highlights[h].end <= at)
                h++;
            vesk_rgb shown = colour;
            if (h < row_highlights.size()) {
                // Inside a highlight its colour replaces the piece's own colour; otherwise the run
                // is cut where the next highlight begins.
                if (row_highlights[h].start <= at) {
                    shown = vesk_rgb::from_packed(highlight_rgb(palette, row_highlights[h].colour));
                    stop = std::min(stop, row_highlights[h].end);
                } else {
                    stop = std::min(stop, row_highlights[h].start);
                }
            }
            // Backgrounds rank selection, then current match, then other match, then paint_bg,
            // which carries any colour flash.
            const vesk_rgb *back = selected ? &selection_background
                                   : marked ? (marked->current ? &current_match_background : &match_background)
                                            : &paint_bg;
            // A selected current match keeps the piece or highlight colour, so selected text
            // always reads in its own colours.
            const vesk_rgb *front = marked && marked->current && !selected ? &current_match_foreground : &shown;
            // DrawTextN returns the x just past the drawn run, which becomes the next run's start.
            x = surface.DrawTextN(*font, p.text + (at - p.offset), int(stop - at), x, y, front, back);
            at = stop;
        }
    });
    drawn = x - x0;
}

// Draws up to two nested rings around the client area, left of the scroll bar. The outer ring
// starts at the edge; the inner ring starts where the outer ends. Each ring is `width` one-pixel
// rectangles moving inwards. For example, outer_width 2 and inner_width 1 draw insets 0 and 1 in
// the outer colour and inset 2 in the inner colour.
void vesk_textctrl_core::draw_frame(vesk_bitmap &surface) {
    if (!frame_enabled || (frame_only_frozen && !frozen))
        return;
    const frame_settings &f = current_frame();
    const int right = client_w - scrollbar_width - 1, bottom = client_h - 1;
    auto ring = [&](int inset, int width, const vesk_rgb &c) {
        for (int i = 0; i < width; i++) {
            const int l = inset + i, t = inset + i, r = right - inset - i, b = bottom - inset - i;
            surface.DrawFilledRectangle(l, t, r, t, &c);
            surface.DrawFilledRectangle(l, b, r, b, &c);
            surface.DrawFilledRectangle(l, t, l, b, &c);
            surface.DrawFilledRectangle(r, t, r, b, &c);
        }
    };
    ring(0, f.outer_width, frozen ? f.outer_frozen : f.outer_normal);
    ring(f.outer_width, f.inner_width, frozen ? f.inner_frozen : f.inner_normal);
}

// A full repaint that writes each pixel about once: glyph cells carry
// their own background, so only what lies beside the text is filled.
void vesk_textctrl_core::paint_all_rows(vesk_bitmap &surface, int rows) {
    // Rows count up from the bottom: row 0 ends at a.bottom and shows line `view`, and each higher
    // row shows the line before.
    const text_area a = area();
    const int W = surface.width(), H = surface.height();
    const uint32_t bgc = paint_bg.packed();
    // The four margins around the text area (above, below, left, right) are filled once here.
    // paint_rows_over relies on them staying filled.
    surface.fill_rows(0, 0, W, a.top - 1, bgc);
    surface.fill_rows(0, a.bottom, W, H - 1, bgc);
    surface.fill_rows(0, a.top, a.left, a.bottom - 1, bgc);
    surface.fill_rows(a.right, a.top, W, a.bottom - 1, bgc);
    // When view lies past the last line, the bottom row shows the last line.
    int line = std::min(view, lines.last_line());
    for (int r = 0; r < rows; r++, line--) {
        // For example, a.bottom 400 and line_height 16 put row 0 at y 384 and row 2 at y 352.
        const int y = a.bottom - line_height * (r + 1);
        int drawn = 0;
        // A row with no line to show, or lying wholly above the area, draws nothing. With drawn 0
        // it is filled across its full width.
        if (line >= 0 && y + line_height > a.top)
            draw_line(surface, line, a.left, y, drawn);
        // The widths recorded here tell the next incremental paint how far each row's old text
        // reached.
        drawn_widths[size_t(r)] = drawn;
        surface.fill_rows(a.left + std::max(drawn, 0), y, a.right, y + line_height - 1, bgc);
    }
    draw_frame(surface);
}

// An incremental repaint that also writes each pixel about once: every row's
// text is drawn over the old picture, then only what the old picture held
// beyond the new text (the row's old text, and what taller glyphs of the old
// rows above spilt into it) is filled.
void vesk_textctrl_core::paint_rows_over(vesk_bitmap &surface, int rows) {
    const text_area a = area();
    const uint32_t bgc = paint_bg.packed();
    // Number of rows below a row that its glyphs can reach, rounded up. For example, an overhang
    // of 5 pixels with a line_height of 16 gives 1.
    const int spill_rows = (glyph_overhang + line_height - 1) / line_height;
    int line = std::min(view, lines.last_line());
    for (int r = 0; r < rows; r++, line--) {
        const int y = a.bottom - line_height * (r + 1);
        int stale = 0;
        // Higher r lies higher on screen, so rows r to r+spill_rows are this row and the rows
        // whose glyphs may have spilt into it. The widest of their old widths is how far stale
        // pixels can reach.
        for (int s = r; s <= std::min(r + spill_rows, rows - 1); s++)
            stale = std::max(stale, drawn_widths[size_t(s)]);
        int drawn = 0;
        if (line >= 0 && y + line_height > a.top)
            draw_line(surface, line, a.left, y, drawn);
        drawn = std::max(drawn, 0);
        drawn_widths[size_t(r)] = drawn;
        // Text drawn at least as wide as the stale pixels has already covered them; only the gap
        // beyond the new text is filled.
        if (stale > drawn)
            surface.fill_rows(a.left + drawn, y, a.left + stale, y + line_height - 1, bgc);
    }
    draw_frame(surface);
}

void vesk_textctrl_core::paint(vesk_bitmap &surface) {
    // All model state read below is guarded by this mutex, so a paint never sees a half-made
    // change.
    std::lock_guard<std::mutex> lock(mutex);
    if (!surface.has_pixels() || !font)
        return;
    // highlights_of never equals a real line number after this, which makes collect_highlights
    // search again.
    highlights_of = UINT64_MAX; // the highlights may have changed since the last paint
    const text_area a = area();
    // One row more than the rounded-up height, so drawn_widths holds a slot above the topmost
    // visible row. For example, a 96-pixel area with 16-pixel lines gives 7 rows; row 6 lies
    // wholly above the area and draws nothing.
    const int rows = std::max((a.bottom - a.top + line_height - 1) / line_height, 0) + 1;
    // A changed row count means drawn_widths no longer matches the screen, so the whole surface is
    // painted.
    const bool whole = full_repaint || int(drawn_widths.size()) != rows;
    if (whole) {
        drawn_widths.assign(size_t(rows), 0);
        full_repaint = false;
    }
    // Only when glyph cells cover whole rows can text be drawn over the old picture without
    // clearing first.
    if (glyphs_fill_rows) {
        if (whole)
            paint_all_rows(surface, rows);
        else
            paint_rows_over(surface, rows);
        return;
    }
    // Glyphs shorter than a line leave gaps: clear first, then draw.
    if (whole) {
        surface.Clear(&paint_bg);
    } else {
        // Only the pixels of each row's old text are cleared. The slot is zeroed because draw_line
        // only adds what it draws.
        for (int r = 0; r < rows; r++) {
            const int y = a.bottom - line_height * (r + 1);
            if (drawn_widths[size_t(r)] > 0)
                surface.fill_rows(a.left, y, a.left + drawn_widths[size_t(r)], y + line_height - 1,
                                  paint_bg.packed());
            drawn_widths[size_t(r)] = 0;
        }
    }
    int line = std::min(view, lines.last_line());
    // Stops at the first line or at the first row that lies wholly above the text area, whichever
    // comes first.
    for (int r = 0; r < rows && line >= 0; r++, line--) {
        const int y = a.bottom - line_height * (r + 1);
        if (y + line_height <= a.top)
            break;
        draw_line(surface, line, a.left, y, drawn_widths[size_t(r)]);
    }
    draw_frame(surface);
}
