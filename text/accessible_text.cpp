// The accessible text model: unit spans, the main display's recent lines.
#include "text/accessible_text.h"

#include <algorithm>

namespace {

bool word_char(char c) { return c != ' ' && c != '\t' && c != '\n'; }

// Whether a unit of the given kind starts (or, for the "end" kinds, ends)
// at position p of the text.
bool boundary_at(std::string_view text, int p, text_unit unit) {
    const int n = int(text.size());
    switch (unit) {
    case text_unit::character:
        return true;
    case text_unit::word_start:
        return p < n && word_char(text[size_t(p)]) && (p == 0 || !word_char(text[size_t(p) - 1]));
    case text_unit::word_end:
        return p > 0 && word_char(text[size_t(p) - 1]) && (p == n || !word_char(text[size_t(p)]));
    case text_unit::line_start:
        return p == 0 || text[size_t(p) - 1] == '\n';
    case text_unit::line_end:
        return p < n && text[size_t(p)] == '\n';
    }
    return false;
}

} // namespace

// From the boundary at or before the offset to the boundary after it.
text_span text_unit_at(std::string_view text, int offset, text_unit unit) {
    const int n = int(text.size());
    if (offset < 0)
        offset = 0;
    if (offset >= n)
        return {n, n};
    text_span span;
    int s = offset;
    while (s > 0 && !boundary_at(text, s, unit))
        s--;
    span.start = s;
    int e = offset + 1;
    while (e < n && !boundary_at(text, e, unit))
        e++;
    span.end = e;
    return span;
}

text_span text_unit_before(std::string_view text, int offset, text_unit unit) {
    const text_span here = text_unit_at(text, offset, unit);
    if (here.start <= 0)
        return {0, 0};
    return text_unit_at(text, here.start - 1, unit);
}

text_span text_unit_after(std::string_view text, int offset, text_unit unit) {
    const text_span here = text_unit_at(text, offset, unit);
    return text_unit_at(text, here.end, unit);
}

accessible_text_source::~accessible_text_source() {
    if (sink)
        sink->source_gone();
}

void accessible_text_source::attach(accessible_text_sink *to) {
    sink = to;
    attached();
}

accessible_line_window::accessible_line_window(int max_lines, size_t announce_bytes)
    : max_lines(max_lines > 0 ? max_lines : 1), announce_bytes(announce_bytes > 0 ? announce_bytes : 1) {}

void accessible_line_window::attached() {
    if (!sink || opened)
        return;
    opened = true;
    if (on_open)
        on_open();
}

std::string_view accessible_line_window::accessible_text() { return std::string_view(buffer).substr(head); }

void accessible_line_window::append_lines(const vesk_line_store &store, uint64_t first, uint64_t end) {
    vesk_line_store::line_view line;
    for (uint64_t number = first; number < end; number++) {
        if (!store.numbered_line(number, line))
            continue;
        const char *text = line.text;
        size_t length = line.length;
        const size_t prefix = skipped_prefix.size();
        if (prefix && length >= prefix && skipped_prefix.compare(0, prefix, text, prefix) == 0) {
            if (length == prefix)
                continue;
            text += prefix;
            length -= prefix;
        }
        // One pass from the store into the window, the line end included.
        const size_t at = buffer.size();
        buffer.resize(at + length + 1);
        char *out = &buffer[at];
        for (size_t i = 0; i < length; i++)
            out[i] = accessible_char(text[i]);
        out[length] = '\n';
        line_lengths.push_back(uint32_t(length + 1));
    }
}

void accessible_line_window::drop_front(int lines) {
    size_t removed = 0;
    for (int i = 0; i < lines && !line_lengths.empty(); i++) {
        removed += line_lengths.front();
        line_lengths.pop_front();
    }
    if (removed == 0)
        return;
    head += removed;
    // The dropped text is given back once it is half the buffer, so the
    // copy costs at most as much as the text appended since the last one.
    if (head > buffer.size() / 2) {
        buffer.erase(0, head);
        head = 0;
    }
    if (sink)
        sink->text_removed(0, int(removed));
}

void accessible_line_window::fill(const vesk_line_store &store) {
    buffer.clear();
    head = 0;
    line_lengths.clear();
    const uint64_t end = store.end_line_number() - 1; // the last line still grows
    uint64_t first = store.first_line_number();
    if (end > first + uint64_t(max_lines))
        first = end - uint64_t(max_lines);
    if (end > first)
        append_lines(store, first, end);
    next_number = std::max(end, store.first_line_number());
}

void accessible_line_window::fill_with_growing_line(const vesk_line_store &store) {
    fill(store);
    const uint64_t growing = store.end_line_number() - 1;
    vesk_line_store::line_view line;
    if (store.end_line_number() > store.first_line_number() && store.numbered_line(growing, line) && line.length)
        append_lines(store, growing, growing + 1);
}

void accessible_line_window::lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end) {
    first = std::max(first, next_number);
    if (end <= first)
        return;
    next_number = end;
    // Lines that would drop off at once are never read.
    if (end - first > uint64_t(max_lines))
        first = end - uint64_t(max_lines);
    const int incoming = int(end - first);
    const int overflow = line_count() + incoming - max_lines;
    if (overflow > 0)
        drop_front(overflow);
    size_t offset = buffer.size() - head;
    const size_t start = line_lengths.size();
    append_lines(store, first, end);
    if (!sink)
        return;
    // The event starts at the first new line that fits the announcement's
    // size; a last line longer than that is announced by its tail.
    const size_t total = buffer.size() - head;
    size_t from = total;
    for (size_t i = line_lengths.size(); i > start; i--) {
        const size_t line = line_lengths[i - 1];
        if (total - (from - line) > announce_bytes)
            break;
        from -= line;
    }
    if (from == total && total > offset)
        from = std::max(offset, total - announce_bytes);
    offset = std::max(offset, from);
    if (total > offset)
        sink->text_inserted(int(offset), int(total - offset));
}

void accessible_line_window::display_cleared() {
    const int length = int(buffer.size() - head);
    buffer.clear();
    head = 0;
    line_lengths.clear();
    if (sink && length > 0)
        sink->text_removed(0, length);
}

std::string_view accessible_value_text::accessible_text() {
    text.clear();
    if (make)
        make(text);
    for (char &c : text)
        c = accessible_char(c);
    return text;
}
