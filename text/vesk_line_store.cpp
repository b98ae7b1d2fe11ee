// Line store: appending, wrapping and rebuilding screen lines.
#include "text/vesk_line_store.h"

#include <algorithm>
#include <cstring>

vesk_line_store::vesk_line_store() {
    for (int i = 0; i < 256; i++)
        widths[i] = 1;
    max_width = 1;
    clear();
}

void vesk_line_store::set_widths(const int32_t table[256]) {
    max_width = 0;
    for (int i = 0; i < 256; i++) {
        widths[i] = std::max<int32_t>(table[i], 0);
        max_width = std::max(max_width, widths[i]);
    }
}

void vesk_line_store::set_wrap(bool on, int width) {
    wrap = on;
    wrap_px = width;
}

void vesk_line_store::clear() {
    // The growing line is replaced by a new one, so it keeps no number.
    numbered_base += sources.size();
    arena.clear();
    runs.clear();
    sources.clear();
    render.clear();
    tabs.clear();
    skipped_ends.clear();
    sources.push_back(source_line{0, 0, 0, 0});
    begin_render_line(0, 0);
}

void vesk_line_store::begin_render_line(uint32_t source_index, uint32_t start) {
    render.push_back(render_line{source_index, start});
    tail = wrap_scan();
    tail.start = tail.pos = tail.last_space = start;
}

// Walks the line from the scan position adding glyph widths. Returns where
// to break, or no_break while the line still fits (or cannot be broken).
// The scan state is only advanced over characters that fit, so a later call
// resumes where this one stopped.
uint32_t vesk_line_store::scan_for_break(const source_line &src, wrap_scan &scan) const {
    if (scan.unbreakable)
        return no_break;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(arena.data() + src.pos);
    const int64_t limit = wrap_px;
    while (scan.pos < src.length) {
        const unsigned char c = s[scan.pos];
        const int64_t w = widths[c];
        const uint32_t space = (c == ' ' || c == '\t') ? scan.pos + 1 : scan.last_space;
        if (scan.sum + w >= limit) {
            // Break after the last blank; else before this character; a
            // character that alone fills the width keeps the line whole.
            uint32_t at = space > scan.start ? space : scan.pos;
            if (at == scan.start) {
                scan.unbreakable = true;
                return no_break;
            }
            if (at >= src.length)
                return no_break; // only a trailing blank overflows: decide when more arrives
            return at;
        }
        scan.sum += w;
        scan.last_space = space;
        scan.pos++;
    }
    return no_break;
}

// Breaks the newest render line of a source line until it fits.
void vesk_line_store::wrap_source_tail(uint32_t source_index) {
    const source_line &src = sources[source_index];
    for (;;) {
        const uint32_t at = scan_for_break(src, tail);
        if (at == no_break)
            return;
        begin_render_line(source_index, at);
    }
}

void vesk_line_store::append(const char *text, size_t length, uint32_t rgb, uint8_t style) {
    rgb &= 0xffffffu;
    const char *p = text, *end = text + length;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *seg_end = nl ? nl : end;
        if (seg_end > p) {
            const uint32_t index = uint32_t(sources.size() - 1);
            source_line &src = sources.back();
            if (src.first_run == runs.size() || runs.back().rgb != rgb || runs.back().style != style)
                runs.push_back(run{src.length, rgb, style});
            arena.append(p, size_t(seg_end - p));
            src.length += uint32_t(seg_end - p);
            // Only a line that might be too wide is measured.
            if (wrap && uint64_t(src.length - tail.start) * uint64_t(max_width) >= uint64_t(std::max(wrap_px, 0)))
                wrap_source_tail(index);
        }
        if (!nl)
            break;
        sources.back().end_style = style;
        sources.push_back(source_line{arena.size(), 0, 0, uint32_t(runs.size())});
        begin_render_line(uint32_t(sources.size() - 1), 0);
        p = nl + 1;
    }
    drop_oldest_if_due();
}

void vesk_line_store::append_tab(uint32_t rgb, uint8_t style) {
    static const char spaces[tab_stop + 1] = "        ";
    const uint32_t count = tab_stop - sources.back().length % tab_stop;
    append(spaces, count, rgb, style);
    // Found after the append: it may have dropped the oldest lines and moved
    // the arena, never the growing line.
    tabs.push_back(arena.size() - count);
}

void vesk_line_store::set_line_limit(size_t lines) {
    limit = lines;
    chunk = std::max<size_t>(lines / 8, 1);
    drop_oldest_if_due();
}

void vesk_line_store::drop_oldest_if_due() {
    if (!limit || sources.size() < limit + chunk)
        return;
    // Never the growing line, nor a line a reader still waits for.
    size_t count = sources.size() - limit;
    if (hold < numbered_base + count)
        count = hold > numbered_base ? size_t(hold - numbered_base) : 0;
    if (count >= chunk)
        drop_oldest(count);
}

void vesk_line_store::drop_oldest(size_t count) {
    const uint64_t text_cut = sources[count].pos;
    const uint32_t run_cut = sources[count].first_run;
    // The first render line of the first kept source line.
    size_t lo = 0, hi = render.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (render[mid].source < count)
            lo = mid + 1;
        else
            hi = mid;
    }
    const size_t render_cut = lo;
    arena.erase_front(size_t(text_cut));
    runs.erase_front(run_cut);
    sources.erase_front(count);
    render.erase_front(render_cut);
    tabs.erase(tabs.begin(), std::lower_bound(tabs.begin(), tabs.end(), text_cut));
    for (size_t i = 0; i < tabs.size(); i++)
        tabs[i] -= text_cut;
    skipped_ends.clear();
    for (size_t i = 0; i < sources.size(); i++) {
        sources[i].pos -= text_cut;
        sources[i].first_run -= run_cut;
    }
    for (size_t i = 0; i < render.size(); i++)
        render[i].source -= uint32_t(count);
    numbered_base += count;
    render_dropped += render_cut;
    lines_dropped += count;
}

void vesk_line_store::rebuild() {
    render.resize_down(0);
    for (uint32_t i = 0; i < sources.size(); i++) {
        begin_render_line(i, 0);
        if (wrap && uint64_t(sources[i].length) * uint64_t(max_width) >= uint64_t(std::max(wrap_px, 0)))
            wrap_source_tail(i);
    }
}

uint32_t vesk_line_store::line_end(size_t index) const {
    if (index + 1 < render.size() && render[index + 1].source == render[index].source)
        return render[index + 1].start;
    return sources[render[index].source].length;
}

uint32_t vesk_line_store::line_length(int line) const {
    if (line < 0 || line > last_line())
        return 0;
    return line_end(size_t(line)) - render[size_t(line)].start;
}

const char *vesk_line_store::line_text(int line) const {
    if (line < 0 || line > last_line())
        return "";
    if (!arena.data())
        return "";
    const render_line &rl = render[size_t(line)];
    return arena.data() + sources[rl.source].pos + rl.start;
}

bool vesk_line_store::hard_end(int line) const {
    if (line < 0 || line >= last_line())
        return false;
    return render[size_t(line) + 1].source != render[size_t(line)].source;
}

int64_t vesk_line_store::line_width(int line) const {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line_text(line));
    int64_t sum = 0;
    for (uint32_t i = 0, n = line_length(line); i < n; i++)
        sum += widths[s[i]];
    return sum;
}

size_t vesk_line_store::memory_bytes() const {
    return arena.resident_bytes() + runs.resident_bytes() + sources.resident_bytes() + render.resident_bytes() +
           tabs.capacity() * sizeof(uint64_t) + skipped_ends.capacity();
}

bool vesk_line_store::numbered_line(uint64_t number, line_view &out) const {
    if (number < numbered_base || number - numbered_base >= sources.size())
        return false;
    const size_t index = size_t(number - numbered_base);
    const source_line &src = sources[index];
    const uint32_t run_end = index + 1 < sources.size() ? sources[index + 1].first_run : uint32_t(runs.size());
    out.text = arena.data() + src.pos;
    out.length = src.length;
    out.runs = runs.data() + src.first_run;
    out.run_count = run_end - src.first_run;
    return true;
}

size_t vesk_line_store::source_at(uint64_t pos) const {
    // The last line that starts at or before pos; an empty line shares its
    // start with the next, and the later one holds the text.
    size_t lo = 0, hi = sources.size();
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (sources[mid].pos <= pos)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

int vesk_line_store::render_line_of(uint64_t number, uint32_t offset) const {
    if (number < numbered_base || number - numbered_base >= sources.size())
        return -1;
    const uint32_t index = uint32_t(number - numbered_base);
    // The last render line of that source starting at or before offset.
    size_t lo = 0, hi = render.size();
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        const render_line &r = render[mid];
        if (r.source < index || (r.source == index && r.start <= offset))
            lo = mid;
        else
            hi = mid;
    }
    return int(lo);
}
