// The automap's cell grid, terrain table and map message parser.
#include "panels/automap_grid.h"

#include "core/log.h"

#include <algorithm>
#include <cstring>

void automap_grid::clear() { std::memset(cells, 0, sizeof cells); }

// Compares every field of every cell byte by byte.
bool automap_grid::operator==(const automap_grid &o) const { return !std::memcmp(cells, o.cells, sizeof cells); }

// --- terrain table ---------------------------------------------------------

namespace {

// Splits 0xRRGGBB into its three channels.
vesk_rgb from_hex(int rgb) { return vesk_rgb((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

// Each channel times percent / 100, capped at 255.
vesk_rgb scaled(int rgb, int percent) {
    vesk_rgb c = from_hex(rgb);
    // For example, a channel of 200 at 120 percent gives 240, while 230 gives 276 and is capped at
    // 255.
    c.r = std::min(255, c.r * percent / 100);
    c.g = std::min(255, c.g * percent / 100);
    c.b = std::min(255, c.b * percent / 100);
    return c;
}

// Zeroed colours returned for a terrain outside the table.
const terrain_colours no_terrain = {};

} // namespace

void automap_terrain_table::set(const std::vector<int> &base, const std::vector<int> &spare,
                                const std::vector<int> &dark, const std::vector<int> &light) {
    // The table takes the length of the shortest of the four lists, and any extra entries are
    // dropped.
    size_t n = std::min(std::min(base.size(), spare.size()), std::min(dark.size(), light.size()));
    entries.assign(n, automap_terrain());
    cache.assign(n, terrain_colours());
    for (size_t i = 0; i < n; i++) {
        automap_terrain &t = entries[i];
        t.base = base[i];
        t.spare = spare[i];
        t.dark = dark[i];
        t.light = light[i];
        terrain_colours &c = cache[i];
        c.main = scaled(t.base, 100);
        // A zero dark or light value falls back to the base colour at 85 or 120 percent.
        c.dark = t.dark ? from_hex(t.dark) : scaled(t.base, 85);
        c.light = t.light ? from_hex(t.light) : scaled(t.base, 120);
    }
}

terrain_colours automap_terrain_table::colours(int terrain) const {
    if (terrain < 0 || terrain >= size())
        return no_terrain;
    return cache[size_t(terrain)];
}

const vesk_rgb &automap_terrain_table::main_colour(int terrain) const {
    if (terrain < 0 || terrain >= size())
        return no_terrain.main;
    return cache[size_t(terrain)].main;
}

// --- map message -----------------------------------------------------------

namespace {

// One section: which rows its lines fill, which columns a line's characters
// fill, and how a character becomes a value.
struct map_section {
    const char *name;
    int first_row, row_count;
    int first_column, column_count;
    int per_cell; // characters per cell (4 for rooms)
    enum { link, corner_low, corner_high, room } kind;
};

// Sections are read in this order. The lines of each fill every second row from first_row, and
// each line's cells fill every second column from first_column. "2a" must come before "2b",
// because "2b" adds to the cell that "2a" set.
const map_section sections[] = {
    {"1", 0, 12, 1, 11, 1, map_section::link},        {"2", 1, 11, 0, 12, 1, map_section::link},
    {"2a", 0, 12, 0, 12, 1, map_section::corner_low}, {"2b", 0, 12, 0, 12, 1, map_section::corner_high},
    {"3", 1, 11, 1, 11, 4, map_section::room},
};

struct map_reader {
    const unsigned char *p;
    int length;
    int at = 0;
    bool at_end() const { return at >= length; }
    // Runs of line ends count as one: skip them.
    void skip_line_ends() {
        while (at < length && p[at] == '\n')
            at++;
    }
};

void store(const map_section &s, automap_grid &grid, int row, int index, unsigned char c) {
    // For a room, character 9 goes to x = 1 + 2 × (9 / 4) = 5, into field 9 % 4 = 1.
    int x = s.first_column + 2 * (index / s.per_cell);
    int *cell = grid.cells[x][row];
    switch (s.kind) {
    case map_section::link:
        // Characters are offset by 64, so 'A' gives 1.
        cell[0] = int(c) - 64;
        break;
    case map_section::corner_low:
        cell[0] = c & 0x3f;
        break;
    case map_section::corner_high:
        // The high diagonal's six bits are added above bit 16 of the same cell that the low
        // section already set.
        cell[0] += (c & 0x3f) << 16;
        break;
    case map_section::room:
        cell[index % 4] = int(c) - 64;
        break;
    }
}

// Reads one line into its row. False when the data ends before the line
// begins.
bool read_line(map_reader &in, const map_section &s, int row, automap_grid &grid, map_parse_result &result) {
    // Blank lines before a line are skipped, so runs of line ends between lines do not shift rows.
    in.skip_line_ends();
    if (in.at_end())
        return false;
    const int capacity = s.column_count * s.per_cell;
    int index = 0;
    while (!in.at_end() && in.p[in.at] != '\n') {
        unsigned char c = in.p[in.at];
        // An over-long line counts one bogus character and its tail is dropped. A short line
        // leaves the rest of its row at the zero that clear set.
        if (index >= capacity) {
            result.bogus_chars++;
            if (log_level >= 2)
                log_printf("Error in vesk_automap_renderer::display_socket_data() - bogus char '%d' found in "
                           "section %s.\n",
                           int(c), s.name);
            while (!in.at_end() && in.p[in.at] != '\n')
                in.at++;
            break;
        }
        store(s, grid, row, index++, c);
        in.at++;
    }
    return true;
}

map_move move_of(unsigned char c) {
    switch (c) {
    case 'A':
        return map_move::north;
    case 'B':
        return map_move::east;
    case 'C':
        return map_move::south;
    case 'D':
        return map_move::west;
    case 'E':
        return map_move::northeast;
    case 'F':
        return map_move::southeast;
    case 'G':
        return map_move::southwest;
    case 'H':
        return map_move::northwest;
    default:
        return map_move::none;
    }
}

map_parse_result refuse(automap_grid &grid, const char *why, int length) {
    // The grid is cleared again so that a refused message always leaves an empty map.
    grid.clear();
    map_parse_result r;
    r.refused = why;
    if (log_level >= 2)
        log_printf("Error in vesk_automap_renderer::display_socket_data() - %s map message (%d bytes), map "
                   "cleared.\n",
                   why, length);
    return r;
}

} // namespace

map_parse_result parse_map_message(const char *bytes, int length, automap_grid &grid) {
    // Everything the message leaves unwritten stays zero.
    grid.clear();
    // A null or empty message is refused; a negative length is logged as 0.
    if (!bytes || length <= 0)
        return refuse(grid, "empty", length < 0 ? 0 : length);
    if (length > automap_message_limit)
        return refuse(grid, "over-long", length);
    map_reader in{reinterpret_cast<const unsigned char *>(bytes), length};
    map_parse_result result;
    // The first byte gives the move; any other letter gives none.
    result.move = move_of(in.p[0]);
    in.at = 1;
    // The five sections need 58 lines in all; running out before any line begins refuses the
    // message as short.
    for (const map_section &s : sections)
        for (int line = 0; line < s.row_count; line++)
            if (!read_line(in, s, s.first_row + 2 * line, grid, result))
                return refuse(grid, "short", length);
    in.skip_line_ends();
    if (!in.at_end()) {
        // An optional trailing character gives the transition: 'A' is 1 and 'B' is 2. Any other
        // character is consumed and ignored.
        int kind = int(in.p[in.at++]) - 64;
        if (kind == 1 || kind == 2)
            result.transition = kind;
    }
    in.skip_line_ends();
    // Anything left after that refuses the whole message.
    if (!in.at_end())
        return refuse(grid, "over-long", length);
    return result;
}
