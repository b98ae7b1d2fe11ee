// The status bar: five affect icons, the place of the sky strip, the in-game
// time of day, the measured ping and the padlock shown while the main text
// display is scroll-locked. Lays itself out for a width and a glyph set,
// paints into a bitmap and answers the pointer (tooltip or unlock).
#pragma once

#include "draw/vesk_rgb.h"
#include "panels/status_border.h"

#include <string>

class vesk_bitmap;
class vesk_glyph_set;

class status_bar_model {
  public:
    static constexpr int icon_count = 5;
    static constexpr int icon_step = 18;
    static constexpr int padlock_width = 21;
    static constexpr int sky_left = 100;
    static constexpr int sky_min_width = 21;
    static constexpr int time_capacity = 5999;

    struct layout_values {
        int text_y = 0;
        int ping_left = 0, ping_right = 0;
        int time_left = 0, time_right = 0;
        int padlock_x = 0, right_edge = 0;
        int sky_x = sky_left, sky_y = 1, sky_width = sky_min_width, sky_height = 1;
    };

    // The images the picture uses; any may be null (then it is skipped).
    struct images {
        const vesk_bitmap *padlock = nullptr;
        const vesk_bitmap *icons[icon_count] = {};
    };

    // What the pointer does.
    enum class pointer_action { tooltip, unlock_scrolling };
    struct pointer_result {
        pointer_action action = pointer_action::tooltip;
        const char *tooltip = nullptr; // null: no tooltip
    };

    status_bar_model() { reset(); }

    // Empty time, grey time colour, no icons.
    void reset();
    void set_ping(int milliseconds) { ping = milliseconds; }
    int ping_ms() const { return ping; }
    void set_time_text(const char *text);
    const std::string &time_text() const { return time; }
    // Non-zero lights the icon.
    void set_icons(const int *flags);
    bool icon(int i) const { return icons[i] != 0; }

    void set_border_edges(int edges) { border_edges = edges; }
    status_flash &flash() { return flasher; }

    void lay_out(int width, int height, const vesk_glyph_set &font);
    void render(vesk_bitmap &b, const vesk_glyph_set &font, const images &pictures, bool scroll_locked) const;
    pointer_result pointer(int x, bool left_down, bool scroll_locked) const;
    const layout_values &layout() const { return lay; }

  private:
    int ping = 0;
    std::string time;
    vesk_rgb time_colour{192, 192, 192};
    int icons[icon_count] = {};
    int border_edges = 0;
    status_flash flasher;
    layout_values lay;
};
