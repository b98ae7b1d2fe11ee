// vesk_bitmap: lines, bevel borders, the rounded frame and the scan-line
// polygon filler. Every pixel goes through SetPixel, so all of them clip.
#include "draw/vesk_bitmap.h"

#include "core/log.h"

#include <cstdlib>

// Bresenham line drawing that steps one pixel along the longer axis and moves the other axis when
// the error term goes negative. For example, (0,0) to (4,2) gives dx 4, dy 2 and a starting error
// of 2, which plots (0,0) (1,0) (2,1) (3,1) (4,2), ending exactly on the far endpoint.
void vesk_bitmap::DrawLine(int x1, int y1, int x2, int y2, const vesk_rgb *colour) {
    if (!colour)
        return;
    // A zero-length line still plots its single point.
    if (x1 == x2 && y1 == y2) {
        SetPixel(x1, y1, colour);
        return;
    }
    // The differences are taken in 64 bits, so endpoints near the ends of the int range cannot
    // overflow.
    const int64_t dx = std::llabs(int64_t(x1) - x2), dy = std::llabs(int64_t(y1) - y2);
    // Equal spans (true diagonals) take the y-major branch, so each row gets exactly one pixel.
    if (dy < dx) {
        // x-major: start at the end with the smaller x.
        int64_t xs = x1, ys = y1, xe = x2, ye = y2;
        if (x2 < x1) {
            xs = x2, ys = y2, xe = x1, ye = y1;
        }
        // The minor axis moves by -1 or +1 depending on which way it runs from the chosen start.
        const int step = ye < ys ? -1 : 1;
        int64_t err = dx / 2, y = ys;
        for (int64_t x = xs; x <= xe; x++) {
            SetPixel(int(x), int(y), colour);
            err -= dy;
            if (err < 0) {
                y += step;
                err += dx;
            }
        }
    } else {
        // Start at the end with the smaller y, so the loop always counts y upwards.
        int64_t xs = x1, ys = y1, xe = x2, ye = y2;
        if (y2 < y1) {
            xs = x2, ys = y2, xe = x1, ye = y1;
        }
        const int step = xe < xs ? -1 : 1;
        int64_t err = dy / 2, x = xs;
        for (int64_t y = ys; y <= ye; y++) {
            SetPixel(int(x), int(y), colour);
            err -= dx;
            if (err < 0) {
                x += step;
                err += dy;
            }
        }
    }
}

// Bit 8 draws the left edge and bit 2 the right, each as a light outer column with a dark column
// just inside it. Bit 1 draws the top and bit 4 the bottom, each as a single light row. If both
// colours are null it uses white and grey; if only one is null, the other colour is used for both.
void vesk_bitmap::DrawBorder(int edges, const vesk_rgb *light, const vesk_rgb *dark) {
    const vesk_rgb white(255, 255, 255), grey(128, 128, 128);
    if (!light && !dark) {
        light = &white;
        dark = &grey;
    } else if (!light) {
        light = dark;
    } else if (!dark) {
        dark = light;
    }
    if (edges & 8) {
        DrawLine(0, 0, 0, h, light);
        DrawLine(1, 0, 1, h, dark);
    }
    if (edges & 2) {
        DrawLine(w - 1, 0, w - 1, h, light);
        DrawLine(w - 2, 0, w - 2, h, dark);
    }
    if (edges & 1)
        DrawLine(0, 0, w, 0, light);
    if (edges & 4)
        DrawLine(0, h - 1, w, h - 1, light);
}

void vesk_bitmap::DrawRoundedFrame(const vesk_rgb *colour) {
    if (!colour)
        return;
    // The sides are drawn first and the four corners are painted black afterwards; some side lines
    // run into the corners, so reversing this order would leave the corners in the frame colour.
    DrawLine(0, 1, 0, h - 1, colour);
    DrawLine(1, 0, w - 1, 0, colour);
    DrawLine(w - 1, 1, w - 1, h - 1, colour);
    DrawLine(1, h - 1, w - 1, h - 1, colour);
    const vesk_rgb black(0, 0, 0);
    SetPixel(0, 0, &black);
    SetPixel(w - 1, 0, &black);
    SetPixel(0, h - 1, &black);
    SetPixel(w - 1, h - 1, &black);
}

namespace {

// Must exceed any accepted point count, because the edge table below is a fixed stack array of
// this size.
const int polygon_edge_limit = 1000;

// One non-horizontal polygon edge, stored top to bottom. top is the next row the edge fills and
// moves down as rows are done, bottom is its last row, x is its crossing at row top, slope is the
// change in x per row, and seen marks that the edge has already been met once.
struct polygon_edge {
    int top, bottom, seen;
    double x, slope;
};

// Bubble sort by x that swaps only on strictly greater, so ties keep order.
void sort_edges(polygon_edge *edges, int count) {
    // Each pass moves the largest remaining x to the end; a pass without a swap means the array is
    // already sorted.
    for (int pass = 0; pass < count; pass++) {
        bool swapped = false;
        for (int i = 0; i + 1 < count - pass; i++)
            if (edges[i].x > edges[i + 1].x) {
                polygon_edge t = edges[i];
                edges[i] = edges[i + 1];
                edges[i + 1] = t;
                swapped = true;
            }
        if (!swapped)
            break;
    }
}

} // namespace

void vesk_bitmap::DrawPolygon(int count, const int *points, int offset_x, int offset_y, const vesk_rgb *outline,
                              const vesk_rgb *fill) {
    if (count < 3) {
        if (log_level >= 1)
            log_printf("Error in vesk_bitmap::DrawPolygon(), only got %d points, need a minimum of 3.\n", count);
        return;
    }
    // count is at most limit minus one, so the edges, one per point at most, always fit the array.
    if (count >= polygon_edge_limit) {
        if (log_level >= 1)
            log_printf("Error in vesk_bitmap::DrawPolygon(), got %d points, max is %d.\n", count, polygon_edge_limit);
        return;
    }
    if (!points)
        return;
    // points holds interleaved x,y pairs; the offset is added to every vertex.
    auto px = [&](int i) { return points[2 * i] + offset_x; };
    auto py = [&](int i) { return points[2 * i + 1] + offset_y; };

    polygon_edge edges[polygon_edge_limit];
    int edge_count = 0;
    int y_min = py(count - 1), y_max = y_min;
    for (int i = 0; i < count; i++) {
        // Vertex i is joined to the one before it, and vertex 0 to the last, which closes the
        // polygon.
        const int prev = i == 0 ? count - 1 : i - 1;
        int xa = px(i), ya = py(i), xb = px(prev), yb = py(prev);
        // Horizontal edges add nothing to a scan-line fill; the outline pass below draws them.
        if (ya == yb)
            continue;
        if (yb < ya) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        polygon_edge &e = edges[edge_count++];
        e.top = ya;
        e.bottom = yb;
        e.seen = 0;
        e.x = xa;
        // For example, (2,0) to (6,4) gives slope 1: x moves one pixel per row.
        e.slope = double(xb - xa) / double(yb - ya);
        y_min = std::min(y_min, ya);
        y_max = std::max(y_max, yb);
    }
    sort_edges(edges, edge_count);

    if (fill) {
        // The loop also stops once every edge has been retired.
        for (int y = y_min; y <= y_max && edge_count > 0; y++) {
            int pending = -1;
            for (int i = 0; i < edge_count; i++) {
                polygon_edge &e = edges[i];
                if (e.top > y)
                    continue;
                // An edge is skipped on the first row where it is active. Where one edge ends and
                // the next begins on the same row, only the ending edge counts, so the shared
                // vertex is not counted twice.
                if (!e.seen) {
                    e.seen = 1;
                    continue;
                }
                // Active edges are taken in sorted-x pairs, and the span between each pair is
                // filled.
                if (pending < 0) {
                    pending = i;
                } else {
                    DrawLine(int(edges[pending].x), y, int(e.x), y, fill);
                    pending = -1;
                }
            }
            int kept = 0;
            for (int i = 0; i < edge_count; i++) {
                polygon_edge e = edges[i];
                // Edges whose last row was just processed are dropped; the others that are active
                // advance x by one row's slope.
                if (e.bottom < y + 1)
                    continue;
                if (e.top < y + 1) {
                    e.x += e.slope;
                    e.top = y + 1;
                }
                edges[kept++] = e;
            }
            edge_count = kept;
            // Edges can swap places in x as they move, so the list is sorted again before the next
            // row.
            sort_edges(edges, edge_count);
        }
    }
    // The outline is drawn last, over the fill. DrawLine returns at once on a null colour, so a
    // null outline gives a polygon that is only filled.
    for (int i = 0; i < count; i++) {
        const int prev = i == 0 ? count - 1 : i - 1;
        DrawLine(px(i), py(i), px(prev), py(prev), outline);
    }
}
