// Group status lines, rows, gauges and tooltips of the group display.
#include "panels/group_display_model.h"

#include "core/log.h"
#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"

#include <algorithm>
#include <climits>

namespace {

// Each gauge has a fill colour for its body and a brighter edge colour for its top line; the two
// frame greys separate side-by-side gauges from stacked ones.
const vesk_rgb white(255, 255, 255), black(0, 0, 0);
const vesk_rgb hp_fill(160, 0, 0), hp_edge(255, 64, 128);
const vesk_rgb mana_fill(0, 64, 160), mana_edge(64, 128, 255);
const vesk_rgb move_fill(192, 192, 0), move_edge(255, 255, 128);
const vesk_rgb side_frame(128, 128, 128), stacked_frame(64, 64, 64);

// A blank here excludes newlines, and a line ends at "\n", at "\r", or at the end of the buffer,
// so values never run across lines.
bool blank(char c) { return c == ' ' || c == '\t'; }
bool line_end(const char *p, const char *end) { return p >= end || *p == '\n' || *p == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and at least one digit; the value saturates at the int
// range. Moves past the rest of the word and the blanks after it.
bool read_value(const char *&p, const char *end, int &value) {
    // On failure p is left unchanged. For example, "+12abc  7" reads 12 and leaves p at "7", while
    // a lone "-" fails.
    const char *at = p;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        at++;
    }
    if (at >= end || !digit(*at))
        return false;
    long long v = 0;
    for (; at < end && digit(*at); at++) {
        v = v * 10 + (*at - '0');
        // Capping at INT_MAX + 1 keeps the loop from overflowing and lets a negative value reach
        // exactly INT_MIN: "-2147483648" reads as INT_MIN, and a longer positive number clamps to
        // INT_MAX.
        if (v > 1LL + INT_MAX)
            v = 1LL + INT_MAX; // saturated; stays above any int
    }
    if (negative)
        v = -v;
    value = static_cast<int>(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
    while (at < end && !blank(*at) && *at != '\n' && *at != '\r')
        at++;
    while (at < end && blank(*at))
        at++;
    p = at;
    return true;
}

// Returns the character after the next "\n", or end if there is none; a "\r" before the "\n" is
// passed over with the rest of the line.
const char *next_line(const char *p, const char *end) {
    while (p < end && *p != '\n')
        p++;
    return p < end ? p + 1 : end;
}

} // namespace

// Six values come first; draw_row uses them as three current/maximum pairs for the hp, mana and
// move gauges. A name starting with '-' or '.' marks a dash or dot entry: the marker is dropped,
// and a '-' or '.' just before the line's end is dropped too. For example, "10 20 5 5 30 40 -Rat-"
// gives a dash entry named "Rat". On a bad value, out may already hold some of the values.
const char *group_display_model::parse_update_line(const char *text, const char *end, group_entry &out,
                                                   int *bad_offset) {
    const char *p = text;
    for (int i = 0; i < 6; i++) {
        if (!read_value(p, end, out.values[i])) {
            if (bad_offset)
                *bad_offset = i;
            if (log_level >= 2)
                log_printf("vesk_group_display::parse_update_line() - bad value at offset %d.\n", i);
            return nullptr;
        }
    }
    out.name.clear();
    out.kind = group_kind::member;
    if (p < end && (*p == '-' || *p == '.')) {
        out.kind = *p == '-' ? group_kind::dash_entry : group_kind::dot_entry;
        p++;
        const char *start = p;
        while (!line_end(p, end)) {
            if ((*p == '-' || *p == '.') && line_end(p + 1, end))
                break;
            p++;
        }
        out.name.assign(start, std::min<size_t>(p - start, name_capacity));
    } else {
        const char *start = p;
        while (!line_end(p, end))
            p++;
        out.name.assign(start, std::min<size_t>(p - start, name_capacity));
    }
    return next_line(p, end);
}

// The list is cleared before parsing, so bad input leaves it empty or partly filled. The first
// line that fails to parse stops the rest, and at most max_members rows are kept. It returns true
// only when at least one row was read.
bool group_display_model::update(const char *data, int length) {
    members.clear();
    if (!data || length <= 0)
        return false;
    const char *p = data, *end = data + length;
    while (p < end && static_cast<int>(members.size()) < max_members) {
        group_entry m;
        const char *next = parse_update_line(p, end, m, nullptr);
        if (!next)
            break;
        members.push_back(std::move(m));
        p = next;
    }
    return !members.empty();
}

// T is the font's line height. R is the member row height and r is the height of dash and dot
// rows; for example, T = 16 gives R = 26 and r = 14. Both must be measured before panel_height,
// render or tooltip_at.
void group_display_model::measure(const vesk_glyph_set &font) {
    int T = 0;
    font.GetTextExtent("Abcdefg", nullptr, &T);
    R = 2 * T - 6;
    r = T - 2;
}

// Each row adds one pixel of spacing, and there are 7 pixels besides; 6 of those go when there are
// no dash or dot rows. For example, 3 members and 2 other rows with R = 26 and r = 14 give 78 + 28
// + 5 + 7 = 118.
int group_display_model::panel_height() const {
    int m = 0, k = 0;
    for (const group_entry &g : members)
        (g.kind == group_kind::member ? m : k)++;
    int h = m * R + k * r + m + k + 7;
    return k == 0 ? h - 6 : h;
}

// Shared by render and tooltip_at, so hit-testing follows the same geometry as drawing. Rows start
// at y = 1, and each is d high plus one pixel. The first dash entry, but not a dot entry, opens a
// gap: 4 pixels with a separator line on its first pixel, or 3 pixels and no line if nothing has
// been drawn yet.
template <class Row, class Separator> void group_display_model::walk_rows(Row visit, Separator separator) const {
    int y = 1, drawn = 0;
    bool dash_seen = false;
    for (const group_entry &g : members) {
        if (g.kind == group_kind::dash_entry && !dash_seen) {
            dash_seen = true;
            if (drawn > 0) {
                y += 1;
                separator(y);
            }
            y += 3;
        }
        const int d = g.kind == group_kind::member ? R : r;
        visit(g, y, d);
        y += d + 1;
        drawn++;
    }
}

// Rows get W - 2 pixels of width, and separators run from x = 2 to W - 3. The frame is drawn last
// so it lies over the rows' edges.
void group_display_model::render(vesk_bitmap &b, const vesk_glyph_set &font, const vesk_rgb &frame) const {
    const int W = b.width();
    b.Clear(&black);
    walk_rows([&](const group_entry &g, int y, int d) { draw_row(b, font, g, y, W - 2, d); },
              [&](int y) { b.DrawLine(2, y, W - 3, y, &frame); });
    b.DrawRoundedFrame(&frame);
}

// Each row's span [y, y + d] includes its spacing pixel and does not overlap the next row, so at
// most one row matches. When nothing matches, out is emptied.
bool group_display_model::tooltip_at(int py, std::string &out) const {
    bool found = false;
    walk_rows(
        [&](const group_entry &g, int y, int d) {
            if (!found && py >= y && py <= y + d) {
                out = "Status for group member '" + g.name + "'.";
                found = true;
            }
        },
        [](int) {});
    if (!found)
        out.clear();
    return found;
}

void group_display_model::draw_row(vesk_bitmap &b, const vesk_glyph_set &font, const group_entry &g, int y, int c,
                                   int d) const {
    const int x = 1;
    // Mode 1 stacks three gauges in about 7/16 of the width; otherwise three sit side by side. For
    // example, c = 100 gives 39 in mode 1 and 29 otherwise, with the side-by-side gauges at x 4,
    // 36 and 68, ending at 97.
    int gw = display_mode == 1 ? 7 * (c - 3) / 16 - 3 : (c - 3) / 3 - 3;
    gw = std::max(gw, 1);
    int tw = 0, th = 0;
    font.GetTextExtent(g.name.c_str(), &tw, &th);
    const bool column = placement == group_placement::window_column;
    const int *v = g.values;
    int name_x, name_y;
    // Dash and dot rows show only the hp and move gauges, each (d - 3) / 2 high (5 when r = 14).
    // The name is placed right of the gauges in a window column; elsewhere it is right-aligned but
    // never overlaps them.
    if (g.kind != group_kind::member) {
        name_x = column ? gw + 6 : std::max(c - tw, gw + 6);
        name_y = std::max(y + (d - th) / 2, 1);
        const int m = d < 5 ? 1 : (d - 3) / 2;
        const int y1 = std::max(y + 1, 1);
        draw_gauge(b, x + 3, y1, gw, m, v[0], v[1], hp_fill, hp_edge, false);
        draw_gauge(b, x + 3, y1 + m + 1, gw, m, v[4], v[5], move_fill, move_edge, false);
    } else if (display_mode == 1) {
        name_x = gw + 6;
        name_y = std::max(y + 1 + (d - th) / 2, 1);
        const int m = d < 7 ? 1 : (d - 4) / 3;
        const int y1 = std::max(y + 2, 1);
        draw_gauge(b, x + 3, y1, gw, m, v[0], v[1], hp_fill, hp_edge, false);
        draw_gauge(b, x + 3, y1 + (m + 1), gw, m, v[2], v[3], mana_fill, mana_edge, false);
        draw_gauge(b, x + 3, y1 + 2 * (m + 1), gw, m, v[4], v[5], move_fill, move_edge, false);
    } else {
        name_x = column ? 3 : c - tw;
        name_y = y;
        // Side-by-side gauges are d / 4 high and sit near the row's bottom while the name takes
        // the top; for example, d = 26 gives m = 6 and y1 = y + 17.
        const int m = d < 4 ? 1 : d / 4;
        const int y1 = std::max(y + d - 3 * m / 2, 1);
        draw_gauge(b, x + 3, y1, gw, m, v[0], v[1], hp_fill, hp_edge, true);
        draw_gauge(b, x + gw + 6, y1, gw, m, v[2], v[3], mana_fill, mana_edge, true);
        draw_gauge(b, x + 2 * gw + 9, y1, gw, m, v[4], v[5], move_fill, move_edge, true);
    }
    b.DrawTextTransparent(font, g.name.c_str(), name_x, name_y, &white);
}

// Nothing is drawn when both numbers are 0 or less. The fill width is computed in 64 bits and
// clamped to 0..w, and a maximum below 1 counts as 1. For example, w = 40, value 15 and maximum 60
// give F = 10; value 5 with maximum 0 fills all of w.
void group_display_model::draw_gauge(vesk_bitmap &b, int gx, int gy, int w, int h, int value, int maximum,
                                     const vesk_rgb &fill, const vesk_rgb &edge, bool side_by_side) const {
    if (value <= 0 && maximum <= 0)
        return;
    const long long max1 = maximum < 1 ? 1 : maximum;
    const int F = static_cast<int>(
        std::min<long long>(std::max<long long>(static_cast<long long>(w) * value / max1, 0), w));
    const int E = gx + w;
    const bool column = placement == group_placement::window_column;
    const vesk_rgb &frame = side_by_side ? side_frame : stacked_frame;
    // The midline is drawn before the fill, so it shows only through the unfilled part.
    if (side_by_side)
        b.DrawLine(gx + 1, gy - 1 + h / 2, E - 2, gy - 1 + h / 2, &frame);
    int x1, x2, boundary;
    // A window column fills from the left and other placements fill from the right; inverted_bars
    // fills the complement instead. In the inverted spans one end lies on the boundary pixel,
    // which is why the test above is strict. For example, a full inverted column gauge gives x1 =
    // x2 = E - 1 and draws no fill.
    if (column) {
        boundary = gx - 1 + F;
        if (!inverted_bars)
            x1 = gx, x2 = gx - 1 + F;
        else
            x1 = gx - 1 + F, x2 = E - 1;
    } else {
        boundary = E - F;
        if (!inverted_bars)
            x1 = E - F, x2 = E - 1;
        else
            x1 = gx, x2 = E - F;
    }
    // An empty span (nothing to fill) draws nothing: a rectangle call would
    // order its corners and paint two columns.
    const bool span = inverted_bars ? x1 < x2 : x1 <= x2;
    if (span) {
        b.DrawFilledRectangle(x1, gy + 1, x2, gy + h - 2, &fill);
        b.DrawLine(x1, gy, x2, gy, &edge);
    }
    // A black pixel on the top row marks where the fill ends.
    b.SetPixel(boundary, gy, &black);
    // Stacked gauges get an L-shaped frame, a vertical side and a bottom line, on the side that
    // depends on placement and inversion.
    if (!side_by_side) {
        if (column && !inverted_bars) {
            b.DrawLine(gx - 1, gy - 1, gx - 1, gy + h - 1, &frame);
            b.DrawLine(gx, gy + h - 1, E - 2, gy + h - 1, &frame);
        } else if (column) {
            b.DrawLine(E - 1, gy, E - 1, gy + h - 1, &frame);
            b.DrawLine(gx, gy + h - 1, E - 2, gy + h - 1, &frame);
        } else if (!inverted_bars) {
            b.DrawLine(E, gy - 1, E, gy + h - 1, &frame);
            b.DrawLine(gx + 1, gy + h - 1, E - 1, gy + h - 1, &frame);
        } else {
            b.DrawLine(gx - 1, gy, gx - 1, gy + h - 1, &frame);
            b.DrawLine(gx, gy + h - 1, E - 1, gy + h - 1, &frame);
        }
    } else {
        // Side-by-side gauges get a second black mark near the bottom, and vertical frame lines at
        // both ends, w pixels apart.
        const int corner = !inverted_bars ? boundary : (column ? E - 1 : gx);
        b.SetPixel(corner, gy + h - 2, &black);
        const int X = column ? gx - 1 : gx;
        b.DrawLine(X, gy - 1, X, gy + h - 1, &frame);
        b.DrawLine(X + w, gy - 1, X + w, gy + h - 1, &frame);
    }
}
