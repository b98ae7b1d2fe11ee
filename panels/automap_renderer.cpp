// The automap's model: map messages in, scrolling, compass and walking out.
#include "panels/automap_renderer.h"

#include "core/log.h"
#include "core/vesk_angle.h"
#include "draw/vesk_glyph_set.h"
#include "panels/automap_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Turns server map messages into a scrolling picture of the cell grid, with a player marker and an
// optional compass. A message arriving while the view is idle (no offset, no transition step) is
// parsed and drawn at once; otherwise it waits in a bounded queue. Each display rebuilds the map
// bitmap and sets an offset so the view starts at the room just left. animation_step then shrinks
// the offset and advances any transition; once idle, it takes the next queued message. render
// draws the result, and the pointer methods turn panel positions into compass directions that
// left_click sends to the host.
const vesk_rgb black(0, 0, 0);
const vesk_rgb white(255, 255, 255);

const char *const direction_names[] = {nullptr,     "east",  "southeast", "south", "southwest", "west",
                                       "northwest", "north", "northeast", "down",  "up"};

} // namespace

// Indices 1..10 follow the order of automap_direction, so none (0) and any out-of-range value give
// null.
const char *automap_direction_name(automap_direction d) {
    int i = static_cast<int>(d);
    return i > 0 && i <= 10 ? direction_names[i] : nullptr;
}

automap_renderer::automap_renderer(automap_host &host_in, int saved_cell_size) : host(host_in) {
    // Clamps, then sets the low bit so the size is odd: 10 becomes 11, 2 becomes 5, and 400
    // becomes 401 before the min brings it to 399.
    s = std::max(saved_cell_size, min_cell_size);
    s = std::min(s | 1, max_cell_size);
    make_map_bitmap();
    rebuild_map();
}

// --- map messages ----------------------------------------------------------

void automap_renderer::queue_socket_data(const char *bytes, int length) {
    // An idle view shows the message at once and passes the parser the full length; only queued
    // messages are cut to automap_message_limit below.
    if (idle()) {
        display_socket_data(bytes, length);
        return;
    }
    // A null buffer or negative length queues an empty string, which the parser refuses once it is
    // dequeued.
    if (!bytes || length < 0)
        length = 0;
    if (length > automap_message_limit) {
        if (log_level >= 2)
            log_printf("queue_socket_data() - automap too big, got len %d.\n", length);
        length = automap_message_limit;
    }
    // A full backlog drops its oldest entry so the newest maps are kept, and dropped_count records
    // each drop.
    if (int(waiting.size()) >= pending_limit) {
        waiting.pop_front();
        dropped_count++;
        if (log_level >= 1)
            log_printf("Warning in vesk_automap_renderer::queue_socket_data(), %d maps waiting, the oldest "
                       "dropped.\n",
                       pending_limit);
    }
    // The bytes are copied into a string, so the caller's buffer is not used after this returns.
    waiting.emplace_back(bytes ? bytes : "", size_t(length));
}

void automap_renderer::display_socket_data(const char *bytes, int length) {
    // Offsets and step are cleared before parsing, so a refused message shows the cleared grid
    // with no scroll or transition.
    x_off = y_off = 0;
    step = 0;
    parsed = parse_map_message(bytes, length, cells);
    kind = parsed.transition;
    // An opening transition counts step up from 1; a closing one counts down from 9. render draws
    // a white square whose half-size is s * step.
    if (kind == 1)
        step = 1;
    else if (kind == 2)
        step = 9;
    rebuild_map();
    // Neighbouring rooms are two cells (2s pixels) apart. With s = 9, d = 18. After a north move,
    // y_off = 18 draws the new map 18 pixels higher, so the room just left sits at the centre
    // until the animation brings the offset back to 0.
    const int d = 2 * s;
    switch (parsed.move) {
    case map_move::north:
        y_off = d;
        break;
    case map_move::east:
        x_off = -d;
        break;
    case map_move::south:
        y_off = -d;
        break;
    case map_move::west:
        x_off = d;
        break;
    case map_move::northeast:
        x_off = -d;
        y_off = d;
        break;
    case map_move::southeast:
        x_off = -d;
        y_off = -d;
        break;
    case map_move::southwest:
        x_off = d;
        y_off = -d;
        break;
    case map_move::northwest:
        x_off = d;
        y_off = d;
        break;
    case map_move::none:
        break;
    }
    host.refresh();
}

void automap_renderer::set_terrain_table(const std::vector<int> &base, const std::vector<int> &spare,
                                         const std::vector<int> &dark, const std::vector<int> &light) {
    terrain.set(base, spare, dark, light);
}

void automap_renderer::walk_fail(int direction) {
    // A failed step is ignored while a scroll or transition is running. Direction indices follow
    // the header's list: 0 is north, with dy = -1.
    if (!idle() || direction < 0 || direction > 7)
        return;
    // With s = 9, t = 6 pixels.
    const int t = 2 * s / 3;
    // The map jolts a third of a move toward the wall and springs back.
    static const int dx[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    static const int dy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
    x_off = dx[direction] * t;
    y_off = dy[direction] * t;
    // Without moving, animation_step would return at once and the jolt would never spring back.
    moving = true;
    host.wall_bump();
    host.refresh();
}

void automap_renderer::reset_map() {
    cells.clear();
    x_off = y_off = 0;
    step = 0;
    kind = 0;
    // Queued messages are discarded too, and speed restarts at 0, so a reset leaves nothing to
    // scroll to.
    waiting.clear();
    rebuild_map();
    speed = 0;
    host.refresh();
}

void automap_renderer::set_playing(bool on) {
    if (on == is_playing)
        return;
    is_playing = on;
    rebuild_map();
    host.refresh();
}

// --- drawing ---------------------------------------------------------------

void automap_renderer::make_map_bitmap() {
    // 23 cells of s pixels plus one for the closing edge: s = 9 gives 208 x 208. The failure is
    // logged once until a later allocation succeeds.
    const int size = 23 * s + 1;
    map = std::make_unique<vesk_bitmap>(size, size);
    if (map->has_pixels()) {
        map_failure_reported = false;
        return;
    }
    if (!map_failure_reported && log_level >= 1)
        log_printf("Error in vesk_automap_renderer::rebuild_map(), no memory for a map of %d x %d pixels, the map "
                   "is not drawn.\n",
                   size, size);
    map_failure_reported = true;
}

void automap_renderer::rebuild_map() {
    // moving is set true only after a full draw, so without a bitmap, or outside playing,
    // animation_step does nothing.
    moving = false;
    if (!map || !map->has_pixels())
        return;
    map->Clear(&black);
    if (!is_playing)
        return;
    automap_draw_passes(*map, automap_draw_input{cells, terrain, s});
    moving = true;
}

namespace {

// floor(v + 0.5): 2.5 gives 3 and -2.5 gives -2.
int round_half_up(double v) { return int(std::floor(v + 0.5)); }

void DrawArrow(vesk_bitmap &b, int cx, int cy, int angle, int size, const vesk_rgb &outline, const vesk_rgb &fill) {
    // u is a step of l along the angle and v is the same step turned a quarter. At angle 0, u =
    // (l, 0) and v = (0, l), so the tip -4v points up. At 90 degrees, v = (-l, 0) and the tip
    // points right.
    const int l = size / 4;
    const double a = angle * 3.1415926536 / 180;
    const int ux = round_half_up(l * std::cos(a)), uy = round_half_up(l * std::sin(a));
    const int vx = round_half_up(-l * std::sin(a)), vy = round_half_up(l * std::cos(a));
    // Seven vertices: tip, two barbs, then the shaft. Size 13 gives l = 3, so the tip is (0, -12),
    // the barbs are at (±12, 0), and the shaft runs from (±6, 0) down to (±6, 9).
    const int points[14] = {-4 * vx, -4 * vy,         4 * ux,          4 * uy,           2 * ux,
                            2 * uy,  2 * ux + 3 * vx, 2 * uy + 3 * vy, -2 * ux + 3 * vx, -2 * uy + 3 * vy,
                            -2 * ux, -2 * uy,         -4 * ux,         -4 * uy};
    // A black halo one pixel round the outline.
    for (int ox = -1; ox <= 1; ox++)
        for (int oy = -1; oy <= 1; oy++) {
            if (!ox && !oy)
                continue;
            for (int i = 0; i < 7; i++) {
                // j is the previous vertex, wrapping from 0 to 6, so the seven lines close the
                // outline.
                const int j = i == 0 ? 6 : i - 1;
                clamped_line(b, cx + ox + points[2 * i], cy + oy + points[2 * i + 1], cx + ox + points[2 * j],
                             cy + oy + points[2 * j + 1], black);
            }
        }
    // The filled arrow is drawn last, over the inner half of the halo.
    clamped_polygon(b, 7, points, cx, cy, outline, fill);
}

} // namespace

void automap_renderer::render(vesk_bitmap &out, const vesk_glyph_set &font) {
    // With s = 9, P = 165 and b = 82. The bitmap is 208 wide, so about 2.5s of map lies beyond
    // each panel edge, more than the largest scroll offset of 2s.
    const int P = panel_size(), b = P / 2;
    if (!is_playing || !map || !map->has_pixels()) {
        out.Clear(&black);
        return;
    }
    if (step != 0) {
        out.Clear(&black);
        // Three nested squares, each one pixel smaller, give a white outline three pixels thick.
        // At s = 9, step 1 has half-size 9 and step 9 has half-size 81, which nearly fills the
        // panel.
        for (int i = 0; i < 3; i++) {
            const int e = b + i - s * step, f = b + s * step - i;
            clamped_line(out, e, e, f, e, white);
            clamped_line(out, e, e, e, f, white);
            clamped_line(out, e, f, f + 1, f, white);
            clamped_line(out, f, e, f, f + 1, white);
        }
        return;
    }
    // Puts the bitmap's centre under the panel's centre: s = 9 gives c = 82 - 103 = -21.
    const int c = b - (23 * s) / 2;
    out.DrawBitmapIgnoreAlpha(*map, c - x_off - 1, c - y_off - 1);

    // The player's diamond, in a colour that stands out from the room's.
    vesk_rgb marker = white;
    if (cells.shown(11, 11)) {
        const vesk_rgb &room = terrain.main_colour(cells.at(11, 11, automap_grid::terrain));
        // Each channel below 176 becomes 255 and any other becomes 0, so a room of (200, 100, 50)
        // gets a (0, 255, 255) marker. A hidden centre room keeps a white marker.
        marker = vesk_rgb(room.r < 176 ? 255 : 0, room.g < 176 ? 255 : 0, room.b < 176 ? 255 : 0);
    }
    // Fills a diamond of radius s/2 and then one of s/2 - 1 (4 and 3 when s = 9).
    for (int r = s / 2; r >= s / 2 - 1 && r >= 0; r--) {
        const int diamond[8] = {b, b - r, b + r, b, b, b + r, b - r, b};
        clamped_polygon(out, 4, diamond, 0, 0, marker, marker);
    }
    if (!compass)
        return;

    struct arrow {
        const char *label;
        int x, y, angle, size, bit;
        automap_direction hover;
    };
    // The diagonals sit at m ≈ a / √2, on the same circle as the four main arrows. At P = 165: a =
    // 67, m = 47, h = 13, d = 16, far = 151 and near = 13; the up and down arrows go at the
    // right-hand corners.
    const int a = 41 * P / 100, m = 71 * a / 100, h = 20 * P / 250, d = P / 10, far = 92 * P / 100,
              near = 8 * P / 100;
    const arrow arrows[10] = {
        {"N", b, b - a, 0, h, exit_north, automap_direction::north},
        {"S", b, b + a, 180, h, exit_south, automap_direction::south},
        {"E", b + a, b, 90, h, exit_east, automap_direction::east},
        {"W", b - a, b, 270, h, exit_west, automap_direction::west},
        {"D", far, far, 180, h, exit_down, automap_direction::down},
        {"U", far, near, 0, h, exit_up, automap_direction::up},
        {"NW", b - m, b - m, -45, d, exit_northwest, automap_direction::northwest},
        {"NE", b + m, b - m, 45, d, exit_northeast, automap_direction::northeast},
        {"SW", b - m, b + m, -135, d, exit_southwest, automap_direction::southwest},
        {"SE", b + m, b + m, 135, d, exit_southeast, automap_direction::southeast},
    };
    int one_w = 0, one_h = 0, two_w = 0, two_h = 0;
    font.GetTextExtent("W", &one_w, &one_h);
    font.GetTextExtent("NW", &two_w, &two_h);
    for (const arrow &ar : arrows) {
        // Four styles: hovered and open (green), hovered but closed (dull red), open, and closed
        // (grey).
        const bool hovered = hover == ar.hover, open = (exits & ar.bit) != 0;
        vesk_rgb outline, fill, label;
        if (hovered && open) {
            outline = white, fill = vesk_rgb(64, 160, 64), label = white;
        } else if (hovered) {
            outline = vesk_rgb(128, 128, 128), fill = vesk_rgb(64, 32, 32), label = white;
        } else if (open) {
            outline = white, fill = vesk_rgb(32, 64, 32), label = white;
        } else {
            outline = vesk_rgb(96, 96, 96), fill = vesk_rgb(32, 32, 32), label = vesk_rgb(96, 96, 96);
        }
        DrawArrow(out, ar.x, ar.y, ar.angle, ar.size, outline, fill);
        const bool two = ar.label[1] != 0;
        // Labels are centred using the extent of "W" or "NW", not their own text, so all labels of
        // the same length share one width.
        const int tw = two ? two_w : one_w, th = two ? two_h : one_h;
        out.DrawTextTransparent(font, ar.label, ar.x - tw / 2, ar.y - th / 2, &label);
    }
}

// --- animation -------------------------------------------------------------

void automap_renderer::animation_step() {
    if (!moving)
        return;
    // Each step moves about s/3 pixels plus the backlog speed, never less than 1, with a small
    // random adjustment from step_random.
    const int d = std::max(1, (s + random.rnd(3) - 1) / 3 + speed);
    auto toward_zero = [d](int &v) { v = v > 0 ? std::max(0, v - d) : std::min(0, v + d); };
    toward_zero(x_off);
    toward_zero(y_off);
    if (step != 0) {
        if (kind == 1) {
            // An opening transition advances by speed (at least 1) and ends once it passes 9; a
            // closing one falls to 0.
            step += std::max(speed, 1);
            if (step > 9)
                step = 0;
        } else if (kind == 2) {
            step = std::max(0, step - (speed > 0 ? speed : 1));
        }
    }
    host.refresh();
    // The next message waits until the scroll and any transition have both finished.
    if (!idle())
        return;
    if (waiting.empty()) {
        // With nothing queued, speed decays by one per idle step and moving stops, so further
        // ticks return at once.
        if (speed > 0)
            speed--;
        moving = false;
        return;
    }
    // The message is moved out before it is popped. display_socket_data then sets fresh offsets,
    // which keeps the view busy.
    std::string next = std::move(waiting.front());
    waiting.pop_front();
    display_socket_data(next.data(), int(next.size()));
    // Two or more still waiting speeds the scroll up; exactly one waiting slows it, but not below
    // 1.
    if (waiting.size() >= 2)
        speed++;
    else if (waiting.size() == 1 && speed > 1)
        speed--;
}

void automap_renderer::animation_tick(int64_t now_ms) {
    // The first tick, or a clock that went backwards, resynchronises and runs a single step.
    if (last_tick_ms < 0 || now_ms < last_tick_ms) {
        last_tick_ms = now_ms;
        animation_step();
        return;
    }
    // For example, 65 ms after the last tick gives due = 3, and last_tick_ms advances by 60,
    // keeping the 5 ms remainder. After 200 ms, due = 10 is cut to 5 and the clock is reset to
    // now.
    int64_t due = (now_ms - last_tick_ms) / step_interval_ms;
    if (due <= 0)
        return;
    // A stalled timer catches up a little, not with a burst of steps.
    const int64_t catch_up = 5;
    if (due > catch_up) {
        due = catch_up;
        last_tick_ms = now_ms;
    } else {
        last_tick_ms += due * step_interval_ms;
    }
    for (int64_t i = 0; i < due; i++)
        animation_step();
}

// --- zoom ------------------------------------------------------------------

void automap_renderer::apply_cell_size(int n) {
    s = n;
    // The bitmap is reallocated at the new size and redrawn before the host stores the size.
    make_map_bitmap();
    rebuild_map();
    host.cell_size_changed(s);
    host.refresh();
}

bool automap_renderer::zoom_in() {
    // Zoom moves in steps of 2, so the size stays odd within [5, 399].
    if (s + 2 > max_cell_size)
        return false;
    apply_cell_size(s + 2);
    return true;
}

bool automap_renderer::zoom_out() {
    if (s - 2 < min_cell_size)
        return false;
    apply_cell_size(s - 2);
    return true;
}

bool automap_renderer::set_cell_size(int n) {
    // Clamps, then makes the value odd: 6 becomes 7 and 400 becomes 399.
    n = std::min(std::max(n, min_cell_size), max_cell_size) | 1;
    if (n == s)
        return false;
    apply_cell_size(n);
    return true;
}

// --- pointer ---------------------------------------------------------------

automap_direction automap_renderer::direction_at(int x, int y) const {
    if (!is_playing)
        return automap_direction::none;
    const int P = panel_size();
    // The right-hand corner squares (16% of the panel) are the down and up arrows.
    if (x >= 84 * P / 100 && y >= 84 * P / 100)
        return automap_direction::down;
    if (x >= 84 * P / 100 && y <= 16 * P / 100)
        return automap_direction::up;
    const int dx = x - P / 2, dy = y - P / 2;
    // A box of s + 1 pixels around the centre is the player's room and points nowhere.
    if (std::abs(dx) <= s + 1 && std::abs(dy) <= s + 1)
        return automap_direction::none;
    // Each 45-degree sector is centred on a multiple of 45. Adding 1 maps sector 0 to east,
    // following the automap_direction order. Angles of 338 and above give 8, which wraps back to
    // east.
    int index = (vesk_angle_degrees(dx, dy) + 22) / 45;
    index = index < 8 ? index + 1 : 1;
    return static_cast<automap_direction>(index);
}

bool automap_renderer::pointer_moved(int x, int y) {
    pointer_inside = true;
    automap_direction d = direction_at(x, y);
    if (d == hover)
        return false;
    hover = d;
    host.refresh();
    return true;
}

void automap_renderer::pointer_entered() {
    pointer_inside = true;
    if (hover != automap_direction::none) {
        hover = automap_direction::none;
        host.refresh();
    }
}

void automap_renderer::pointer_left() {
    pointer_inside = false;
    if (hover != automap_direction::none) {
        hover = automap_direction::none;
        host.refresh();
    }
}

const char *automap_renderer::left_click(int x, int y) {
    if (!is_playing)
        return nullptr;
    // Updating the hover first means a click with no earlier move still uses the click position.
    pointer_moved(x, y);
    const char *name = automap_direction_name(hover);
    if (name)
        host.walk(name);
    return name;
}

// --- the display's title bar and frame --------------------------------------

void draw_automap_display(vesk_bitmap &out, const vesk_glyph_set &font, const automap_title_state &state) {
    const int W = out.width(), H = out.height();
    // The title bar fills rows 1..20, and the separator line is drawn at row 21.
    out.DrawFilledRectangle(1, 1, W - 2, 20, &black);
    int cw = 0, ch = 0;
    font.GetTextExtent("Combat!", &cw, &ch);
    const int y = (20 - ch) / 2 + 1;
    // "Combat!" and "  Map  " share a length, so both are centred using one width, never less than
    // 5 from the left. The area name instead starts at x = 4.
    const int x = std::max(W / 2 - cw / 2, 5);
    if (!state.playing) {
        out.DrawTextTransparent(font, "  Map  ", x, y, &white);
    } else if (state.combat) {
        const vesk_rgb red(255, 128, 128);
        out.DrawTextTransparent(font, "Combat!", x, y, &red);
    } else {
        out.DrawTextTransparent(font, state.area_name.c_str(), 4, y, &white);
    }
    vesk_rgb frame = state.frame_colour;
    if (state.flash == 1)
        frame = white;
    else if (state.flash == 2)
        frame = black;
    clamped_line(out, 0, 0, W - 1, 0, frame);
    clamped_line(out, 0, H - 1, W - 1, H - 1, frame);
    clamped_line(out, 0, 0, 0, H - 1, frame);
    clamped_line(out, W - 1, 0, W - 1, H - 1, frame);
    clamped_line(out, 0, 21, W - 1, 21, frame);
    // The four corner pixels are blacked out, which rounds off the frame.
    out.SetPixel(0, 0, &black);
    out.SetPixel(W - 1, 0, &black);
    out.SetPixel(0, H - 1, &black);
    out.SetPixel(W - 1, H - 1, &black);
}
