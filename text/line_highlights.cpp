// Laying highlights over a line's colour runs.
#include "text/line_highlights.h"

#include "text/received_style.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_ansi_palette.h"

#include <algorithm>

namespace {

// Maps ansi_m_red to 49 and each later colour one higher.
int highlight_code(int colour) { return colour - ansi_m_red + 49; }

unsigned serial_of(uint8_t style) { return (style >> received_style_serial_shift) & received_style_serial_mask; }

// A serial that neither neighbour has.
unsigned serial_apart_from(unsigned before, unsigned after) {
    // Finds the smallest value equal to neither serial: before 0 and after 1 gives 2, and 4 with 4
    // gives 0.
    unsigned s = 0;
    while (s == before || s == after)
        s++;
    return s;
}

} // namespace

uint32_t highlight_rgb(int palette, int colour) {
    return ansi_palette_rgb(palette, ansi_palette_index(ansi_bright, highlight_code(colour)));
}

void overlay_highlights(const vesk_line_store::line_view &in, const std::vector<highlight_span> &spans, int palette,
                        std::vector<vesk_line_store::run> &runs, vesk_line_store::line_view &line) {
    runs.clear();
    line = in;
    if (!in.run_count)
        return;
    // run_at only moves forward, so the spans must come sorted, as find promises.
    uint32_t r = 0; // the input run in force at the place asked last (places only grow)
    auto run_at = [&](uint32_t at) {
        while (r + 1 < in.run_count && in.runs[r + 1].start <= at)
            r++;
        return r;
    };
    // The input runs over [from, to), as they are.
    auto copy_runs = [&](uint32_t from, uint32_t to) {
        if (from >= to)
            return;
        // The first piece starts at `from` even if its run began earlier, so a run cut by a
        // highlight resumes right after it.
        for (uint32_t k = run_at(from); k < in.run_count && in.runs[k].start < to; k++) {
            vesk_line_store::run piece = in.runs[k];
            piece.start = std::max(piece.start, from);
            runs.push_back(piece);
        }
    };
    uint32_t at = 0;
    for (const highlight_span &s : spans) {
        const uint32_t start = std::min(s.start, in.length), end = std::min(s.end, in.length);
        // Spans are clamped to the line. Empty spans, and spans starting before the end of an
        // earlier highlight, are skipped.
        if (end <= start || start < at)
            continue;
        copy_runs(at, start);
        // Before is the run just emitted, which may be an earlier highlight; after is the run in
        // force at the highlight's end. 4 is passed where there is no neighbour.
        const unsigned before = runs.empty() ? 4 : serial_of(uint8_t(runs.back().style));
        const unsigned after = end < in.length ? serial_of(uint8_t(in.runs[run_at(end)].style)) : 4;
        vesk_line_store::run lit;
        lit.start = start;
        lit.rgb = highlight_rgb(palette, s.colour) & 0xffffffu;
        lit.style = received_style_pack(ansi_bright, highlight_code(s.colour), serial_apart_from(before, after));
        runs.push_back(lit);
        // For runs at 0 (red) and 10 (blue) with span [4,8), the result is 0 red, 4 highlight, 8
        // red, 10 blue.
        at = end;
    }
    // The rest, with any runs the line's end carries.
    if (at < in.length)
        copy_runs(at, UINT32_MAX);
    else
        for (uint32_t k = run_at(at); k < in.run_count; k++)
            if (in.runs[k].start >= at)
                runs.push_back(in.runs[k]);
    // line points into runs, so it is valid only until runs next changes.
    line.runs = runs.data();
    line.run_count = uint32_t(runs.size());
}

const vesk_line_store::line_view &highlighted_view(line_highlighter *highlighter,
                                                   const vesk_line_store::line_view &in,
                                                   std::vector<highlight_span> &spans,
                                                   std::vector<vesk_line_store::run> &runs,
                                                   vesk_line_store::line_view &scratch) {
    spans.clear();
    if (!highlighter || !in.length)
        return in;
    // Long lines are searched only in their first 16384 bytes.
    highlighter->find(in.text, std::min<size_t>(in.length, line_highlighter::most_line_bytes), spans);
    if (spans.empty())
        return in;
    overlay_highlights(in, spans, ansi_palette_current(), runs, scratch);
    // The returned view's runs live in runs, which must outlive the view's use.
    return scratch;
}
