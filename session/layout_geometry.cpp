// Main window layout geometry.
#include "session/layout_geometry.h"

namespace {

const int right_column_width = 101;
const int button_column_width = 97;
const int direction_height = 130;
const int bottom_row_height = 46;
const int bar_height = 21;
const int group_width_alone = 160;

// Negative sizes clamp to zero, so a window too small for its fixed parts gives empty but still
// shown rectangles.
layout_rect rect(int x, int y, int w, int h) {
    layout_rect r;
    r.x = x;
    r.y = y;
    r.width = w < 0 ? 0 : w;
    r.height = h < 0 ? 0 : h;
    r.shown = true;
    return r;
}

// The right column is taken off the available width W only when one of its button sets is shown.
// With both, the hints start at 134, two pixels below the direction block that runs from 2 to 132,
// and fill the rest of the height.
void place_right_column(const layout_inputs &in, int &W, int H, layout_result &out) {
    if (!in.direction_buttons && !in.hint_buttons)
        return;
    W -= right_column_width;
    if (in.direction_buttons)
        out.direction_buttons = rect(W + 2, 2, button_column_width, direction_height);
    if (in.hint_buttons) {
        int y = in.direction_buttons ? 134 : 2;
        out.hint_buttons = rect(W + 2, y, button_column_width, H - y);
    }
}

// Only layouts 1 and 2 have a left column. The returned width is the automap width + 4 when the
// map is docked and displayed, 164 for the group display alone, or 0. That width becomes the left
// edge of the centre column.
int place_left_column(const layout_inputs &in, int H, int bottom_row, layout_result &out) {
    if (in.layout != 1 && in.layout != 2)
        return 0;
    bool map = in.automap_docked && in.automap_display;
    bool group = in.group_mode != 0;
    int width = map ? in.automap_width + 4 : (group ? group_width_alone + 4 : 0);
    if (in.layout == 1) {
        if (map)
            out.automap = rect(2, 2, in.automap_width, in.automap_height);
        if (group)
            out.group = map ? rect(2, 2 + in.automap_height + 10, in.automap_width, in.group_height)
                            : rect(2, 2, group_width_alone, in.group_height);
    } else {
        // Layout 2 stacks upward from the bottom. The map sits 2 pixels above the window bottom
        // and the group 10 pixels above the map. Without a map, the group is placed clear of the
        // bottom button row.
        if (map) {
            out.automap = rect(2, H - in.automap_height - 2, in.automap_width, in.automap_height);
            if (group)
                out.group = rect(2, out.automap.y - 10 - in.group_height, in.automap_width, in.group_height);
        } else if (group) {
            out.group = rect(2, H - bottom_row - 2 - in.group_height, group_width_alone, in.group_height);
        }
    }
    return width;
}

} // namespace

// The centre column is built bottom-up: button row, status bar, input, status bars, then the
// channel window at the top. The main display gets whatever height remains between them.
layout_result compute_layout(const layout_inputs &in) {
    layout_result out;
    int W = in.client_width;
    int H = in.client_height;
    place_right_column(in, W, H, out);
    int bottom_row = (in.fkey_buttons || in.popup_buttons) ? bottom_row_height : 0;
    int x0 = place_left_column(in, H, bottom_row, out);
    int column_width = W - x0;

    int y = H;
    if (bottom_row) {
        y -= bottom_row;
        int fkey_width = 0;
        // The function-key buttons keep their preferred width; the popup buttons take the rest of
        // the column width after them.
        if (in.fkey_buttons) {
            fkey_width = in.fkey_preferred_width;
            out.fkey_buttons = rect(x0, y, fkey_width, bottom_row);
        }
        if (in.popup_buttons)
            out.popup_buttons = rect(x0 + fkey_width, y, W - x0 - fkey_width, bottom_row);
    }
    if (in.status_bar) {
        y -= bar_height;
        out.status_bar = rect(x0, y, column_width, bar_height);
    }
    y -= in.input_height;
    out.input = rect(x0, y, column_width, in.input_height);

    // Two bar rows appear only when both hp bars are shown. The exp bar, alone or with one hp bar,
    // still makes a single row.
    if (in.enemy_hpbar && in.hpbar)
        out.status_display_rows = 2;
    else if (in.enemy_hpbar || in.hpbar || in.exp_bar)
        out.status_display_rows = 1;
    if (out.status_display_rows) {
        y -= out.status_display_rows * bar_height;
        out.status_display = rect(x0, y, column_width, out.status_display_rows * bar_height);
    }

    int top = 0;
    if (in.logged_in && in.channel_window) {
        // The channel window takes its percent of the height left above the status rows, with at
        // least 1 pixel. For example, 400 pixels at 25 percent gives 100.
        int h = y * in.channel_window_height / 100;
        if (h < 1)
            h = 1;
        out.channel = rect(x0, 0, column_width, h);
        top = h;
    }
    out.main_display = rect(x0, top, column_width, y - top);
    return out;
}

// Without a shown automap, the group display is a fifth of the display width with a 10-pixel
// margin. With one, it takes the map's width and a margin of two map cells (9-pixel cells give
// 18), and sits 10 pixels below the map.
embedded_result compute_embedded_layout(const embedded_inputs &in) {
    embedded_result out;
    int W = in.display_width;
    int w = W / 5, m = 10;
    if (in.automap_shown) {
        w = in.automap_width;
        m = 2 * in.automap_cell_size;
        out.automap = rect(W - w - m, m, w, in.automap_height);
    }
    if (in.group_shown) {
        int y = in.automap_shown ? m + in.automap_height + 10 : m;
        out.group = rect(W - w - m, y, w, in.group_height);
    }
    return out;
}
