// Highlights: words the player asked to see in a colour, laid over the
// colours the text arrived in wherever a display shows a line or a log
// writes it. They are found when a line is drawn or written, never stored,
// so a highlight the player adds or removes applies to the whole scrollback
// (the client's own lines among it too).
#pragma once

#include "text/vesk_line_store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes [start, end) of a line's text shown in a highlight colour
// (ansi_m_red .. ansi_m_white), bright.
struct highlight_span {
    uint32_t start, end;
    int colour;
};

// Finds the highlights of one line.
class line_highlighter {
  public:
    virtual ~line_highlighter() = default;
    // The highlights in a line's text (sorted, apart). A line longer than
    // most_line_bytes is looked at by its beginning.
    virtual void find(const char *text, size_t length, std::vector<highlight_span> &spans) = 0;
    static constexpr size_t most_line_bytes = 16384;
};

// The colour and the style byte (text/received_style.h) of a highlight.
uint32_t highlight_rgb(int palette, int colour);

// A line's runs with its highlights laid over them: a highlight is a run of
// its own, bright in its colour, with a serial unlike its neighbours' (the
// saved log keeps it apart from them), and the run it cut goes on after it.
// `line` is a view of the same text over `runs`.
void overlay_highlights(const vesk_line_store::line_view &in, const std::vector<highlight_span> &spans, int palette,
                        std::vector<vesk_line_store::run> &runs, vesk_line_store::line_view &line);

// The line as a highlighter shows it: `in` itself when there is no
// highlighter or no highlight.
const vesk_line_store::line_view &highlighted_view(line_highlighter *highlighter,
                                                   const vesk_line_store::line_view &in,
                                                   std::vector<highlight_span> &spans,
                                                   std::vector<vesk_line_store::run> &runs,
                                                   vesk_line_store::line_view &scratch);
