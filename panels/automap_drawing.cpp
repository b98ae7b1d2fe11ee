// The automap's map drawing: terrain tiles with seams, corner blends and
// texture noise; diagonal passages and wall joints at the corners; dirt
// roads; room markers; doors and walls on the links.
#include "panels/automap_drawing.h"

#include <algorithm>
#include <cmath>

namespace {

const vesk_rgb black(0, 0, 0);
const vesk_rgb white(255, 255, 255);
const vesk_rgb door_green(0, 128, 0);
const vesk_rgb door_red(192, 0, 0);
const vesk_rgb road_dark(92, 51, 23);
const vesk_rgb road_light(131, 90, 34);

// Clamps v into [-size, 2 size], one bitmap size beyond each edge. For size 100, 5000 becomes 200,
// -300 becomes -100 and 50 stays 50.
int clamp_to_band(int v, int size) {
    // Computed in 64 bits: the band's ends may pass int for huge sizes.
    int64_t lo = -int64_t(size), hi = 2 * int64_t(size);
    return int(std::max(lo, std::min(hi, int64_t(v))));
}

// The centre of a room or the point of a link or corner cell.
int centre(int i, int s) { return i * s + s / 2 + 1; }

// Main colour of a shown room, black for a room not shown.
const vesk_rgb &room_colour(const automap_draw_input &in, int x, int y) {
    // The reference points either into the terrain table's cache or at the constant black, so it
    // stays valid after the call. A terrain index outside the table gives the table's zeroed
    // colour.
    return in.grid.shown(x, y) ? in.terrain.main_colour(in.grid.at(x, y, automap_grid::terrain)) : black;
}

} // namespace

// Each end is clamped on its own axis, x against the width and y against the height, so a line
// that runs far off one side still keeps its ends on the other axis.
void clamped_line(vesk_bitmap &b, int x1, int y1, int x2, int y2, const vesk_rgb &colour) {
    const int w = b.width(), h = b.height();
    b.DrawLine(clamp_to_band(x1, w), clamp_to_band(y1, h), clamp_to_band(x2, w), clamp_to_band(y2, h), &colour);
}

void clamped_polygon(vesk_bitmap &b, int count, const int *points, int offset_x, int offset_y,
                     const vesk_rgb &outline, const vesk_rgb &fill) {
    // The limit bounds the stack array of 2 limit ints. Lists that are too short, too long or null
    // go to DrawPolygon unchanged, with their offsets.
    const int limit = 1000;
    if (count < 3 || count >= limit || !points) {
        b.DrawPolygon(count, points, offset_x, offset_y, &outline, &fill); // reports the count
        return;
    }
    int shifted[2 * limit];
    for (int i = 0; i < count; i++) {
        // The offset is added in 64 bits and saturated to the int range before the band clamp. A
        // point at 2e9 with offset 5e8 saturates to INT32_MAX, then clamps to 2 width.
        shifted[2 * i] = clamp_to_band(
            int(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, int64_t(points[2 * i]) + offset_x))),
            b.width());
        shifted[2 * i + 1] = clamp_to_band(
            int(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, int64_t(points[2 * i + 1]) + offset_y))),
            b.height());
    }
    // The offsets are already in the shifted points, so zero is passed here.
    b.DrawPolygon(count, shifted, 0, 0, &outline, &fill);
}

void DrawStarPolygon(vesk_bitmap &b, int cx, int cy, int radius, int step, int points, const vesk_rgb &colour) {
    // Fewer than one point would divide by zero in the angle step, so nothing is drawn.
    if (points < 1)
        return;
    // Angle per line is step times 2 pi over points. With step 3 and points 8 that is 3 pi / 4, so
    // the eight lines visit every third vertex and draw an {8/3} star.
    const double increment = step * 6.28318530718 / points;
    // Angle 0 gives (cx, cy - radius), the top. Angle pi / 2 gives (cx - radius, cy), so vertices
    // advance to the left from the top; int() truncates toward zero.
    auto vx = [&](double a) { return cx - int(radius * std::sin(a)); };
    auto vy = [&](double a) { return cy - int(radius * std::cos(a)); };
    // The last line ends at angle step times 2 pi, the first vertex again, which closes the
    // figure.
    for (int i = 0; i < points; i++) {
        double a = i * increment, next = (i + 1) * increment;
        clamped_line(b, vx(a), vy(a), vx(next), vy(next), colour);
    }
}

// --- pass 1: terrain -------------------------------------------------------

void automap_pass_terrain(vesk_bitmap &map, const automap_draw_input &in) {
    const automap_grid &g = in.grid;
    const int s = in.s;
    // Tiles, 2 s wide so that neighbours touch.
    for (int x = 1; x < automap_grid::size; x += 2)
        for (int y = 1; y < automap_grid::size; y += 2)
            if (g.shown(x, y)) {
                // Rooms sit at odd indices, and each tile starts half a cell before its room's
                // cell. For s = 9 and x = 1 the tile spans 6..23, and the tile for x = 3 starts at
                // 24, so neighbours touch.
                const int left = x * s - s / 2 + 1, top = y * s - s / 2 + 1;
                map.DrawFilledRectangle(left, top, left + 2 * s - 1, top + 2 * s - 1, &room_colour(in, x, y));
            }
    // Seams: a soft edge across each link between two tiles.
    for (int x = 1; x < automap_grid::size; x += 2)
        for (int y = 2; y <= 20; y += 2)
            if (g.shown(x, y - 1) || g.shown(x, y + 1)) {
                // The strip is three pixels tall, centred on the link cell's centre row and 2 s -
                // 3 wide. It fades from the upper room's colour to the lower's. A hidden side
                // fades from black, since only one shown room is needed.
                const int cx = centre(x, s);
                map.DrawYGradientRectangle(cx - s + 2, y * s + s / 2, cx + s - 2, y * s + s / 2 + 2,
                                           &room_colour(in, x, y - 1), &room_colour(in, x, y + 1));
            }
    for (int x = 2; x <= 20; x += 2)
        for (int y = 1; y < automap_grid::size; y += 2)
            if (g.shown(x - 1, y) || g.shown(x + 1, y)) {
                // This is the same seam turned on its side, across the links between rooms that
                // sit side by side. It fades from the left room's colour to the right's.
                const int cy = centre(y, s);
                map.DrawXGradientRectangle(x * s + s / 2, cy - s + 2, x * s + s / 2 + 2, cy + s - 2,
                                           &room_colour(in, x - 1, y), &room_colour(in, x + 1, y));
            }
    // Corner blends: a 3 x 3 patch between the four tiles' colours.
    for (int x = 2; x <= 20; x += 2)
        for (int y = 2; y <= 20; y += 2) {
            // The blend is skipped only when all four rooms around the corner are hidden. Hidden
            // ones contribute black.
            if (!g.shown(x - 1, y - 1) && !g.shown(x + 1, y - 1) && !g.shown(x - 1, y + 1) && !g.shown(x + 1, y + 1))
                continue;
            const vesk_rgb &nw = room_colour(in, x - 1, y - 1), &ne = room_colour(in, x + 1, y - 1);
            const vesk_rgb &sw = room_colour(in, x - 1, y + 1), &se = room_colour(in, x + 1, y + 1);
            // The channels are copied to int so that the differences below can be negative.
            const int nwc[3] = {nw.r, nw.g, nw.b}, nec[3] = {ne.r, ne.g, ne.b};
            const int swc[3] = {sw.r, sw.g, sw.b}, sec[3] = {se.r, se.g, se.b};
            // Row j takes the left edge j quarters from NW to SW and the right edge likewise from
            // NE to SE, then steps across in quarters. For NW red 0 and SW red 200, row 1 starts
            // at 0 + 1 × 50 = 50. Every value stays between its ends, so the uint8_t casts fit.
            for (int j = 1; j <= 3; j++) {
                int left[3], step[3];
                for (int c = 0; c < 3; c++) {
                    left[c] = nwc[c] + j * ((swc[c] - nwc[c]) / 4);
                    const int right = nec[c] + j * ((sec[c] - nec[c]) / 4);
                    step[c] = (right - left[c]) / 4;
                }
                for (int i = 1; i <= 3; i++)
                    map.SetPixel(x * s + s / 2 - 1 + i, y * s + s / 2 - 1 + j, uint8_t(left[0] + i * step[0]),
                                 uint8_t(left[1] + i * step[1]), uint8_t(left[2] + i * step[2]));
            }
        }
    // Texture: noise in the light and the dark colour, seeded per room.
    map_generator gen;
    // The noise falls inside the tile less a border. For s = 9, span is 15 and count is 225 / 32 =
    // 7, so each room gets 14 noise pixels.
    const int span = 2 * s - 3;
    const int count = span * span / 32;
    for (int x = 1; x < automap_grid::size; x += 2)
        for (int y = 1; y < automap_grid::size; y += 2) {
            if (!g.shown(x, y))
                continue;
            const terrain_colours colours = in.terrain.colours(g.at(x, y, automap_grid::terrain));
            // Reseeding from the room's own seed field makes the noise of a room independent of
            // the rooms drawn before it.
            gen.reseed(uint32_t(g.at(x, y, automap_grid::seed)));
            const int left = x * s - s / 2 + 2, top = y * s - s / 2 + 2;
            for (int k = 0; k < 2 * count; k++) {
                // The 15 low bits times span, shifted right by 15, give 0..span - 1. For example
                // (32767 × 15) >> 15 = 14. The first count pixels are light and the rest dark, so
                // dark lands over light where they meet.
                const int px = left + (((gen.next() & 0x7fff) * span) >> 15);
                const int py = top + (((gen.next() & 0x7fff) * span) >> 15);
                map.SetPixel(px, py, k < count ? &colours.light : &colours.dark);
            }
        }
}

// --- pass 2: corners and walls ---------------------------------------------

namespace {

struct corner {
    // cx and cy give the corner cell's centre pixel, q is half a cell (s / 2) and G a quarter (s /
    // 4).
    int cx, cy, q, G;
    bool nw, ne, sw, se;        // rooms shown
    bool up, down, left, right; // links set
};

void door_pair(vesk_bitmap &b, int field, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // Only the two bar fields draw a door. It is drawn as two parallel lines one pixel apart
    // across the passage.
    if (field != automap_grid::link_green_bar && field != automap_grid::link_red_bar)
        return;
    const vesk_rgb &c = field == automap_grid::link_green_bar ? door_green : door_red;
    clamped_line(b, x1, y1, x2, y2, c);
    clamped_line(b, x3, y3, x4, y4, c);
}

// The passage between NW and SE.
void low_passage(vesk_bitmap &b, const corner &k, int field, const vesk_rgb &a, const vesk_rgb &bc) {
    const int cx = k.cx, cy = k.cy, q = k.q, G = k.G;
    // A side of the passage gets its edge and fill when the room flanking it is hidden, or when
    // both links along that side are set.
    const bool upper_right = !k.ne || (k.up && k.right);
    const bool lower_left = !k.sw || (k.down && k.left);
    if (upper_right) {
        // The white edge is three diagonal lines thickened by a fourth one pixel outward. The q
        // gradient lines then fill the wedge between the edge and the centre, shaded from the NW
        // colour to the SE colour.
        clamped_line(b, cx, cy - q, cx + q, cy, white);
        clamped_line(b, cx + 1, cy - q, cx + q, cy - 1, white);
        clamped_line(b, cx + 2, cy - q, cx + q, cy - 2, white);
        clamped_line(b, cx + 2, cy - q - 1, cx + q + 1, cy - 2, white);
        for (int n = 0; n < q; n++)
            b.DrawGradientLine(cx - 1, cy - q + n, cx + q - n, cy + 1, &a, &bc);
    }
    if (lower_left) {
        clamped_line(b, cx - q, cy, cx, cy + q, white);
        clamped_line(b, cx - q, cy + 1, cx - 1, cy + q, white);
        clamped_line(b, cx - q, cy + 2, cx - 2, cy + q, white);
        clamped_line(b, cx - q - 1, cy + 2, cx - 2, cy + q + 1, white);
        for (int n = 0; n < q; n++)
            b.DrawGradientLine(cx - q + n, cy - 1, cx + 1, cy + q - n, &a, &bc);
    }
    // The door goes in only when both sides are bounded. For s = 9 (G = 2) it runs from (cx + 1,
    // cy - 1) to (cx - 1, cy + 1), across the NW to SE passage.
    if (upper_right && lower_left)
        door_pair(b, field, cx + G - 1, cy + 1 - G, cx + 1 - G, cy - 1 + G, cx + G, cy + 1 - G, cx + 1 - G, cy + G);
}

// The passage between NE and SW.
void high_passage(vesk_bitmap &b, const corner &k, int field, const vesk_rgb &c, const vesk_rgb &d) {
    const int cx = k.cx, cy = k.cy, q = k.q, G = k.G;
    // This mirrors low_passage for the other diagonal; the fill is shaded from the SW colour d to
    // the NE colour c.
    const bool upper_left = !k.nw || (k.up && k.left);
    const bool lower_right = !k.se || (k.down && k.right);
    if (upper_left) {
        clamped_line(b, cx - q, cy, cx, cy - q, white);
        clamped_line(b, cx - q, cy - 1, cx - 1, cy - q, white);
        clamped_line(b, cx - q, cy - 2, cx - 2, cy - q, white);
        clamped_line(b, cx - q - 1, cy - 2, cx - 2, cy - q - 1, white);
        for (int n = 0; n < q; n++)
            b.DrawGradientLine(cx - q + n, cy + 1, cx + 1, cy - q + n, &d, &c);
    }
    if (lower_right) {
        clamped_line(b, cx, cy + q, cx + q, cy, white);
        clamped_line(b, cx + 1, cy + q, cx + q, cy + 1, white);
        clamped_line(b, cx + 2, cy + q, cx + q, cy + 2, white);
        clamped_line(b, cx + 2, cy + q + 1, cx + q + 1, cy + 2, white);
        for (int n = 0; n < q; n++)
            b.DrawGradientLine(cx - 1, cy + q - n, cx + q - n, cy - 1, &d, &c);
    }
    // For s = 9 the door runs from (cx - 1, cy - 1) to (cx + 1, cy + 1), across the NE to SW
    // passage.
    if (upper_left && lower_right)
        door_pair(b, field, cx + 1 - G, cy + 1 - G, cx + G - 1, cy + G - 1, cx + 1 - G, cy - G, cx + G, cy + G - 1);
}

void wall_joints(vesk_bitmap &b, const corner &k, int x, int y) {
    const int cx = k.cx, cy = k.cy, q = k.q;
    // Each set link gets a three-pixel-wide stub from the centre, with the middle line one pixel
    // longer at both ends. The x and y guards drop stubs that would point off the grid's outer
    // edge.
    if (k.up && y > 0) {
        clamped_line(b, cx - 1, cy - q, cx - 1, cy, white);
        clamped_line(b, cx, cy - q - 1, cx, cy + 1, white);
        clamped_line(b, cx + 1, cy - q, cx + 1, cy, white);
    }
    if (k.down && y < 22) {
        clamped_line(b, cx - 1, cy, cx - 1, cy + q, white);
        clamped_line(b, cx, cy - 1, cx, cy + q + 1, white);
        clamped_line(b, cx + 1, cy, cx + 1, cy + q, white);
    }
    if (k.left && x > 0) {
        clamped_line(b, cx - q, cy - 1, cx, cy - 1, white);
        clamped_line(b, cx - q - 1, cy, cx + 1, cy, white);
        clamped_line(b, cx - q, cy + 1, cx, cy + 1, white);
    }
    if (k.right && x < 22) {
        clamped_line(b, cx, cy - 1, cx + q, cy - 1, white);
        clamped_line(b, cx - 1, cy, cx + q + 1, cy, white);
        clamped_line(b, cx, cy + 1, cx + q, cy + 1, white);
    }
}

} // namespace

void automap_pass_corners(vesk_bitmap &map, const automap_draw_input &in) {
    const automap_grid &g = in.grid;
    const int s = in.s;
    // This visits every even, even cell, the corners between rooms, including those on the outer
    // edge.
    for (int x = 0; x < automap_grid::size; x += 2)
        for (int y = 0; y < automap_grid::size; y += 2) {
            corner k;
            k.q = s / 2;
            k.G = s / 4;
            k.cx = x * s + k.q + 1;
            k.cy = y * s + k.q + 1;
            k.nw = g.shown(x - 1, y - 1);
            k.ne = g.shown(x + 1, y - 1);
            k.sw = g.shown(x - 1, y + 1);
            k.se = g.shown(x + 1, y + 1);
            // Any non-zero link value counts as set, whether it is a wall, a bar or another value.
            k.up = g.at(x, y - 1) != 0;
            k.down = g.at(x, y + 1) != 0;
            k.left = g.at(x - 1, y) != 0;
            k.right = g.at(x + 1, y) != 0;
            const int low = g.corner_low(x, y), high = g.corner_high(x, y);
            bool passage = false;
            // A passage needs a field other than a wall and at least one of the two rooms it joins
            // shown. Both diagonals may be drawn at one corner.
            if (low != automap_grid::link_wall && (k.nw || k.se)) {
                passage = true;
                low_passage(map, k, low, room_colour(in, x - 1, y - 1), room_colour(in, x + 1, y + 1));
            }
            if (high != automap_grid::link_wall && (k.ne || k.sw)) {
                passage = true;
                high_passage(map, k, high, room_colour(in, x + 1, y - 1), room_colour(in, x - 1, y + 1));
            }
            // The wall joint cross is drawn only where no passage was drawn; a passage corner
            // keeps its own edges instead.
            if (!passage)
                wall_joints(map, k, x, y);
        }
}

// --- pass 3: roads ---------------------------------------------------------

namespace {

// The wander of a road: state n 0..6 (3 at the start) and the wobble t it
// gives (1 at the start).
struct road_wander {
    // r is 0..15: below 4 steps n down, above 11 steps n up, and otherwise n stays.
    int n = 3, t = 1;
    void step(map_generator &gen) {
        const int r = gen.next() & 15;
        // Down from 5 jumps to 3 and landing on 1 becomes 0; up from 1 jumps to 3 and landing on 5
        // becomes 6. After the first step n is only ever 0, 2, 3, 4 or 6. For example 3 steps down
        // to 2 (t 1), then down to 0 (t 0).
        if (r < 4 && n > 0) {
            n = n == 5 ? 3 : n - 1;
            if (n == 1)
                n = 0;
        } else if (r > 11 && n < 6) {
            n = n == 1 ? 3 : n + 1;
            if (n == 5)
                n = 6;
        }
        // t shifts the road by one row: with t 1 the road is centred, with t 0 it is one lower and
        // with t 2 one higher.
        t = n <= 1 ? 0 : (n <= 4 ? 1 : 2);
    }
};

bool has_road(const automap_grid &g, int x, int y) {
    return g.shown(x, y) && (g.at(x, y, automap_grid::room_flags) &
                             (automap_grid::flag_wide_road | automap_grid::flag_thin_road)) != 0;
}

// Only the flags are read here, not whether the rooms are shown. Callers test has_road first. Both
// rooms need the wide flag, otherwise the road is drawn thin.
bool wide_road(const automap_grid &g, int x1, int y1, int x2, int y2) {
    return (g.at(x1, y1, automap_grid::room_flags) & automap_grid::flag_wide_road) &&
           (g.at(x2, y2, automap_grid::room_flags) & automap_grid::flag_wide_road);
}

uint32_t seed_of(const automap_grid &g, int x, int y) { return uint32_t(g.at(x, y, automap_grid::seed)); }

void dark(vesk_bitmap &b, int x, int y) { b.SetPixel(x, y, &road_dark); }
void light(vesk_bitmap &b, int x, int y) { b.SetPixel(x, y, &road_light); }

void east_west_road(vesk_bitmap &b, const automap_grid &g, int s, int x, int y, map_generator &gen) {
    // The road runs from the west room's centre to one pixel before the east room's centre. For s
    // = 9 and x = 2, q = 4, x0 = 14, x1 = 31 and cy = y × 9 + 5.
    const int q = s / 2, cy = y * s + q + 1, x0 = (x - 1) * s + q + 1, x1 = (x + 1) * s + q;
    // The seed comes from the two rooms' seeds alone, so a road's wander is the same every draw.
    // North-south roads double the first seed before the XOR.
    gen.reseed(seed_of(g, x - 1, y) ^ seed_of(g, x + 1, y));
    road_wander w;
    if (wide_road(g, x - 1, y, x + 1, y)) {
        dark(b, x0 - 1, cy);
        // Each column gets a light, dark, light band shifted by the wobble; t starts at 1, which
        // centres the band on cy. After the loop, two dark pixels at the rest row lead into the
        // east room.
        for (int c = x0; c <= x1; c++) {
            light(b, c, cy - w.t);
            light(b, c, cy - w.t + 2);
            dark(b, c, cy - w.t + 1);
            w.step(gen);
        }
        const int c = x1 + 1;
        light(b, c, cy - 1);
        light(b, c, cy + 1);
        dark(b, c, cy);
        dark(b, c + 1, cy);
    } else {
        for (int c = x0; c <= x1; c++) {
            // The first two and last two columns stay on cy, so the road meets each room centred,
            // while the middle follows the wander.
            const int row = x0 + 1 < c && c < x1 - 1 ? cy - w.t + 1 : cy;
            // A draw whose bits 4 to 7 are all zero leaves a gap. The wander still steps after
            // every column, so the generator is drawn from twice per column in both branches.
            if (gen.next() & 0xf0)
                dark(b, c, row);
            w.step(gen);
        }
    }
}

void north_south_road(vesk_bitmap &b, const automap_grid &g, int s, int x, int y, map_generator &gen) {
    // This mirrors east_west_road down the column, without the dark lead-in pixel before the
    // start.
    const int q = s / 2, cx = x * s + q + 1, y0 = (y - 1) * s + q + 1, y1 = (y + 1) * s + q;
    gen.reseed((2 * seed_of(g, x, y - 1)) ^ seed_of(g, x, y + 1));
    road_wander w;
    if (wide_road(g, x, y - 1, x, y + 1)) {
        for (int r = y0; r <= y1; r++) {
            light(b, cx - w.t, r);
            light(b, cx - w.t + 2, r);
            dark(b, cx - w.t + 1, r);
            w.step(gen);
        }
        const int r = y1 + 1;
        light(b, cx - 1, r);
        light(b, cx + 1, r);
        dark(b, cx, r);
        dark(b, cx, r + 1);
    } else {
        for (int r = y0; r <= y1; r++) {
            const int column = y0 + 1 < r && r < y1 - 1 ? cx - w.t + 1 : cx;
            if (gen.next() & 0xf0)
                dark(b, column, r);
            w.step(gen);
        }
    }
}

// A staircase of 2 s steps from (px, py), one pixel along x (dx) and one up
// each step, with a dark pixel beside each step.
void staircase(vesk_bitmap &b, int px, int py, int dx, int s, map_generator &gen) {
    // Each step draws a dark pixel at the step and one either above it or beside it, chosen by the
    // low bit. The pixel after the last step is drawn at the end, so the run covers 2 s + 1
    // diagonal pixels.
    for (int i = 0; i < 2 * s; i++) {
        if (gen.next() & 1)
            dark(b, px, py - 1);
        else
            dark(b, px + dx, py);
        dark(b, px, py);
        px += dx;
        py -= 1;
    }
    dark(b, px, py);
}

} // namespace

void automap_pass_roads(vesk_bitmap &map, const automap_draw_input &in) {
    const automap_grid &g = in.grid;
    const int s = in.s;
    // A single generator serves every road, but each road reseeds it before drawing, so roads do
    // not depend on the order they are drawn in.
    map_generator gen;
    for (int x = 2; x <= 20; x += 2)
        for (int y = 1; y < automap_grid::size; y += 2)
            if (g.at(x, y) != automap_grid::link_wall && has_road(g, x - 1, y) && has_road(g, x + 1, y))
                east_west_road(map, g, s, x, y, gen);
    for (int x = 1; x < automap_grid::size; x += 2)
        for (int y = 2; y <= 20; y += 2)
            if (g.at(x, y) != automap_grid::link_wall && has_road(g, x, y - 1) && has_road(g, x, y + 1))
                north_south_road(map, g, s, x, y, gen);
    // Diagonal roads follow the passage the corner pass draws there: the
    // high field joins NE and SW, the low field NW and SE.
    for (int x = 2; x <= 20; x += 2)
        for (int y = 2; y <= 20; y += 2) {
            // The centre of corner cell (x, y), as in the corner pass.
            const int q = s / 2, cx = x * s + q + 1, cy = y * s + q + 1;
            if (g.corner_high(x, y) != automap_grid::link_wall && has_road(g, x + 1, y - 1) &&
                has_road(g, x - 1, y + 1)) {
                gen.reseed((2 * seed_of(g, x + 1, y - 1)) ^ seed_of(g, x - 1, y + 1));
                if (wide_road(g, x + 1, y - 1, x - 1, y + 1)) {
                    // The staircase runs from (cx - s, cy + s) to (cx + s, cy - s) along x + y =
                    // cx + cy. These two lines lie on x + y = cx + cy - 1 and cx + cy + 1, giving
                    // a wide road's light edges on both sides.
                    clamped_line(map, cx - s - 1, cy + s, cx + s, cy - s - 1, road_light);
                    clamped_line(map, cx - s, cy + s + 1, cx + s + 1, cy - s, road_light);
                }
                staircase(map, cx - s, cy + s, 1, s, gen);
            }
            if (g.corner_low(x, y) != automap_grid::link_wall && has_road(g, x - 1, y - 1) &&
                has_road(g, x + 1, y + 1)) {
                gen.reseed((2 * seed_of(g, x - 1, y - 1)) ^ seed_of(g, x + 1, y + 1));
                if (wide_road(g, x - 1, y - 1, x + 1, y + 1)) {
                    // This staircase runs from (cx + s, cy + s) back to (cx - s, cy - s) along x -
                    // y = cx - cy, and the light lines lie one step either side of it.
                    clamped_line(map, cx + s + 1, cy + s, cx - s, cy - s - 1, road_light);
                    clamped_line(map, cx + s, cy + s + 1, cx - s - 1, cy - s, road_light);
                }
                staircase(map, cx + s, cy + s, -1, s, gen);
            }
        }
}

// --- pass 4: markers -------------------------------------------------------

void automap_pass_markers(vesk_bitmap &map, const automap_draw_input &in) {
    struct marker {
        int flag, step, points;
        vesk_rgb colour;
    };
    // The table is tried in order and the first bit set in the marker flags picks the only star
    // drawn. Step and points give the star, e.g. step 2 with 7 points is a {7/2} star.
    static const marker markers[] = {
        {1, 1, 4, vesk_rgb(0, 255, 0)},      {2, 1, 5, vesk_rgb(255, 0, 0)},      {4, 2, 7, vesk_rgb(0, 255, 255)},
        {0x20, 2, 5, vesk_rgb(5, 170, 255)}, {0x10, 1, 8, vesk_rgb(255, 0, 255)}, {8, 1, 6, vesk_rgb(255, 167, 0)},
    };
    const automap_grid &g = in.grid;
    // The star radius is s - 2 and the exit arrow arm is f. For s = 9, r = 7 and f = 3.
    const int s = in.s, r = s - 2, f = s / 3;
    for (int x = 1; x < automap_grid::size; x += 2)
        for (int y = 1; y < automap_grid::size; y += 2) {
            if (!g.shown(x, y))
                continue;
            const int cx = centre(x, s), cy = centre(y, s);
            const int flags = g.at(x, y, automap_grid::room_flags);
            const int marks = g.at(x, y, automap_grid::marker_flags);
            // A black star replaces every other mark on the room, exit arrows included.
            if (flags & automap_grid::flag_black_star) {
                DrawStarPolygon(map, cx, cy, r, 3, 8, black);
                continue;
            }
            // The yellow triangle takes precedence over any marker flag.
            if (flags & automap_grid::flag_yellow_triangle) {
                DrawStarPolygon(map, cx, cy, r, 1, 3, vesk_rgb(255, 255, 0));
            } else {
                for (const marker &m : markers)
                    if (marks & m.flag) {
                        DrawStarPolygon(map, cx, cy, r, m.step, m.points, m.colour);
                        break;
                    }
            }
            if (flags & automap_grid::flag_up_exit) {
                // Two-pixel-thick chevron with its apex s - 2 above the centre and arms f pixels
                // down and out, pointing up. The down exit below is its mirror image.
                const int t = cy - (s - 2);
                clamped_line(map, cx, t, cx - f, t + f, black);
                clamped_line(map, cx, t, cx + f, t + f, black);
                clamped_line(map, cx, t + 1, cx - f, t + 1 + f, black);
                clamped_line(map, cx, t + 1, cx + f, t + 1 + f, black);
            }
            if (flags & automap_grid::flag_down_exit) {
                const int u = cy + (s - 2);
                clamped_line(map, cx, u, cx - f, u - f, black);
                clamped_line(map, cx, u, cx + f, u - f, black);
                clamped_line(map, cx, u - 1, cx - f, u - f - 1, black);
                clamped_line(map, cx, u - 1, cx + f, u - f - 1, black);
            }
        }
}

// --- pass 5: link bars -----------------------------------------------------

void automap_pass_link_bars(vesk_bitmap &map, const automap_draw_input &in) {
    const automap_grid &g = in.grid;
    const int s = in.s;
    for (int x = 0; x < automap_grid::size; x++)
        for (int y = 0; y < automap_grid::size; y++) {
            // Only link cells are drawn. Odd x with even y lies between two rooms stacked
            // vertically, and even x with odd y between two rooms side by side.
            const bool north_south = (x & 1) && !(y & 1), east_west = !(x & 1) && (y & 1);
            if (!north_south && !east_west)
                continue;
            const int v = g.at(x, y);
            const int X = x * s, Y = y * s, h = s / 2;
            if (v == automap_grid::link_green_bar || v == automap_grid::link_red_bar) {
                const vesk_rgb &c = v == automap_grid::link_green_bar ? door_green : door_red;
                // A bar is one line across the link cell at its centre, horizontal between stacked
                // rooms and vertical between rooms side by side.
                if (north_south)
                    clamped_line(map, X + 1, Y + h + 1, X + s, Y + h + 1, c);
                else
                    clamped_line(map, X + h + 1, Y + 1, X + h + 1, Y + s, c);
            } else if (v == automap_grid::link_wall) {
                if (north_south) {
                    // A wall is three lines, with the middle one a pixel longer at each end.
                    clamped_line(map, X + 1, Y + h, X + s, Y + h, white);
                    clamped_line(map, X, Y + h + 1, X + s + 1, Y + h + 1, white);
                    clamped_line(map, X + 1, Y + h + 2, X + s, Y + h + 2, white);
                } else {
                    clamped_line(map, X + h, Y + 1, X + h, Y + s, white);
                    clamped_line(map, X + h + 1, Y, X + h + 1, Y + s + 1, white);
                    clamped_line(map, X + h + 2, Y + 1, X + h + 2, Y + s, white);
                }
            }
        }
}

void automap_draw_passes(vesk_bitmap &map, const automap_draw_input &in) {
    // Later passes draw over earlier ones: terrain fills the tiles first, and link bars and walls
    // end up on top of everything.
    automap_pass_terrain(map, in);
    automap_pass_corners(map, in);
    automap_pass_roads(map, in);
    automap_pass_markers(map, in);
    automap_pass_link_bars(map, in);
}
