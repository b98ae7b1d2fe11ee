// Values, layout, picture and tooltips of the gauges strip.
#include "panels/status_display_model.h"

#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

const vesk_rgb white(255, 255, 255), black(0, 0, 0);
const vesk_rgb hp_fill(128, 0, 0), hp_edge(255, 32, 32);
const vesk_rgb mana_fill(0, 64, 160), mana_edge(64, 96, 255);
const vesk_rgb move_fill(160, 160, 0), move_edge(255, 255, 64);
const vesk_rgb enemy_fill(128, 64, 32), enemy_edge(255, 128, 64);

// Label templates of each text mode, widest first: hp, mana, move, experience.
const char *const templates[3][4] = {
    {" hp:0000/0000   ", " mana:0000/0000   ", " move:0000/0000   ", " exp: FULL "},
    {" hp:0000/0000 ", " mn:0000/0000 ", " mv:0000/0000 ", " xp: FULL"},
    {" hp:0000  ", " mn:0000  ", " mv:0000  ", " xp: FULL"},
};
// One row per text mode, matching the label templates; mode 2 prints only the current value.
const char *const bar_formats[3][3] = {
    {" hp:%4d/%d", " mana:%4d/%d", " move:%4d/%d"},
    {" hp:%4d/%d", " mn:%4d/%d", " mv:%4d/%d"},
    {" hp:%4d", " mn:%4d", " mv:%4d"},
};

int text_width(const vesk_glyph_set &font, const char *text, int *height = nullptr) {
    int w = 0, h = 0;
    font.GetTextExtent(text, &w, &h);
    if (height)
        *height = h;
    return w;
}

// Both edges count, so a w by h gauge answers over w + 1 by h + 1 pixels.
bool inside(int x, int y, int gx, int top, int w, int h) {
    return x >= gx && x <= gx + w && y >= top && y <= top + h;
}

long long clamp64(long long v, long long lo, long long hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

// Even slots (current values) start at -1 and odd slots (maxima) at 1.
void status_display_model::reset() {
    for (int i = 0; i < bar_count; i++)
        bars[i] = (i % 2) ? 1 : -1;
    for (int &v : exp)
        v = 0;
    percent = -1;
    name = "(no enemy)";
}

// values must hold bar_count entries; the result says whether any of them differed.
bool status_display_model::set_bar_values(const int *values) {
    bool changed = false;
    for (int i = 0; i < bar_count; i++) {
        changed |= bars[i] != values[i];
        bars[i] = values[i];
    }
    return changed;
}

bool status_display_model::set_enemy(int new_percent, const char *new_name) {
    bool changed = new_percent != percent;
    percent = new_percent;
    if (!new_name)
        new_name = "";
    // Names are compared and kept only up to name_capacity bytes, so names differing beyond that
    // count as equal.
    size_t length = strnlen(new_name, name_capacity);
    if (name.compare(0, std::string::npos, new_name, length) != 0) {
        name.assign(new_name, length);
        changed = true;
    }
    return changed;
}

// Values are sorted largest first so render draws the longest bar under the shorter ones. Because
// the comparison comes after sorting, the same values in another order count as no change.
bool status_display_model::set_exp_values(const int *values) {
    int sorted[exp_count];
    std::copy(values, values + exp_count, sorted);
    std::sort(sorted, sorted + exp_count, std::greater<int>());
    bool changed = !std::equal(sorted, sorted + exp_count, exp);
    std::copy(sorted, sorted + exp_count, exp);
    return changed;
}

void status_display_model::set_switches(bool hp_bars, bool exp_bar, bool enemy_bar) {
    hp_on = hp_bars;
    exp_on = exp_bar;
    enemy_on = enemy_bar;
}

// A maximum below 1 counts as 1, and the result is held in 0..w. For example, w 100, value 37 and
// maximum 120 give 3700 / 120 = 30; a value over the maximum fills w.
int status_display_model::fill_length(long long value, long long maximum, int w) {
    if (maximum < 1)
        maximum = 1;
    return static_cast<int>(clamp64(static_cast<long long>(w) * value / maximum, 0, w < 0 ? 0 : w));
}

void status_display_model::lay_out(int W, int H, const vesk_glyph_set &font) {
    const bool P = hp_on, X = exp_on, E = enemy_on;
    int T = 0;
    // Experience alone: one gauge two thirds of the width, with T taken from its label's height.
    if (!E && !P && X) {
        lay.exp_x = 10;
        lay.gauge_width = 2 * W / 3;
        text_width(font, " exp:FULL ", &T);
    } else {
        // Four gauges show when hp and experience are on without the enemy. Otherwise there are
        // three, and the enemy gauge shares x1 with the health gauge.
        const bool four = !E && P && X;
        const int n = four ? 4 : 3;
        const int threshold = W / (four ? 10 : 7);
        int found = -1, w = 0;
        // Modes are tried widest first until the room left per gauge beats W / 10 (four gauges) or
        // W / 7 (three). With W 700, three templates of 420 px give (700 - 420 - 20) / 3 = 86, not
        // above 100; 330 px in the next mode gives 116, which wins. T ends as the last measured
        // template's height.
        for (int mode = 0; mode < 3 && found < 0; mode++) {
            int sum = 0;
            for (int i = 0; i < n; i++)
                sum += text_width(font, templates[mode][i], &T);
            w = (W - sum - 20) / n;
            if (w > threshold)
                found = mode;
        }
        if (found >= 0) {
            lay.mode = found;
            lay.x1 = 10;
            lay.x2 = lay.x1 + text_width(font, templates[found][0]) + w;
            lay.x3 = lay.x2 + text_width(font, templates[found][1]) + w;
            lay.exp_x = four ? lay.x3 + text_width(font, templates[found][2]) + w : lay.x3;
        } else {
            lay.mode = 3;
            w = std::max((W - 50) / n, 15);
            lay.x1 = 10;
            lay.x2 = w + 20;
            lay.x3 = 2 * w + 30;
            lay.exp_x = four ? 3 * w + 40 : lay.x3;
        }
        lay.gauge_width = w;
    }
    // Enemy with health needs two rows: enemy and experience in the upper half, health in the
    // lower, with gauges a quarter high. Otherwise there is one centred row with gauges half high.
    if (E && P) {
        lay.other_top = H / 8;
        lay.other_text_y = (H / 2 - T) / 2;
        lay.hp_top = H / 2 + H / 8;
        lay.hp_text_y = (H / 2 - T) / 2 + H / 2;
        lay.gauge_height = H / 4;
    } else {
        lay.hp_top = lay.other_top = H / 4;
        lay.gauge_height = H / 2;
        lay.hp_text_y = lay.other_text_y = (H - T) / 2;
    }
}

// f counts filled columns from x. The white frame sits one pixel outside, with a middle line the
// fill covers. Where the fill stops short, black pixels mark its last column on the top and bottom
// rows.
void draw_status_gauge(vesk_bitmap &b, int x, int y, int w, int h, int f, const vesk_rgb &fill,
                       const vesk_rgb &edge) {
    const int x0 = x - 1, y0 = y - 1;
    b.DrawLine(x0, y0, x0, y0 + h + 1, &white);
    b.DrawLine(x0 + w + 1, y0, x0 + w + 1, y0 + h + 1, &white);
    b.DrawLine(x0, y0 + 1 + h / 2, x0 + w, y0 + 1 + h / 2, &white);
    if (f >= 1) {
        b.DrawFilledRectangle(x0 + 1, y0 + 1, x0 + f, y0 + h, &fill);
        b.DrawLine(x0 + 1, y0 + 1, x0 + f, y0 + 1, &edge);
        b.DrawLine(x0 + 1, y0 + h, x0 + f, y0 + h, &edge);
    }
    if (f != 0 && f != w) {
        b.SetPixel(x0 + f, y0 + 1, &black);
        b.SetPixel(x0 + f, y0 + h, &black);
    }
}

void draw_gauge_ticks(vesk_bitmap &b, int x, int top, int w, int h, long long value, long long maximum,
                      const vesk_rgb &fill, const vesk_rgb &edge) {
    // Tick k (a multiple of 100 below the maximum) stands in column
    // k * w / maximum. For each column the ticks there are the multiples
    // 100 j with j from first to last; the marks of the smaller ones (which
    // the value may have reached) come before those of the larger ones, as
    // if every tick were drawn in turn.
    if (maximum <= 100)
        return;
    // For example, w 100 and maximum 1000 give ticks 100 to 900 in columns 10 to 90: column 10
    // gets first = last = 1, and column 9 gets none. The work follows the width, not maximum /
    // 100.
    const long long last_j = (maximum - 1) / 100;
    const long long columns = w > 0 ? w : 1;
    for (long long c = 0; c < columns; c++) {
        long long first, last;
        if (w > 0) {
            const long long step = 100LL * w;
            first = (c * maximum + step - 1) / step;          // smallest j with 100 j w >= c max
            last = ((c + 1) * maximum + step - 1) / step - 1; // largest j with 100 j w < (c + 1) max
        } else {
            first = 1;
            last = last_j;
        }
        first = std::max(first, 1LL);
        last = std::min(last, last_j);
        if (first > last)
            continue;
        const int tx = static_cast<int>(x + c);
        // A reached tick marks the pixels above and below the gauge in its colours, and an
        // unreached one gets a short white line across the middle. Where several ticks share a
        // column, reached is judged by the smallest and unreached by the largest.
        if (value >= 100 * first) {
            b.SetPixel(tx, top - 1, &edge);
            b.SetPixel(tx, top + h + 1, &fill);
        }
        if (value < 100 * last)
            b.DrawLine(tx, top + h / 2 + 1, tx, top + h / 2 - 1, &white);
    }
}

// Fill and ticks take their size from the last lay_out.
void status_display_model::draw_bar_gauge(vesk_bitmap &b, int x, int top, int value, int maximum,
                                          const vesk_rgb &fill, const vesk_rgb &edge) const {
    const int w = lay.gauge_width, h = lay.gauge_height;
    draw_status_gauge(b, x, top, w, h, fill_length(value, maximum, w), fill, edge);
    draw_gauge_ticks(b, x, top, w, h, value, maximum, fill, edge);
}

void status_display_model::render(vesk_bitmap &b, const vesk_glyph_set &font) const {
    b.Clear(&black);
    draw_status_border(b, border_edges, flasher.state());
    const int w = lay.gauge_width, h = lay.gauge_height;
    char text[96];
    // Mode 3 has no room for text, so labels appear only in modes 0 to 2, each just right of its
    // gauge.
    if (lay.mode < 3) {
        if (hp_on) {
            const int xs[3] = {lay.x1, lay.x2, lay.x3};
            for (int i = 0; i < 3; i++) {
                snprintf(text, sizeof text, bar_formats[lay.mode][i], bars[2 * i], bars[2 * i + 1]);
                b.DrawTextTransparent(font, text, xs[i] + w + 1, lay.hp_text_y, &white);
            }
        }
        if (exp_on) {
            // Experience is counted in thousandths: exp[0] of 456 shows 45%, and 1000 or more
            // shows FULL.
            const long long p = std::max(static_cast<long long>(exp[0]) * 100 / 1000, 0LL);
            const char *label = lay.mode == 0 ? "exp" : "xp";
            if (p >= 100)
                snprintf(text, sizeof text, " %s: FULL", label);
            else
                snprintf(text, sizeof text, " %s: %d%%", label, static_cast<int>(p));
            b.DrawTextTransparent(font, text, lay.exp_x + w + 1, enemy_on ? lay.other_text_y : lay.hp_text_y, &white);
        }
    }
    if (enemy_on) {
        int space = 0;
        font.GetTextExtent(" ", &space, nullptr);
        b.DrawTextTransparent(font, " ", lay.x1 + w + 1, lay.other_text_y, &white);
        b.DrawTextTransparent(font, name.c_str(), lay.x1 + w + 1 + space, lay.other_text_y, &white);
    }
    if (hp_on) {
        draw_bar_gauge(b, lay.x1, lay.hp_top, bars[hp], bars[max_hp], hp_fill, hp_edge);
        draw_bar_gauge(b, lay.x2, lay.hp_top, bars[mana], bars[max_mana], mana_fill, mana_edge);
        draw_bar_gauge(b, lay.x3, lay.hp_top, bars[move], bars[max_move], move_fill, move_edge);
    }
    if (enemy_on) {
        // Same scaling as fill_length with 100 as the maximum, so reset's percent of -1 draws
        // nothing filled.
        const int f = static_cast<int>(clamp64(static_cast<long long>(w) * percent / 100, 0, std::max(w, 0)));
        draw_status_gauge(b, lay.x1, lay.other_top, w, h, f, enemy_fill, enemy_edge);
    }
    if (exp_on) {
        // The empty frame comes first, then one bar per non-zero value, stopping at the first
        // zero. Since values are sorted largest first, each later, shorter bar lies on top and is
        // lighter, with g rising by 20 from 92 up to 192.
        draw_status_gauge(b, lay.exp_x, lay.other_top, w, h, 0, black, black);
        for (int i = 0; i < exp_count && exp[i] != 0; i++) {
            const int g = std::min(20 * i + 92, 192), light = std::min(g + 96, 255);
            const vesk_rgb bar_colour(g, 0, g), line_colour(light, 0, light);
            const long long length = clamp64(static_cast<long long>(exp[i]) * w / 1000, 0, std::max(w, 0));
            if (length <= 0)
                continue;
            const int right = lay.exp_x + static_cast<int>(length) - 1, bottom = lay.other_top + h - 1;
            b.DrawFilledRectangle(lay.exp_x, lay.other_top, right, bottom, &bar_colour);
            b.DrawLine(lay.exp_x, lay.other_top, right, lay.other_top, &line_colour);
            b.DrawLine(lay.exp_x, bottom, right, bottom, &line_colour);
        }
    }
}

// Uses the last layout. A gauge whose switch is off never answers, and outside all gauges the
// result is null.
const char *status_display_model::tooltip_at(int x, int y) const {
    const int w = lay.gauge_width, h = lay.gauge_height;
    if (hp_on) {
        if (inside(x, y, lay.x1, lay.hp_top, w, h))
            return "Your current health.";
        if (inside(x, y, lay.x2, lay.hp_top, w, h))
            return "Your current mana.";
        if (inside(x, y, lay.x3, lay.hp_top, w, h))
            return "Your current movement.";
    }
    if (enemy_on && inside(x, y, lay.x1, lay.other_top, w, h))
        return "Your current enemy's health.";
    if (exp_on && inside(x, y, lay.exp_x, lay.other_top, w, h))
        return "Your accumulated experience towards your next level.";
    return nullptr;
}
