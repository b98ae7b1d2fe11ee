// Line-by-line judging of game text before the display stores it.
#include "session/game_line_filter.h"

#include "text/vesk_ansi_interpreter.h"

#include <algorithm>
#include <cstring>

void interpreter_line_output::game_text(const char *bytes, size_t length) {
    interp.xdisplay_ansi_text(bytes, length);
}

void game_line_filter::reset() {
    line.clear();
    partial_shown = false;
}

void game_line_filter::feed(const char *bytes, size_t length, game_line_output &out) {
    if (!bytes || !length)
        return;
    rules.refresh();
    if (!rules.judges_lines()) {
        // Nothing to judge: the text goes straight through.
        release_partial(out);
        out.game_text(bytes, length);
        line.clear();
        partial_shown = bytes[length - 1] != '\n' || (partial_shown && !std::memchr(bytes, '\n', length));
        return;
    }
    const char *p = bytes;
    const char *end = bytes + length;
    run_start = nullptr;
    run_length = 0;
    if (partial_shown || !line.empty()) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', length));
        if (!nl) {
            hold_partial(p, length, out);
            return;
        }
        finish_held_line(p, size_t(nl + 1 - p), out);
        p = nl + 1;
    }
    if (const void *last = memrchr(p, '\n', size_t(end - p))) {
        const char *after = static_cast<const char *>(last) + 1;
        show_whole_lines(p, size_t(after - p), out);
        p = after;
    }
    flush_run(out);
    if (p < end)
        hold_partial(p, size_t(end - p), out);
}

// The start of a line: held until its end or the next repaint.
void game_line_filter::hold_partial(const char *raw, size_t length, game_line_output &out) {
    if (partial_shown) {
        out.game_text(raw, length);
        line.append(raw, std::min(length, most_line_bytes - std::min(line.size(), most_line_bytes)));
    } else if (line.size() + length > most_line_bytes) {
        release_partial(out);
        out.game_text(raw, length);
    } else {
        line.append(raw, length);
    }
}

// The end of a line begun in an earlier read.
void game_line_filter::finish_held_line(const char *raw, size_t length, game_line_output &out) {
    if (partial_shown) {
        out.game_text(raw, length);
        if (line.size() < most_line_bytes)
            line.append(raw, std::min(length, most_line_bytes - line.size()));
        line_plain_text(line.data(), line.size(), plain, nullptr);
        rules.examine_triggers_only(plain.data(), plain.size());
        partial_shown = false;
    } else {
        line.append(raw, length);
        if (finished_line(line.data(), line.size(), out))
            add_to_run(line.data(), line.size());
        flush_run(out); // the run is in `line`, not in the block
    }
    line.clear();
}

// Whole lines: one pass over them all finds the few a rule may apply to;
// the rest go to the output together, as received.
void game_line_filter::show_whole_lines(const char *raw, size_t length, game_line_output &out) {
    marked.clear();
    rules.lines_to_examine(raw, length, marked);
    size_t shown = 0;
    for (const marked_line &m : marked) {
        const size_t start = m.start;
        if (start > shown)
            add_to_run(raw + shown, start - shown);
        const char *nl = static_cast<const char *>(std::memchr(raw + start, '\n', length - start));
        const size_t after = size_t(nl + 1 - raw);
        if (finished_line(raw + start, after - start, out, m.from))
            add_to_run(raw + start, after - start);
        shown = after;
    }
    if (shown < length)
        add_to_run(raw + shown, length - shown);
}

void game_line_filter::release_partial(game_line_output &out) {
    if (line.empty() || partial_shown)
        return;
    out.game_text(line.data(), line.size());
    partial_shown = true;
}

void game_line_filter::flush_run(game_line_output &out) {
    if (run_start && run_length)
        out.game_text(run_start, run_length);
    run_start = nullptr;
    run_length = 0;
}

bool game_line_filter::finished_line(const char *raw, size_t length, game_line_output &out, const scan_start &from) {
    size_t judged = std::min(length, most_line_bytes);
    // Most lines are judged where they lie; one with colour codes that a
    // rule may apply to is judged by its plain text.
    size_t ends = judged;
    while (ends && (raw[ends - 1] == '\n' || raw[ends - 1] == '\r'))
        ends--;
    if (!rules.examine_raw(raw, ends, verdict, from)) {
        line_plain_text(raw, judged, plain, nullptr);
        rules.examine(plain.data(), plain.size(), verdict);
    }
    if (!verdict.gag)
        return true;
    flush_run(out);
    return false;
}
