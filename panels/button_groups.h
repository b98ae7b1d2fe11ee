// The three groups of command buttons without the toolkit: the movement pad's
// places, the function-key buttons (their setup from the server, label lines
// and pictures) and the hint button column (setup and places).
#pragma once

#include "panels/button_images.h"

#include <string>

class vesk_glyph_set;

struct button_rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
    bool operator==(const button_rect &o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && shown == o.shown;
    }
};

// A shown rectangle.
inline button_rect shown_rect(int x, int y, int width, int height) {
    button_rect r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.shown = true;
    return r;
}

// --- movement pad -----------------------------------------------------------

// The eleven buttons in pad order: NW, N, NE, W, Out, E, SW, S, SE, Up, Down.
constexpr int direction_pad_count = 11;
enum direction_pad_button { pad_nw, pad_n, pad_ne, pad_w, pad_out, pad_e, pad_sw, pad_s, pad_se, pad_up, pad_down };
struct direction_pad_entry {
    const char *label;
    const char *command;
};
extern const direction_pad_entry direction_pad_entries[direction_pad_count];
// The pad button of each movement index (the "dirs" order: NW, N, NE, W, E,
// SW, S, SE, Up, Down; "Out" has none).
constexpr int direction_movement_count = 10;
extern const direction_pad_button direction_pad_of_movement[direction_movement_count];
// The group asks for this size.
constexpr int direction_pad_width = 97, direction_pad_height = 130;
button_rect direction_pad_place(direction_pad_button which, int x, int y);

// --- function keys ----------------------------------------------------------

constexpr int fkey_button_count = 8;
constexpr int fkey_label_capacity = 399;
// The group's width for a row `height` pixels high.
int fkey_preferred_width(int height);
// Button k (0..7) of a row at (x, y) and `height` high.
button_rect fkey_place(int k, int x, int y, int height);

// What one "bfN" tag does.
struct fkey_setup {
    enum kind { ignore, bogus, reset, configure } what = ignore;
    int number = 0;
    std::string label; // configure: cut at 399 characters
};
fkey_setup parse_fkey_setup(int number, const char *text);

struct fkey_label_lines {
    std::string line1, line2;
};
// Splits a label into the two lines a button `width` pixels wide shows.
fkey_label_lines split_fkey_label(const vesk_glyph_set &font, const char *label, int width);

// The pictures of one function-key button: the caption ("F1") in the small
// font, and while active the label lines in the panel font.
struct fkey_look {
    const char *caption = "";
    bool active = false;
    const fkey_label_lines *lines = nullptr;
};
void rebuild_fkey_images(button_image_set &set, int width, int height, const fkey_look &look,
                         const vesk_glyph_set &font, const vesk_glyph_set &small_font, const button_theme &theme);

// --- hint buttons -------------------------------------------------------------

constexpr int hint_button_count = 12;
constexpr int hint_button_width = 97, hint_button_height = 26;

// What one "bN" or "bNt" tag does.
struct hint_setup {
    enum kind { bogus, tooltip, reset, configure } what = bogus;
    int number = 0;
    std::string label, command, tooltip_text;
};
// tag is the whole tag ("b3", "b3t"); text may be null.
hint_setup parse_hint_setup(int number, const char *tag, const char *text);

// Places the column: disabled buttons are hidden, a run of enabled buttons
// is packed 33 pixels apart, and a gap of 16 pixels opens before every run.
void layout_hint_column(const bool enabled[hint_button_count], int x, int y, button_rect out[hint_button_count]);
