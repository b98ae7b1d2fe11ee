// Walks the line store and the held render list as received text.
#include "text/received_text.h"

#include "text/received_style.h"
#include "text/vesk_ansi_palette.h"

#include <algorithm>

namespace {

// Walks the stored lines, giving tabs back in place of the spaces they
// became; `tab` is the index of the next tab at or after the line.
class store_walk {
  public:
    // Holds references to the store and the callback, so a walk must not outlive the call that
    // makes it; for_each_received_piece uses it as a temporary.
    store_walk(const vesk_line_store &s, const std::function<void(const received_piece &)> &out, line_highlighter *h)
        : store(s), f(out), highlights(h) {}

    void run() {
        // Each style in skipped_line_ends() comes out as a bare line end with colour 0, ahead of
        // the first stored line.
        for (char style : store.skipped_line_ends())
            f(received_piece{"\n", 1, uint8_t(style), 0, false});
        const uint64_t first = store.first_line_number(), end = store.end_line_number();
        for (uint64_t number = first; number < end; number++) {
            vesk_line_store::line_view line;
            store.numbered_line(number, line);
            // The base passed on is the line's offset in the arena, the same measure tab_pos()
            // uses, so tabs are matched to lines by arena position.
            line_text(highlighted_view(highlights, line, spans, runs, shown),
                      store.source_pos(size_t(number - first)));
            // The last line gets no line end; every other one ends with the store's end style and
            // the colour of the line's last run.
            if (number + 1 < end)
                f(received_piece{"\n", 1, store.end_style(number), last_rgb, false});
        }
    }

  private:
    void line_text(const vesk_line_store::line_view &line, uint64_t base) {
        // Lines are walked in number order, so `tab` only moves forward; tabs before this line's
        // start belong to earlier lines.
        while (tab < store.tab_count() && store.tab_pos(tab) < base)
            tab++;
        uint32_t skip_to = 0; // the end of a tab's spaces
        for (uint32_t r = 0; r < line.run_count; r++) {
            const uint32_t to = std::min(r + 1 < line.run_count ? line.runs[r + 1].start : line.length, line.length);
            // Bytes before skip_to are spaces that a tab in an earlier run already stood for, so
            // they are not given again.
            const uint32_t from = std::max(line.runs[r].start, skip_to);
            last_rgb = line.runs[r].rgb;
            if (from < to)
                skip_to = run_text(line, base, from, to, uint8_t(line.runs[r].style));
        }
    }

    // Gives [from, to) of the line; returns where the text after the last
    // tab's spaces starts.
    uint32_t run_text(const vesk_line_store::line_view &line, uint64_t base, uint32_t from, uint32_t to,
                      uint8_t style) {
        uint32_t pos = from;
        while (pos < to) {
            // A tab belongs to this run only when its arena position lies before the run's end.
            const bool has_tab = tab < store.tab_count() && store.tab_pos(tab) < base + to;
            const uint32_t at = has_tab ? uint32_t(store.tab_pos(tab) - base) : to;
            if (at > pos)
                f(received_piece{line.text + pos, at - pos, style, last_rgb, false});
            if (!has_tab)
                return to;
            f(received_piece{"\t", 1, style, last_rgb, false});
            // The walk resumes at the first tab stop after the tab: with a stop of 8, a tab at 10
            // goes on at 16 and one at 16 at 24; max() keeps pos from moving back.
            pos = std::max(pos, at + vesk_line_store::tab_stop - at % vesk_line_store::tab_stop);
            tab++;
        }
        // pos can lie past `to` when the tab's spaces reach into the next run; line_text then
        // starts that run at pos.
        return pos;
    }

    const vesk_line_store &store;
    const std::function<void(const received_piece &)> &f;
    line_highlighter *highlights;
    // Scratch for highlighted_view, reused from line to line.
    std::vector<highlight_span> spans;
    std::vector<vesk_line_store::run> runs;
    vesk_line_store::line_view shown;
    size_t tab = 0;
    // Colour of the latest run walked; the line end after a line takes it.
    uint32_t last_rgb = 0;
};

} // namespace

void for_each_received_piece(const vesk_line_store &store, const vesk_render_list &held,
                             const std::function<void(const received_piece &)> &f, line_highlighter *highlights) {
    store_walk(store, f, highlights).run();
    // Held text follows every stored line, one piece per entry, its colour looked up in the
    // palette it arrived in, with serial 0 and held set.
    held.for_each(0, [&](const char *text, size_t length, const vesk_render_list::entry &e) {
        const uint32_t rgb = ansi_palette_rgb(e.palette, ansi_palette_index(e.flags, e.code));
        f(received_piece{text, length, received_style_pack(e.flags, e.code, 0), rgb, true});
    });
}
