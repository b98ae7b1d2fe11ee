// The scrollback's storage: every received character once, in one byte
// arena, with colour runs per source (hard) line and render (screen) lines
// derived from them by wrapping. Compact by design: about 16 bytes per line,
// 8 per colour change and one per character, plus 8 per screen line. It is
// also what the saved logs read: runs and line ends carry the sender's style
// byte, and the places of expanded tabs are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "text/vesk_mapped_array.h"

class vesk_line_store {
  public:
    struct run {
        uint32_t start;     // offset in the source line where this colour starts
        uint32_t rgb : 24;  // 0xRRGGBB
        uint32_t style : 8; // the sender's style byte (text/received_style.h)
    };
    struct source_line {
        uint64_t pos : 56;      // offset of the line's text in the arena
        uint64_t end_style : 8; // style byte of the line end
        uint32_t length;        // characters, without the line end
        uint32_t first_run;     // index of its first run
    };
    struct render_line {
        uint32_t source; // source line it shows
        uint32_t start;  // first character of it
    };
    // One piece of a render line in one colour.
    struct piece {
        const char *text;
        uint32_t offset; // in the render line
        uint32_t length;
        uint32_t rgb;
    };

    vesk_line_store();

    // Width of every byte value in pixels (glyph widths; 0 for no glyph).
    void set_widths(const int32_t widths[256]);
    int32_t width_of(unsigned char c) const { return widths[c]; }
    // Wrapping at `width` pixels when on; returns 1 if anything changed.
    void set_wrap(bool on, int width);
    bool wrap_on() const { return wrap; }
    int wrap_width() const { return wrap_px; }

    // A source line's text and its colour runs (run starts are offsets in
    // the line).
    struct line_view {
        const char *text = nullptr;
        uint32_t length = 0;
        const run *runs = nullptr;
        uint32_t run_count = 0;
    };

    // Appends text in one colour and style; "\n" ends the source line.
    void append(const char *text, size_t length, uint32_t rgb, uint8_t style = 0);
    // Appends a tab as spaces up to the next tab stop, remembering where it
    // was so the received text can be given back.
    void append_tab(uint32_t rgb, uint8_t style = 0);
    static const uint32_t tab_stop = 8;
    // A line end that was not stored (blank lines at the top after a clear
    // are not shown); the saved log still writes it before the first line.
    void skipped_line_end(uint8_t style) { skipped_ends.push_back(char(style)); }
    const std::string &skipped_line_ends() const { return skipped_ends; }
    void clear();

    // The scrollback limit: past `lines` source lines (0: no limit) the
    // oldest go in chunks of an eighth of the limit, so the memory of the
    // arena and the records is reused and each move of the rest is rare.
    // Lines from `hold_lines_from()` on stay whatever the limit (readers
    // that have not seen them yet); the store then waits to drop.
    void set_line_limit(size_t lines);
    size_t line_limit() const { return limit; }
    void hold_lines_from(uint64_t number) { hold = number; }
    // Render lines dropped with old source lines since the store was made:
    // a view that remembers screen line indexes subtracts the change.
    uint64_t dropped_render_lines() const { return render_dropped; }
    // Source lines dropped at the limit (not by clear()).
    uint64_t dropped_lines() const { return lines_dropped; }
    // Lays every source line out again (width, font or wrap change).
    void rebuild();

    int last_line() const { return int(render.size()) - 1; }
    size_t source_count() const { return sources.size(); }
    // Characters of a render line, its text, and whether a hard end follows it.
    uint32_t line_length(int line) const;
    const char *line_text(int line) const;
    bool hard_end(int line) const;
    // Calls f(piece) for each colour piece of a render line, in order.
    template <class F> void for_each_piece(int line, F f) const;
    // Pixel width of a render line.
    int64_t line_width(int line) const;
    size_t memory_bytes() const;

    // Source lines by number. Numbers count every line since the store was
    // made and survive clear(), so a reader that remembers the last number
    // it saw finds exactly what is new. Lines [first_line_number(),
    // end_line_number() - 1) are finished; the last one is still growing.
    uint64_t first_line_number() const { return numbered_base; }
    uint64_t end_line_number() const { return numbered_base + sources.size(); }
    // False when the line is gone (cleared) or not there yet.
    bool numbered_line(uint64_t number, line_view &out) const;

    // The whole text for scans (the scrollback search): every source line,
    // one after another without line ends, in order.
    const char *arena_text() const { return arena.data(); }
    uint64_t arena_size() const { return arena.size(); }
    // Where source line `index` (0 = first_line_number()) starts in the
    // arena, and the index of the line that holds arena offset `pos`.
    uint64_t source_pos(size_t index) const { return sources[index].pos; }
    // Arena offsets of the expanded tabs, in order.
    size_t tab_count() const { return tabs.size(); }
    uint64_t tab_pos(size_t index) const { return tabs[index]; }
    // Style byte of the line end of finished source line `number`.
    uint8_t end_style(uint64_t number) const { return uint8_t(sources[size_t(number - numbered_base)].end_style); }
    size_t source_at(uint64_t pos) const;
    // The render line that shows character `offset` of source line
    // `number`, or -1 when the line is gone.
    int render_line_of(uint64_t number, uint32_t offset) const;
    // The number of the source line a render line shows, and where in it
    // the render line starts.
    uint64_t render_source(int line) const { return numbered_base + render[size_t(line)].source; }
    uint32_t render_start(int line) const { return render[size_t(line)].start; }

  private:
    struct wrap_scan {
        uint32_t start = 0, pos = 0, last_space = 0;
        int64_t sum = 0;
        bool unbreakable = false;
    };
    static const uint32_t no_break = 0xffffffffu;

    uint32_t line_end(size_t render_index) const;
    uint32_t scan_for_break(const source_line &src, wrap_scan &scan) const;
    void wrap_source_tail(uint32_t source_index);
    void begin_render_line(uint32_t source_index, uint32_t start);
    void drop_oldest_if_due();
    void drop_oldest(size_t count);

    vesk_mapped_array<char> arena;
    vesk_mapped_array<run> runs;
    vesk_mapped_array<source_line> sources;
    vesk_mapped_array<render_line> render;
    std::vector<uint64_t> tabs; // few: game text seldom has tabs
    std::string skipped_ends;
    int32_t widths[256];
    int32_t max_width = 0;
    bool wrap = false;
    int wrap_px = 0;
    wrap_scan tail;             // scan state of the newest render line
    uint64_t numbered_base = 0; // number of sources[0]
    size_t limit = 0, chunk = 0;
    uint64_t hold = UINT64_MAX;
    uint64_t render_dropped = 0, lines_dropped = 0;
};

template <class F> void vesk_line_store::for_each_piece(int line, F f) const {
    if (line < 0 || line > last_line())
        return;
    const render_line &rl = render[size_t(line)];
    const source_line &src = sources[rl.source];
    const uint32_t end = line_end(size_t(line));
    const uint32_t run_end = rl.source + 1 < sources.size() ? sources[rl.source + 1].first_run
                                                            : uint32_t(runs.size());
    // The last run that starts at or before the line's start.
    uint32_t lo = src.first_run, hi = run_end;
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (runs[mid].start <= rl.start)
            lo = mid;
        else
            hi = mid;
    }
    const char *base = arena.data() + src.pos;
    for (uint32_t r = lo; r < run_end; r++) {
        uint32_t a = runs[r].start < rl.start ? rl.start : runs[r].start;
        uint32_t b = r + 1 < run_end ? runs[r + 1].start : src.length;
        if (b > end)
            b = end;
        if (a >= end)
            break;
        if (b > a)
            f(piece{base + a, a - rl.start, b - a, runs[r].rgb});
    }
}
