// The group display: one row per group member with the name and small hit
// point, mana and movement gauges, parsed from the server's block of group
// status lines. Compact entries (written with '.' or '-') get short rows; the
// first '-' entry is set apart by a line. Numbers are read with saturation
// and every product with a width is taken in 64 bits.
#pragma once

#include "draw/vesk_rgb.h"

#include <string>
#include <vector>

class vesk_bitmap;
class vesk_glyph_set;

enum class group_kind { member = 0, dot_entry = 1, dash_entry = 2 };

struct group_entry {
    int values[6] = {}; // hp, max hp, mana, max mana, move, max move
    group_kind kind = group_kind::member;
    std::string name;
};

// The placement the main window gives the panel.
enum class group_placement { unset = 0, window_column = 1, inside_display = 2 };

class group_display_model {
  public:
    static constexpr int name_capacity = 5999;
    // More rows than any group; a longer block is cut so the panel's height
    // stays bounded whatever the server sends.
    static constexpr int max_members = 100;

    // Reads one line at text (up to end; a line ends at '\n' or end). On
    // success fills out and returns where the next line starts; returns null
    // when the line is rejected, with the offset of the bad value in
    // bad_offset. Values never reach into the next line.
    static const char *parse_update_line(const char *text, const char *end, group_entry &out, int *bad_offset);

    // Replaces the members from a block; false when the first line is
    // rejected or the block is empty (the list is then empty).
    bool update(const char *data, int length);
    void clear() { members.clear(); }
    const std::vector<group_entry> &rows() const { return members; }

    // Row heights from the panel font.
    void measure(const vesk_glyph_set &font);
    int member_row_height() const { return R; }
    int compact_row_height() const { return r; }
    int panel_height() const;

    // display: group_status_display (1 stacked gauges, other values side by
    // side); inverted: fill the lost part.
    void set_options(int display, bool inverted) {
        display_mode = display;
        inverted_bars = inverted;
    }
    void set_placement(group_placement p) { placement = p; }
    group_placement current_placement() const { return placement; }
    int display_option() const { return display_mode; }

    // The whole picture; frame is the accent colour. Allocates nothing.
    void render(vesk_bitmap &b, const vesk_glyph_set &font, const vesk_rgb &frame) const;
    // The tooltip for the pointer's y, or empty for none (written to out).
    bool tooltip_at(int y, std::string &out) const;

  private:
    // Calls visit(member, row top, row height) for each row in drawing
    // order, and separator(y) where the '-' entries begin.
    template <class Row, class Separator> void walk_rows(Row visit, Separator separator) const;
    void draw_row(vesk_bitmap &b, const vesk_glyph_set &font, const group_entry &m, int y, int c, int d) const;
    void draw_gauge(vesk_bitmap &b, int gx, int gy, int w, int h, int value, int maximum, const vesk_rgb &fill,
                    const vesk_rgb &edge, bool side_by_side) const;

    std::vector<group_entry> members;
    int R = 24, r = 13;
    int display_mode = 1;
    bool inverted_bars = false;
    group_placement placement = group_placement::unset;
};
