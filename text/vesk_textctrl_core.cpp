// Text control model: adding text, scrolling and the following/frozen view.
#include "text/vesk_textctrl_core.h"

#include "core/log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

const vesk_rgb vesk_textctrl_core::selection_background(64, 64, 64);
const vesk_rgb vesk_textctrl_core::match_background(128, 96, 0);
const vesk_rgb vesk_textctrl_core::current_match_background(255, 200, 0);
const vesk_rgb vesk_textctrl_core::current_match_foreground(0, 0, 0);

// host may be null; every call on it below is guarded.
vesk_textctrl_core::vesk_textctrl_core(vesk_textctrl_host *h) : host(h) {}

void vesk_textctrl_core::set_font(const vesk_glyph_set *glyphs, bool compact) {
    font = glyphs;
    int32_t widths[256];
    // Byte values 128-255 reuse the width of the glyph 128 below them, since glyph() is given c &
    // 127.
    for (int c = 0; c < 256; c++) {
        const vesk_bitmap *g = glyphs ? glyphs->glyph(c & 127) : nullptr;
        widths[c] = g ? g->width() : 0;
    }
    int f_height = 0;
    if (glyphs)
        glyphs->GetGlyphSize('f', nullptr, &f_height);
    // Line height is the height of the 'f' glyph, one less when compact and never below 1; with no
    // font it is 1.
    line_height = std::max(f_height - (compact ? 1 : 0), 1);
    glyphs_fill_rows = glyphs != nullptr;
    glyph_overhang = 0;
    for (int c = 0; c < 128 && glyphs; c++) {
        const vesk_bitmap *g = glyphs->glyph(c);
        // glyphs_fill_rows stays true only if every printable ASCII glyph exists and is at least a
        // line high. glyph_overhang covers every glyph, control codes included.
        if (c >= 32 && c <= 126)
            glyphs_fill_rows = glyphs_fill_rows && g && g->height() >= line_height;
        if (g)
            glyph_overhang = std::max(glyph_overhang, g->height() - line_height);
    }
    // Only the store's update takes the lock; the fields above are written unlocked.
    std::lock_guard<std::mutex> lock(mutex);
    lines.set_widths(widths);
    full_repaint = true;
}

vesk_textctrl_core::text_area vesk_textctrl_core::area() const {
    int inset = 0;
    if (frame_enabled) {
        const frame_settings &f = current_frame();
        // The inset is capped at half the client height, and right is kept at least at left, so a
        // tiny window still gives a non-negative width.
        inset = std::min(f.outer_width + f.inner_width, client_h / 2);
    }
    return text_area{inset, inset, std::max(client_w - inset - scrollbar_width, inset), client_h - inset};
}

void vesk_textctrl_core::set_client_size(int width, int height) {
    // Sizes are clamped to 1. area() is computed before the lock is taken, and the store wraps at
    // the width between the insets.
    client_w = std::max(width, 1);
    client_h = std::max(height, 1);
    const text_area a = area();
    std::lock_guard<std::mutex> lock(mutex);
    lines.set_wrap(wrap, a.right - a.left);
    full_repaint = true;
}

void vesk_textctrl_core::set_frame(bool enabled, bool only_when_frozen) {
    frame_enabled = enabled;
    frame_only_frozen = only_when_frozen;
    set_client_size(client_w, client_h);
}

void vesk_textctrl_core::set_linewrap(bool on) {
    wrap = on;
    // set_client_size hands the new wrap flag to the store before the lines are rebuilt.
    set_client_size(client_w, client_h);
    rebuild_lines();
    update_scrollbar();
}

void vesk_textctrl_core::rebuild_lines() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.rebuild();
        // Screen line numbers changed: an old selection would point elsewhere.
        sel_active = false;
        capturing = false;
        full_repaint = true;
    }
    // Outside the lock, a following view jumps to the new last line; a frozen one is pulled back
    // only if it now lies past the end.
    if (!frozen || view > lines.last_line())
        view = lines.last_line();
}

void vesk_textctrl_core::add_text(const char *text) {
    if (text)
        add_text(text, std::strlen(text));
}

void vesk_textctrl_core::add_text(const char *text, size_t length) {
    std::lock_guard<std::mutex> lock(mutex);
    add_text_unlocked(text, length);
}

// After text was stored: the view follows it, and keeps its place when the
// oldest lines went.
inline void vesk_textctrl_core::text_added(uint64_t dropped_before) {
    if (lines.dropped_render_lines() != dropped_before)
        render_lines_dropped(lines.dropped_render_lines() - dropped_before);
    if (!frozen)
        view = lines.last_line();
}

void vesk_textctrl_core::add_text_unlocked(const char *text, size_t length) {
    if (!text)
        return;
    // After clear_all, leading newlines are only reported to the store and dropped, even across
    // calls, until text other than a newline arrives.
    if (skip_newlines) {
        while (length && *text == '\n') {
            lines.skipped_line_end(run_style);
            text++;
            length--;
        }
        if (!length)
            return; // still only blank lines since the clearing
        skip_newlines = false;
    }
    // The foreground is packed once, so all of this call's text gets the colour in force when the
    // call began.
    const uint32_t rgb = fg.packed();
    const uint64_t dropped_before = lines.dropped_render_lines();
    const char *p = text, *end = text + length;
    // The next tab and carriage return, found by memchr (game text seldom
    // has either) and looked for again only once passed.
    auto next = [end](const char *from, char c) {
        const void *at = std::memchr(from, c, size_t(end - from));
        return at ? static_cast<const char *>(at) : end;
    };
    const char *tab = next(p, '\t'), *cr = next(p, '\r');
    // Example "a\tb\rc": "a" is appended, then a tab; then "b", after which the carriage return is
    // dropped with no output; then "c" up to the end.
    while (p < end) {
        // Plain stretch up to the next tab or carriage return.
        if (tab < p)
            tab = next(p, '\t');
        if (cr < p)
            cr = next(p, '\r');
        const char *q = std::min(tab, cr);
        if (q > p)
            lines.append(p, size_t(q - p), rgb, run_style);
        if (q < end && *q == '\t')
            lines.append_tab(rgb, run_style);
        // Stepping past q skips the tab or carriage return. At the end p passes end and the loop
        // stops.
        p = q + 1;
    }
    text_added(dropped_before);
}

// The oldest screen lines went (the scrollback limit): the view and the
// selection keep showing the same text, at indexes that many lower. A
// selection that started in the dropped text now starts at the top.
void vesk_textctrl_core::render_lines_dropped(uint64_t count) {
    const int n = int(std::min<uint64_t>(count, uint64_t(INT32_MAX)));
    view = std::max(view - n, 0);
    // The selection is dropped only if its end lay in the dropped text; one that merely started
    // there stays active.
    if (sel_active && sel_end.line < n) {
        sel_active = false;
        capturing = false;
    }
    for (text_position *p : {&anchor, &sel_end_raw, &sel_start, &sel_end}) {
        if (p->line < n)
            *p = text_position{};
        else
            p->line -= n;
    }
    full_repaint = true;
}

void vesk_textctrl_core::set_colours(const vesk_rgb &foreground, const vesk_rgb &background) {
    fg = foreground;
    bg = background;
    // Drawn text keeps its own colours: only a new background repaints all.
    if (!(paint_bg == background))
        full_repaint = true;
    paint_bg = background;
}

void vesk_textctrl_core::clear_all() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        sel_active = false;
        capturing = false;
        lines.clear();
        view = 0;
        // Newlines that arrive right after a clear are swallowed by add_text_unlocked.
        skip_newlines = true;
        full_repaint = true;
    }
    update_scrollbar();
}

int vesk_textctrl_core::page() const { return std::max(client_h / line_height, 1); }

// Half the rows, rounded down and at least 1: a 25-row page scrolls by 12.
int vesk_textctrl_core::half_page() const { return std::max(page() * 50 / 100, 1); }

void vesk_textctrl_core::update_scrollbar() {
    if (host)
        host->set_scrollbar(std::max(view - page(), 0), page(), lines.last_line());
}

void vesk_textctrl_core::follow_bottom() {
    if (following)
        return;
    following = true;
    frozen = false;
    view = lines.last_line();
    full_repaint = true;
    update_scrollbar();
    if (host) {
        host->request_refresh();
        host->notify_scroll_lock_change(1);
    }
}

void vesk_textctrl_core::freeze_view() {
    if (!following)
        return;
    // With lock_free set the view keeps following; a repaint and the scroll-lock notice still go
    // out, reporting following as 1.
    if (!lock_free) {
        following = false;
        frozen = true;
    }
    full_repaint = true;
    if (host) {
        host->request_refresh();
        host->notify_scroll_lock_change(following);
    }
}

void vesk_textctrl_core::scroll_lines(int n) {
    const int last = lines.last_line();
    // 64-bit arithmetic keeps a large n from overflowing. The view stays at least at page() - 1,
    // so a store shorter than a page always follows. Example: last 500, view 480, n 30 gives 510,
    // which is cut to 500 and resumes following.
    int64_t target = int64_t(view) + n;
    target = std::max<int64_t>(target, page() - 1);
    target = std::min<int64_t>(target, last);
    if (target >= last) {
        view = last;
        follow_bottom();
    } else {
        if (following)
            freeze_view();
        view = int(target);
    }
    update_scrollbar();
    if (host)
        host->request_refresh();
}

void vesk_textctrl_core::scrollbar_moved(int thumb_position) {
    const int last = lines.last_line();
    const int64_t target = int64_t(thumb_position) + page();
    if (target >= last) {
        view = last;
        follow_bottom();
    } else {
        if (following)
            freeze_view();
        view = int(std::max<int64_t>(target, 0));
    }
    if (host)
        host->request_refresh();
}

search_hit vesk_textctrl_core::find(const search_query &query, search_direction direction) {
    int line = -1;
    search_hit hit;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The same text and case with marks already on continues from the current match; any other
        // query starts without one.
        const bool same = marks_on && query.text == marks_query.text && query.match_case == marks_query.match_case;
        hit = search_store(lines, query, direction, same ? &marks_current : nullptr);
        marks_on = !query.text.empty();
        marks_query = query;
        if (hit.found)
            marks_current = hit;
        else
            marks_current = search_hit();
        // The render line is found under the lock; show_render_line runs after the lock is
        // released, since it calls the host.
        if (hit.found)
            line = lines.render_line_of(hit.line, hit.offset);
        full_repaint = true;
    }
    if (line >= 0)
        show_render_line(line);
    else if (host)
        host->request_refresh();
    return hit;
}

void vesk_textctrl_core::end_search() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        marks_on = false;
        marks_current = search_hit();
        full_repaint = true;
    }
    if (host)
        host->request_refresh();
}

// Freezes the view with `line` about half a page above the bottom.
void vesk_textctrl_core::show_render_line(int line) {
    const int last = lines.last_line();
    if (following)
        freeze_view();
    int target = std::min(line + half_page(), last);
    target = std::max(target, std::min(page() - 1, last));
    view = std::max(target, std::min(line, last));
    full_repaint = true;
    update_scrollbar();
    if (host)
        host->request_refresh();
}
