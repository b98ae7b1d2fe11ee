// Drawing the automap's map bitmap from its cell grid: five passes (terrain,
// corners and walls, roads, markers, link bars), each a function of its own
// so tests can look at one at a time. The bitmap is 23 s + 1 square for cell
// size s; the same grid always gives the same pixels.
#pragma once

#include "draw/vesk_bitmap.h"
#include "panels/automap_grid.h"

struct automap_draw_input {
    const automap_grid &grid;
    const automap_terrain_table &terrain;
    int s; // cell size, odd, at least 5
};

void automap_pass_terrain(vesk_bitmap &map, const automap_draw_input &in);
void automap_pass_corners(vesk_bitmap &map, const automap_draw_input &in);
void automap_pass_roads(vesk_bitmap &map, const automap_draw_input &in);
void automap_pass_markers(vesk_bitmap &map, const automap_draw_input &in);
void automap_pass_link_bars(vesk_bitmap &map, const automap_draw_input &in);
// All five, in order, over what the bitmap holds.
void automap_draw_passes(vesk_bitmap &map, const automap_draw_input &in);

// The line and polygon operations with every coordinate first clamped to a
// band of one bitmap size around the bitmap: the rasteriser walks every
// pixel of a line and every scan line of a polygon, so a far-off point would
// cost time without drawing anything. Inside the band the picture is the
// rasteriser's own.
void clamped_line(vesk_bitmap &b, int x1, int y1, int x2, int y2, const vesk_rgb &colour);
void clamped_polygon(vesk_bitmap &b, int count, const int *points, int offset_x, int offset_y,
                     const vesk_rgb &outline, const vesk_rgb &fill);

// n lines joining n points on a circle of radius r, each k points further
// than the last, starting straight up: {n/k} star polygons, k = 1 a plain
// polygon.
void DrawStarPolygon(vesk_bitmap &b, int cx, int cy, int radius, int step, int points, const vesk_rgb &colour);
