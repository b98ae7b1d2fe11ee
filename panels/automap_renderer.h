// The automap without the toolkit: the cell grid and map bitmap, the pending
// map messages, the scroll and transition animation, the player marker and
// the compass, what the pointer points at and what a click sends, and the
// zoom. The window (panels/wx/vesk_automap_renderer.*) paints what render()
// draws and forwards the pointer and the timer here.
#pragma once

#include "core/random.h"
#include "draw/vesk_bitmap.h"
#include "panels/automap_grid.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class vesk_glyph_set;

// What the automap asks of the window around it.
class automap_host {
  public:
    virtual ~automap_host() = default;
    // A direction name ("east", "up") as if the player had typed it.
    virtual void walk(const char *direction) = 0;
    // The step into a wall failed: the bump sound.
    virtual void wall_bump() {}
    // The cell size changed: store it as the automap size option.
    virtual void cell_size_changed(int) {}
    // The picture changed: repaint.
    virtual void refresh() {}
};

// Exit bits of the "dirs" number.
enum automap_exit_bit {
    exit_north = 1,
    exit_northeast = 2,
    exit_east = 4,
    exit_southeast = 8,
    exit_south = 0x10,
    exit_southwest = 0x20,
    exit_west = 0x40,
    exit_northwest = 0x80,
    exit_up = 0x100,
    exit_down = 0x200
};

// What the pointer is on: the compass's hover indices.
enum class automap_direction { none, east, southeast, south, southwest, west, northwest, north, northeast, down, up };

const char *automap_direction_name(automap_direction d);

class automap_renderer {
  public:
    static constexpr int min_cell_size = 5;
    // The largest odd size the automap size option accepts (1..400).
    static constexpr int max_cell_size = 399;
    // Map messages that may wait while the map scrolls; a longer backlog
    // drops its oldest.
    static constexpr int pending_limit = 32;
    static constexpr int step_interval_ms = 20;

    explicit automap_renderer(automap_host &host, int saved_cell_size = 9);

    // Server input.
    void queue_socket_data(const char *bytes, int length);
    void display_socket_data(const char *bytes, int length);
    void set_terrain_table(const std::vector<int> &base, const std::vector<int> &spare, const std::vector<int> &dark,
                           const std::vector<int> &light);
    // Directions 0..7: north, east, south, west, northeast, southeast,
    // southwest, northwest. Anything else is ignored.
    void walk_fail(int direction);
    void set_exits(int bits) { exits = bits; }
    void reset_map();
    // The main window's playing state (logged in): the map is drawn only
    // then. Entering it draws what the grid holds.
    void set_playing(bool on);

    // Zoom. Each returns whether the size changed.
    bool zoom_in();
    bool zoom_out();
    bool set_cell_size(int n);
    int cell_size() const { return s; }
    int panel_size() const { return 18 * s + 3; }

    // The animation: one step, and the clock-driven form the window's timer
    // calls, which runs one step per 20 ms that passed (a late timer catches
    // up by at most a few steps).
    void animation_step();
    void animation_tick(int64_t now_ms);
    // The window's timer starts again after the map stood still: the next
    // animation_tick runs one step, not a catch-up for the pause.
    void animation_restart() { last_tick_ms = -1; }

    // The picture, P x P, into the back buffer. The glyphs label the compass.
    void render(vesk_bitmap &out, const vesk_glyph_set &font);
    void set_compass(bool on) { compass = on; }

    // Pointer in renderer coordinates; returns whether the hover changed.
    automap_direction direction_at(int x, int y) const;
    bool pointer_moved(int x, int y);
    void pointer_entered();
    void pointer_left();
    // A left press: walks the hovered direction. Returns the name sent, or
    // null.
    const char *left_click(int x, int y);

    // State for tests and the window.
    const automap_grid &grid() const { return cells; }
    const vesk_bitmap *map_bitmap() const { return map.get(); }
    int x_offset() const { return x_off; }
    int y_offset() const { return y_off; }
    int transition_step() const { return step; }
    int transition_kind() const { return kind; }
    int speed_up() const { return speed; }
    bool animating() const { return moving; }
    int pending() const { return int(waiting.size()); }
    int dropped() const { return dropped_count; }
    int exit_bits() const { return exits; }
    automap_direction hovered() const { return hover; }
    bool playing() const { return is_playing; }
    const map_parse_result &last_parse() const { return parsed; }
    // The animation's "random" third of a step comes from this generator.
    Random &step_random() { return random; }

  private:
    bool idle() const { return x_off == 0 && y_off == 0 && step == 0; }
    void rebuild_map();
    void make_map_bitmap();
    void apply_cell_size(int n);

    automap_host &host;
    automap_grid cells;
    automap_terrain_table terrain;
    std::unique_ptr<vesk_bitmap> map;
    bool map_failure_reported = false;
    int s = 9;
    int x_off = 0, y_off = 0;
    bool moving = false;
    int speed = 0;
    int kind = 0, step = 0;
    int exits = 0;
    bool compass = true;
    automap_direction hover = automap_direction::none;
    bool pointer_inside = false;
    bool is_playing = false;
    std::deque<std::string> waiting;
    int dropped_count = 0;
    int64_t last_tick_ms = -1;
    map_parse_result parsed;
    Random random;
};

// The display frame's flash: a firing every 200 ms alternates white (1) and
// black (2); the 20th firing ends it (0).
struct automap_flash {
    static constexpr int firings = 20;
    static constexpr int interval_ms = 200;
    int state = 0;
    int fired = 0;
    void start() { state = fired = 0; }
    // One firing; false when the flash is over.
    bool fire() {
        if (++fired >= firings) {
            state = 0;
            return false;
        }
        state = (fired & 1) ? 1 : 2;
        return true;
    }
};

// The automap display's own picture: the title bar (area name, "Combat!" or
// "  Map  ") and the frame.
struct automap_title_state {
    bool playing = false;
    bool combat = false;
    std::string area_name;
    int flash = 0; // 0 none, 1 white, 2 black
    vesk_rgb frame_colour;
};
void draw_automap_display(vesk_bitmap &out, const vesk_glyph_set &font, const automap_title_state &state);
