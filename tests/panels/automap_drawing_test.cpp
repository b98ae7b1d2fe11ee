// The map drawing passes: each pass alone on one small map compared with a
// stored image, and pixel probes for what each pass must (and must not) draw.
#include "panels/automap_drawing.h"
#include "tests/panels/automap_message.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace {

const vesk_rgb black(0, 0, 0), white(255, 255, 255), door_green(0, 128, 0), road_dark(92, 51, 23);

// Nine rooms round the centre and one east of them: three terrains, wide and
// thin roads, a wall, doors, two diagonal passages and every kind of marker.
automap_message sample_map() {
    automap_message m;
    m.room(9, 9, 0, 0, 11).room(11, 9, 1, 2, 12).room(13, 9, 2, 0, 13, 1);
    m.room(9, 11, 1, 2, 21).room(11, 11, 0, 2, 22).room(13, 11, 2, 2, 23).room(15, 11, 1, 2 | 0x10, 24, 4);
    m.room(9, 13, 2, 1, 31).room(11, 13, 1, 4, 32).room(13, 13, 0, 0x20 | 8, 33).room(15, 15, 1, 0, 41);
    m.link(14, 11, 4).link(11, 12, 2).link(10, 9, 3);
    m.corner(12, 12, 2, 4).corner(10, 10, 4, 0).corner(14, 14, 2, 4);
    return m;
}

struct drawn {
    automap_grid grid;
    automap_terrain_table terrain;
    vesk_bitmap map;
    explicit drawn(const automap_message &m, int s = 5) : map(23 * s + 1, 23 * s + 1) {
        std::string text = m.text();
        parse_map_message(text.data(), int(text.size()), grid);
        terrain.set({0x808080, 0x2060c0, 0x30a030}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
        map.Clear(&black);
    }
    automap_draw_input input(int s = 5) const { return automap_draw_input{grid, terrain, s}; }
};

std::string crop_ppm(const vesk_bitmap &b, int x0, int y0, int w, int h) {
    std::ostringstream out;
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            vesk_rgb c = b.rgb_at(x, y);
            out << char(c.r) << char(c.g) << char(c.b);
        }
    return out.str();
}

void expect_golden(const vesk_bitmap &b, const std::string &name) {
    const std::string actual = crop_ppm(b, 36, 36, 52, 52);
    const std::string path = std::string(PALVENT_SOURCE_DIR) + "/tests/panels/golden/" + name + ".ppm";
    std::ifstream in(path, std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    if (stored.str() != actual) {
        const std::string out = std::string(PALVENT_BINARY_DIR) + "/tests/" + name + "_actual.ppm";
        std::ofstream(out, std::ios::binary) << actual;
        ADD_FAILURE() << name << " differs from " << path << "; actual written to " << out;
    }
}

TEST(AutomapDrawing, EachPassMatchesItsStoredImage) {
    struct pass {
        const char *name;
        void (*draw)(vesk_bitmap &, const automap_draw_input &);
    } passes[] = {{"automap_terrain", automap_pass_terrain},     {"automap_corners", automap_pass_corners},
                  {"automap_roads", automap_pass_roads},         {"automap_markers", automap_pass_markers},
                  {"automap_link_bars", automap_pass_link_bars}, {"automap_all", automap_draw_passes}};
    for (const pass &p : passes) {
        drawn d(sample_map());
        p.draw(d.map, d.input());
        expect_golden(d.map, p.name);
    }
}

// The colour most pixels of a rectangle have.
vesk_rgb commonest(const vesk_bitmap &b, int x0, int y0, int x1, int y1) {
    std::map<uint32_t, int> counts;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            counts[b.rgb_at(x, y).packed()]++;
    uint32_t best = 0;
    int most = -1;
    for (auto &c : counts)
        if (c.second > most)
            best = c.first, most = c.second;
    return vesk_rgb::from_packed(best);
}

int count_colour(const vesk_bitmap &b, const vesk_rgb &c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += b.rgb_at(x, y) == c;
    return n;
}

TEST(AutomapDrawing, TerrainTilesSeamsAndNoise) {
    const int s = 9;
    drawn d(sample_map(), s);
    automap_pass_terrain(d.map, d.input(s));
    // Tile (11, 11): terrain 0, grey; tile (11, 9): terrain 1, blue.
    EXPECT_EQ(commonest(d.map, 11 * s - 3, 11 * s - 3, 11 * s + 12, 11 * s + 12), vesk_rgb(128, 128, 128));
    EXPECT_EQ(commonest(d.map, 11 * s - 3, 9 * s - 3, 11 * s + 12, 9 * s + 12), vesk_rgb(0x20, 0x60, 0xc0));
    // The seam between them: a vertical gradient, one step in on its first row
    // (d = 4 rows, red goes 32 -> 128 in steps of 24).
    const int cx = 11 * s + s / 2 + 1, seam_top = 10 * s + s / 2;
    EXPECT_EQ(d.map.rgb_at(cx, seam_top).r, 32 + 24);
    EXPECT_EQ(d.map.rgb_at(cx, seam_top + 2).r, 32 + 72);
    // Noise: (2 s - 3)^2 / 32 = 7 pixels each of the light and the dark grey
    // inside the tile (some may land on each other).
    const int left = 11 * s - s / 2 + 2, top = left;
    int light = count_colour(d.map, vesk_rgb(153, 153, 153), left, top, left + 2 * s - 4, top + 2 * s - 4);
    int dark = count_colour(d.map, vesk_rgb(108, 108, 108), left, top, left + 2 * s - 4, top + 2 * s - 4);
    EXPECT_GE(light + dark, 10);
    EXPECT_LE(light + dark, 14);
    EXPECT_GE(dark, 1);
    // Nothing outside the rooms' tiles and seams.
    EXPECT_EQ(d.map.rgb_at(2, 2), black);
    EXPECT_EQ(d.map.rgb_at(20 * s, 20 * s), black);
}

TEST(AutomapDrawing, ASeedlessRoomDrawsNothingInAnyPass) {
    automap_message m;
    // Terrain, roads, markers and exits set, but seed 0; and a shown road
    // room next to it.
    m.room(11, 11, 1, 2 | 8 | 0x10 | 0x20, 0, 1).room(13, 11, 1, 2, 5);
    drawn with(m);
    automap_draw_passes(with.map, with.input());
    automap_message alone;
    alone.room(13, 11, 1, 2, 5);
    drawn without(alone);
    automap_draw_passes(without.map, without.input());
    for (int y = 0; y < with.map.height(); y++)
        for (int x = 0; x < with.map.width(); x++)
            ASSERT_EQ(with.map.rgb_at(x, y), without.map.rgb_at(x, y)) << x << "," << y;
}

TEST(AutomapDrawing, LinkBarsAndWallJoints) {
    const int s = 5;
    drawn d(sample_map(), s);
    automap_pass_link_bars(d.map, d.input());
    // Green door on the north-south link (11, 12): row 12 s + s/2 + 1,
    // columns 11 s + 1 to 11 s + s.
    for (int x = 11 * s + 1; x <= 11 * s + s; x++)
        EXPECT_EQ(d.map.rgb_at(x, 12 * s + s / 2 + 1), door_green) << x;
    EXPECT_EQ(d.map.rgb_at(11 * s, 12 * s + s / 2 + 1), black);
    // Red door on the east-west link (10, 9): a column.
    EXPECT_EQ(d.map.rgb_at(10 * s + s / 2 + 1, 9 * s + 1), vesk_rgb(192, 0, 0));
    // Wall on the east-west link (14, 11): three white columns, the middle
    // one a pixel longer at each end.
    const int X = 14 * s + s / 2, Y = 11 * s;
    EXPECT_EQ(d.map.rgb_at(X, Y + 1), white);
    EXPECT_EQ(d.map.rgb_at(X, Y), black);
    EXPECT_EQ(d.map.rgb_at(X + 1, Y), white);
    EXPECT_EQ(d.map.rgb_at(X + 1, Y + s + 1), white);
    EXPECT_EQ(d.map.rgb_at(X + 2, Y + s), white);

    // Corner (14, 10) has no passage (both fields 4): its down link (the
    // wall) is joined by a white line through the corner point.
    drawn c(sample_map(), s);
    automap_pass_corners(c.map, c.input());
    const int cx = 14 * s + s / 2 + 1, cy = 10 * s + s / 2 + 1;
    EXPECT_EQ(c.map.rgb_at(cx, cy - 1), white);
    // Corner (12, 12) has a passage NW to SE, but all four rooms are there
    // and no link is set: no edge, no door, no wall joint.
    const int kx = 12 * s + s / 2 + 1, ky = 12 * s + s / 2 + 1;
    EXPECT_EQ(count_colour(c.map, white, kx - s / 2 - 1, ky - s / 2 - 1, kx + s / 2 + 1, ky + s / 2 + 1), 0);
    EXPECT_EQ(c.map.rgb_at(cx, cy + s / 2 + 1), white);
    EXPECT_EQ(c.map.rgb_at(cx, cy - 2), black); // no up link
    // Corner (14, 14): a passage NW to SE between rooms with no neighbours
    // beside it, closed by white edges with a green door across.
    const int px = 14 * s + s / 2 + 1, py = 14 * s + s / 2 + 1;
    EXPECT_GT(count_colour(c.map, door_green, px - s, py - s, px + s, py + s), 0);
    EXPECT_GT(count_colour(c.map, white, px - s, py - s, px + s, py + s), 0);
}

TEST(AutomapDrawing, RoadsStopAtWallsButNotAtDoors) {
    const int s = 9;
    drawn d(sample_map(), s);
    automap_pass_roads(d.map, d.input(s));
    auto road_pixels = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                n += d.map.rgb_at(x, y) != black;
        return n;
    };
    const int q = s / 2;
    // (9, 11) to (11, 11): a wide road along row 11.
    EXPECT_GT(count_colour(d.map, road_dark, 9 * s + q + 1, 11 * s + q - 2, 11 * s + q, 11 * s + q + 3), s);
    // (13, 11) to (15, 11): both have roads, but a wall stands between.
    EXPECT_EQ(road_pixels(13 * s + q + 3, 11 * s, 15 * s + q - 1, 11 * s + s), 0);
    // (11, 11) to (11, 13): a green door, and a thin road goes through it.
    EXPECT_GT(road_pixels(11 * s + q - 1, 11 * s + q + 3, 11 * s + q + 3, 13 * s + q - 3), 0);
    // Diagonal: corner (10, 10) has a passage NE (11, 9) to SW (9, 11), both
    // wide roads: a light line along the diagonal.
    const int cx = 10 * s + q + 1, cy = 10 * s + q + 1;
    EXPECT_EQ(d.map.rgb_at(cx - s - 1, cy + s), vesk_rgb(131, 90, 34));
}

TEST(AutomapDrawing, MarkersAndExitChevrons) {
    const int s = 9;
    drawn d(sample_map(), s);
    automap_pass_terrain(d.map, d.input(s));
    automap_pass_markers(d.map, d.input(s));
    auto top_vertex = [&](int x, int y) { return d.map.rgb_at(x * s + s / 2 + 1, y * s + s / 2 + 1 - (s - 2)); };
    EXPECT_EQ(top_vertex(13, 9), vesk_rgb(0, 255, 0));    // marker 1: green square
    EXPECT_EQ(top_vertex(13, 13), black);                 // up chevron over the yellow triangle
    EXPECT_EQ(top_vertex(9, 13), black);                  // room flag 1: black star
    EXPECT_EQ(top_vertex(15, 11), vesk_rgb(0, 255, 255)); // marker 4: cyan heptagram
    // The yellow triangle's lower corners and the down chevron's apex.
    const int cx = 13 * s + s / 2 + 1, cy = 13 * s + s / 2 + 1;
    EXPECT_GT(count_colour(d.map, vesk_rgb(255, 255, 0), cx - s, cy - s, cx + s, cy + s), 4);
    const int ux = 15 * s + s / 2 + 1, uy = 11 * s + s / 2 + 1 + (s - 2);
    EXPECT_EQ(d.map.rgb_at(ux, uy), black);
    EXPECT_EQ(d.map.rgb_at(ux - s / 3, uy - s / 3), black);
}

TEST(AutomapDrawing, TheSameGridGivesTheSamePixelsAndSeedsMatter) {
    drawn a(sample_map(), 9), b(sample_map(), 9);
    automap_draw_passes(a.map, a.input(9));
    automap_draw_passes(b.map, b.input(9));
    automap_draw_passes(b.map, b.input(9)); // drawing again over itself changes nothing
    EXPECT_EQ(0, std::memcmp(a.map.data(), b.map.data(), size_t(a.map.width()) * a.map.height() * 4));
    automap_message other = sample_map();
    other.room(11, 11, 0, 2, 23);
    drawn c(other, 9);
    automap_draw_passes(c.map, c.input(9));
    EXPECT_NE(0, std::memcmp(a.map.data(), c.map.data(), size_t(a.map.width()) * a.map.height() * 4));
}

TEST(AutomapDrawing, FarCoordinatesAreClampedBeforeDrawing) {
    vesk_bitmap b(20, 20);
    b.Clear(&black);
    // Without the clamp the scan loop would walk two billion lines.
    const int huge[] = {-2000000000, -2000000000, 2000000000, 5, 10, 2000000000};
    clamped_polygon(b, 3, huge, 0, 0, white, white);
    clamped_polygon(b, 3, huge, 2000000000, 2000000000, white, white); // offsets overflow int
    clamped_line(b, -2000000000, 10, 2000000000, 10, white);
    EXPECT_EQ(b.rgb_at(0, 10), white);
    EXPECT_EQ(b.rgb_at(19, 10), white);
    // Inside the band the rasteriser's own picture.
    vesk_bitmap plain(20, 20), clamped(20, 20);
    plain.Clear(&black);
    clamped.Clear(&black);
    const int tri[] = {-5, -3, 30, 4, 6, 24};
    plain.DrawPolygon(3, tri, 1, 2, &white, &door_green);
    clamped_polygon(clamped, 3, tri, 1, 2, white, door_green);
    EXPECT_EQ(0, std::memcmp(plain.data(), clamped.data(), 20 * 20 * 4));
}

TEST(AutomapDrawing, StarPolygonVertices) {
    vesk_bitmap b(21, 21);
    b.Clear(&black);
    DrawStarPolygon(b, 10, 10, 8, 1, 4, white);
    // A square standing on a corner: vertices up, left, down, right.
    EXPECT_EQ(b.rgb_at(10, 2), white);
    EXPECT_EQ(b.rgb_at(2, 10), white);
    EXPECT_EQ(b.rgb_at(10, 18), white);
    EXPECT_EQ(b.rgb_at(18, 10), white);
    EXPECT_EQ(b.rgb_at(10, 10), black);
    vesk_bitmap none(5, 5);
    none.Clear(&black);
    DrawStarPolygon(none, 2, 2, 2, 1, 0, white);
    EXPECT_EQ(none.rgb_at(2, 0), black);
}

} // namespace
