// The automap's data: the 23 x 23 cell grid of rooms, links and corners, the
// terrain colour table, the map generator the drawing takes its noise from,
// and the parser of the server's compact map message.
#pragma once

#include "draw/vesk_rgb.h"

#include <cstdint>
#include <vector>

// Rooms sit at odd (x, y); links between them where one coordinate is even;
// corners where both are.
struct automap_grid {
    static constexpr int size = 23;
    static constexpr int values = 5;
    // Room values.
    enum { terrain = 0, room_flags = 1, seed = 2, marker_flags = 3 };
    // Room flags.
    enum {
        flag_black_star = 1,
        flag_wide_road = 2,
        flag_thin_road = 4,
        flag_up_exit = 8,
        flag_down_exit = 0x10,
        flag_yellow_triangle = 0x20
    };
    // Link values (and corner fields): what stands between two rooms.
    enum { link_green_bar = 2, link_red_bar = 3, link_wall = 4 };

    int cells[size][size][values] = {};

    void clear();
    // Value i of cell (x, y); 0 outside the grid.
    int at(int x, int y, int i = 0) const { return x < 0 || y < 0 || x >= size || y >= size ? 0 : cells[x][y][i]; }
    // A room is shown when its seed is not 0; one outside the grid is not.
    bool shown(int x, int y) const { return at(x, y, seed) != 0; }
    int corner_low(int x, int y) const { return at(x, y) & 0xffff; }
    int corner_high(int x, int y) const { return (at(x, y) >> 16) & 0xffff; }
    bool operator==(const automap_grid &o) const;
};

// Terrain colours from the server: base, a spare value, dark and light, each
// 0xRRGGBB; 0 for dark or light means "derive from the base".
struct automap_terrain {
    int base = 0, spare = 0, dark = 0, light = 0;
};

struct terrain_colours {
    vesk_rgb main, dark, light;
};

class automap_terrain_table {
  public:
    // Replaces the table; entry i takes element i of each list, as many
    // entries as the shortest list holds.
    void set(const std::vector<int> &base, const std::vector<int> &spare, const std::vector<int> &dark,
             const std::vector<int> &light);
    int size() const { return int(entries.size()); }
    // Black for an index outside the table.
    terrain_colours colours(int terrain) const;
    const vesk_rgb &main_colour(int terrain) const;

  private:
    std::vector<automap_terrain> entries;
    std::vector<terrain_colours> cache;
};

// The drawing's own linear congruential generator, so the same map always
// gives the same pixels whatever else draws random numbers.
class map_generator {
  public:
    void reseed(uint32_t v) { state = v; }
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7fff);
    }

  private:
    uint32_t state = 0;
};

// The map message: byte 0 the move, five sections of lines, an optional
// transition byte.
enum class map_move { none, north, east, south, west, northeast, southeast, southwest, northwest };

struct map_parse_result {
    map_move move = map_move::none;
    int transition = 0; // 0 none, 1 opening, 2 closing
    // Why the message was refused: empty, cut short or over-long. A refused
    // message leaves the grid empty and moves nothing.
    const char *refused = nullptr;
    int bogus_chars = 0; // characters beyond a line's capacity, logged
};

// The longest map message the client takes.
constexpr int automap_message_limit = 4079;

// Parses into a cleared grid. Never reads past length; a null or empty
// message, one whose data ends before its five sections, or one with bytes
// after its transition byte is refused.
map_parse_result parse_map_message(const char *bytes, int length, automap_grid &grid);
