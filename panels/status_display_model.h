// The gauges strip: hit points, mana and movement with their numbers, the
// current enemy's health with its name, and up to eight overlapping
// experience bars. Holds the server's last values, lays the gauges out for a
// size and a glyph set, paints the whole picture into a bitmap and names the
// gauge under the pointer. Every product of a server value and a width is
// taken in 64 bits, so any int the server sends draws a sane picture.
#pragma once

#include "draw/vesk_rgb.h"
#include "panels/status_border.h"

#include <string>

class vesk_bitmap;
class vesk_glyph_set;

class status_display_model {
  public:
    static constexpr int bar_count = 6;
    static constexpr int exp_count = 8;
    static constexpr int name_capacity = 5999;

    enum bar_index { hp = 0, max_hp, mana, max_mana, move, max_move };

    // What redraw computed; every coordinate in pixels of the panel.
    struct layout_values {
        int mode = 0; // 0..2: texts of decreasing length; 3: bars only
        int gauge_width = 0;
        int x1 = 0, x2 = 0, x3 = 0, exp_x = 0;
        int gauge_height = 0;
        int hp_top = 0, other_top = 0;       // gauge tops of the hp row and the enemy/experience row
        int hp_text_y = 0, other_text_y = 0; // text tops of those rows
    };

    status_display_model() { reset(); }

    // Current values -1, maxima 1, no enemy, no experience.
    void reset();
    // The six values in bar_index order; true when one changed.
    bool set_bar_values(const int *values);
    // A percent of -1 means no enemy; true when the name or percent changed.
    bool set_enemy(int percent, const char *name);
    // Up to eight per-mille values, kept sorted largest first; true when one
    // changed.
    bool set_exp_values(const int *values);
    void set_switches(bool hp_bars, bool exp_bar, bool enemy_bar);
    void set_enemy_switch(bool on) { enemy_on = on; }
    bool any_switch() const { return hp_on || exp_on || enemy_on; }
    bool hp_switch() const { return hp_on; }
    bool exp_switch() const { return exp_on; }
    bool enemy_switch() const { return enemy_on; }

    void set_border_edges(int edges) { border_edges = edges; }
    status_flash &flash() { return flasher; }

    // Positions for a panel of width x height, measuring the label
    // templates with the glyph set.
    void lay_out(int width, int height, const vesk_glyph_set &font);
    // The whole picture (lay_out first). Allocates nothing.
    void render(vesk_bitmap &b, const vesk_glyph_set &font) const;
    // The tooltip for the pointer at (x, y), or null for none.
    const char *tooltip_at(int x, int y) const;

    const layout_values &layout() const { return lay; }
    int bar(int i) const { return bars[i]; }
    int exp_value(int i) const { return exp[i]; }
    int enemy_percent() const { return percent; }
    const std::string &enemy_name() const { return name; }

    // The fill length of a gauge w pixels wide for value of maximum
    // (maximum 0 or less counts as 1), within 0..w.
    static int fill_length(long long value, long long maximum, int w);

  private:
    void draw_bar_gauge(vesk_bitmap &b, int x, int top, int value, int maximum, const vesk_rgb &fill,
                        const vesk_rgb &edge) const;

    int bars[bar_count];
    int exp[exp_count];
    int percent = -1;
    std::string name;
    bool hp_on = false, exp_on = false, enemy_on = false;
    int border_edges = 0;
    status_flash flasher;
    layout_values lay;
};

// Draws one gauge with its end caps, middle line and fill of length f.
void draw_status_gauge(vesk_bitmap &b, int x, int y, int w, int h, int f, const vesk_rgb &fill, const vesk_rgb &edge);
// Tick marks for every multiple of 100 below the maximum along a gauge at
// (x, top) of width w and height h: a white mark across the middle where the
// value has not reached it, a coloured pixel above and below where it has.
// Visits each pixel column once, so the cost follows the width, not the
// maximum.
void draw_gauge_ticks(vesk_bitmap &b, int x, int top, int w, int h, long long value, long long maximum,
                      const vesk_rgb &fill, const vesk_rgb &edge);
