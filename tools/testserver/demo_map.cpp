// The demo world's map: rooms, the links between them and what a step does.
#include "demo_map.h"

#include <cstring>

namespace {

// Level 0, north at the top. T town, F forest, W lake shore, D dunes,
// H hills, C the crossroads (town); '.' no room.
const char *const ground[] = {
    ".FFFFHH..", //
    "FFFFFHHH.", //
    "FFFFTTHD.", //
    "WWTCTTDDD", //
    "WWTTTTDD.", //
    ".WWTWDD..", //
    "..WWW....", //
};
const int columns = 9, rows = 7;
const int start_col = 3, start_row = 3;

enum terrain { town, shore, forest, dunes, hills };

struct special_room {
    int col, row, level;
    const char *name;
    const char *description;
    int room_flags, marks;
};
// Room flags: 1 black star, 2 wide road, 4 thin road, 8 up exit, 0x10 down
// exit, 0x20 yellow triangle. Marks: 1 green square, 2 red pentagon, 4 cyan
// heptagram, 0x20 blue pentagram, 0x10 magenta octagon, 8 orange hexagon.
const special_room specials[] = {
    {3, 3, 0, "The Crossroads", "A weathered signpost leans over the meeting of three roads.", 2, 0},
    {4, 3, 0, "Market Street", "Stalls of bread and rope line the street; a shopkeeper waves.", 2, 1},
    {5, 3, 0, "The Sleeping Fox Inn", "A low room with a fire and long tables. The door stands open to the west.", 2,
     2},
    {4, 2, 0, "Temple Steps", "White steps climb to a quiet temple.", 2, 4},
    {4, 4, 0, "The Watchtower", "A narrow stair winds up the inside of a stone tower.", 2 | 8, 0},
    {2, 4, 0, "The Old Well", "A mossy well with a rope ladder going down into the dark.", 2 | 0x10, 0},
    {5, 4, 0, "The Town Gate", "A heavy gate closes the road to the dunes in the east.", 2, 0},
    {3, 2, 0, "The Forest Road", "A rutted road leaves the town northwards under the pines.", 4, 0},
    {3, 1, 0, "A Forest Path", "The path narrows between tall pines.", 4, 0},
    {3, 0, 0, "The Woodcutter's Clearing", "Stumps and sawdust; an axe is stuck in a log.", 4, 0},
    {2, 0, 0, "Hunter's Shrine", "Antlers hang over a small stone altar. Someone has left a note.", 0x20, 0},
    {7, 2, 0, "The Bandit Camp", "Cold ashes and a torn tent. You should not stay here.", 1, 0},
    {0, 3, 0, "Fisher's Hut", "Nets dry on poles outside a tarred hut.", 0, 0x20},
    {6, 0, 0, "The Hill Fort", "Tumbled walls of an old fort crown the hill.", 0, 0x10},
    {8, 3, 0, "The Oasis", "Palms shade a clear pool in the sand.", 4, 8},
    {6, 3, 0, "The Dune Trail", "Stakes mark a trail through the sand.", 4, 0},
    {7, 3, 0, "Among the Dunes", "The trail bends between two great dunes.", 4, 0},
    {4, 4, 1, "Top of the Watchtower", "The wind tugs at you. The whole town lies below; a stair leads down.", 0x10,
     0},
    {2, 4, -1, "Bottom of the Well", "Cold water to your knees. The rope ladder leads up.", 8, 0},
};

// Links that are not plain open ways: walls and doors between two rooms.
struct special_link {
    int col, row, dcol, drow, value; // from (col, row) one step of (dcol, drow)
};
const special_link links[] = {
    {3, 3, -1, 0, 4}, // no road west of the crossroads
    {4, 3, 1, 0, 2},  // the inn's open door
    {5, 4, 1, 0, 3},  // the locked town gate
    {1, 3, 1, 0, 4},  // the shore below the town wall
    {1, 4, 1, 0, 4},  {3, 5, 0, 1, 4},
};
// Diagonal trails (the only diagonal ways): from (col, row) one step of
// (dcol, drow).
const special_link trails[] = {
    {1, 1, 1, -1, 0}, // forest: south-west to north-east
    {5, 1, 1, -1, 0}, // hills up to the fort
    {5, 4, 1, 1, 0},  // round the gate into the dunes (south-east)
};

const char *const area_names[] = {"Ashford", "Merrow Shore", "Whisperwood", "The Amber Dunes", "Greyfang Hills"};
const char *const terrain_names[] = {"A Cobbled Lane", "The Lake Shore", "Deep Forest", "Open Dunes",
                                     "A Heather Slope"};
const char *const descriptions[] = {
    "Cobbled streets wind between timber houses.", "Cold water laps at the stony shore.",
    "Tall pines crowd the path; the air smells of resin.", "Wind-carved dunes roll away under a pale sky.",
    "Grey boulders lie scattered over the heather."};

const special_room *special(int col, int row, int level) {
    for (const special_room &r : specials)
        if (r.col == col && r.row == row && r.level == level)
            return &r;
    return nullptr;
}

bool exists(int col, int row, int level) {
    if (level != 0)
        return special(col, row, level) != nullptr;
    return col >= 0 && row >= 0 && col < columns && row < rows && ground[row][col] != '.';
}

int terrain_of(int col, int row, int level) {
    if (level == 1)
        return town;
    if (level == -1)
        return shore;
    switch (ground[row][col]) {
    case 'W':
        return shore;
    case 'F':
        return forest;
    case 'D':
        return dunes;
    case 'H':
        return hills;
    default:
        return town;
    }
}

int room_flags(int col, int row, int level) {
    if (const special_room *r = special(col, row, level))
        return r->room_flags;
    return level == 0 && terrain_of(col, row, level) == town ? 2 : 0;
}

int marks(int col, int row, int level) {
    const special_room *r = special(col, row, level);
    return r ? r->marks : 0;
}

int seed(int col, int row, int level) { return ((col + 1) * 7 + (row + 1) * 13 + (level + 1) * 5) % 57 + 1; }

bool matches(const special_link &l, int c1, int r1, int c2, int r2) {
    return (l.col == c1 && l.row == r1 && l.col + l.dcol == c2 && l.row + l.drow == r2) ||
           (l.col == c2 && l.row == r2 && l.col + l.dcol == c1 && l.row + l.drow == r1);
}

// The link between two neighbouring rooms: 0 open, 2 open door, 3 locked
// door, 4 wall (also towards a place with no room); -1 when neither exists.
int link_value(int c1, int r1, int c2, int r2, int level) {
    const bool a = exists(c1, r1, level), b = exists(c2, r2, level);
    if (!a && !b)
        return -1;
    if (!a || !b)
        return 4;
    for (const special_link &l : links)
        if (level == 0 && matches(l, c1, r1, c2, r2))
            return l.value;
    return 0;
}

bool trail(int c1, int r1, int c2, int r2, int level) {
    if (level != 0 || !exists(c1, r1, level) || !exists(c2, r2, level))
        return false;
    for (const special_link &l : trails)
        if (matches(l, c1, r1, c2, r2))
            return true;
    return false;
}

struct direction {
    const char *word, *abbrev;
    int dcol, drow, exit_bit;
    int walkfail; // 0..7, or -1 for up and down
};
const direction directions[] = {
    {"north", "n", 0, -1, 1, 0},         {"east", "e", 1, 0, 4, 1},
    {"south", "s", 0, 1, 0x10, 2},       {"west", "w", -1, 0, 0x40, 3},
    {"northeast", "ne", 1, -1, 2, 4},    {"southeast", "se", 1, 1, 8, 5},
    {"southwest", "sw", -1, 1, 0x20, 6}, {"northwest", "nw", -1, -1, 0x80, 7},
    {"up", "u", 0, 0, 0x100, -1},        {"down", "d", 0, 0, 0x200, -1},
};

// Whether one can step that way, and the link in the way.
int way(int col, int row, int level, const direction &d) {
    if (d.walkfail < 0) {
        const int flags = room_flags(col, row, level);
        return (d.exit_bit == 0x100 ? flags & 8 : flags & 0x10) ? 0 : 4;
    }
    if (d.dcol && d.drow)
        return trail(col, row, col + d.dcol, row + d.drow, level) ? 0 : 4;
    return link_value(col, row, col + d.dcol, row + d.drow, level);
}

char letter(int v) { return char(64 + v); }

} // namespace

demo_map_walker::demo_map_walker() : col(start_col), row_(start_row), lvl(0) {}

std::string demo_map_walker::map_message(char move, char transition) const {
    // Client grid (x, y): rooms at odd coordinates, the player's at (11, 11).
    auto world_col = [&](int x) { return col + (x - 11) / 2; };
    auto world_row = [&](int y) { return row_ + (y - 11) / 2; };
    std::string m(1, move);
    // Section 1: north-south links, rows 0, 2, ..., 22; columns 1, 3, ..., 21.
    for (int y = 0; y <= 22; y += 2) {
        for (int x = 1; x <= 21; x += 2) {
            // Between world rows of (y - 1) and (y + 1).
            const int c = world_col(x), r1 = row_ + (y - 12) / 2, r2 = r1 + 1;
            const int v = link_value(c, r1, c, r2, lvl);
            m += letter(v < 0 ? 0 : v);
        }
        m += '\n';
    }
    // Section 2: east-west links, rows 1, 3, ..., 21; columns 0, 2, ..., 22.
    for (int y = 1; y <= 21; y += 2) {
        for (int x = 0; x <= 22; x += 2) {
            const int r = world_row(y), c1 = col + (x - 12) / 2, c2 = c1 + 1;
            const int v = link_value(c1, r, c2, r, lvl);
            m += letter(v < 0 ? 0 : v);
        }
        m += '\n';
    }
    // Sections 2a and 2b: corners; the low field is the passage north-west
    // to south-east, the high field north-east to south-west.
    for (int high = 0; high < 2; high++)
        for (int y = 0; y <= 22; y += 2) {
            for (int x = 0; x <= 22; x += 2) {
                const int west = col + (x - 12) / 2, north = row_ + (y - 12) / 2;
                const bool open = high ? trail(west + 1, north, west, north + 1, lvl)
                                       : trail(west, north, west + 1, north + 1, lvl);
                m += letter(open ? 0 : 4);
            }
            m += '\n';
        }
    // Section 3: rooms: terrain, flags, seed, marks.
    for (int y = 1; y <= 21; y += 2) {
        for (int x = 1; x <= 21; x += 2) {
            const int c = world_col(x), r = world_row(y);
            if (!exists(c, r, lvl)) {
                m += "@@@@";
                continue;
            }
            m += letter(terrain_of(c, r, lvl));
            m += letter(room_flags(c, r, lvl));
            m += letter(seed(c, r, lvl));
            m += letter(marks(c, r, lvl));
        }
        m += '\n';
    }
    if (transition)
        m += transition;
    return m;
}

void demo_map_walker::describe(char move, char transition, std::vector<demo_map_reply> &out) const {
    const special_room *r = special(col, row_, lvl);
    const int t = terrain_of(col, row_, lvl);
    std::string exits;
    int bits = 0;
    for (const direction &d : directions) {
        const int v = way(col, row_, lvl, d);
        if (v >= 0 && v != 4) {
            bits |= d.exit_bit;
            exits += exits.empty() ? "" : " ";
            exits += d.word;
        }
    }
    demo_map_reply text;
    text.value = "\n;smap;" + map_message(move, transition) + ";emap;\x1b[1m\x1b[33m" +
                 (r ? r->name : terrain_names[t]) + "\x1b[0m\n" + (r ? r->description : descriptions[t]) +
                 "\n\x1b[0m\x1b[36mExits: " + (exits.empty() ? "none" : exits) + "\x1b[0m\n";
    out.push_back(text);
    demo_map_reply dirs;
    dirs.what = demo_map_reply::kvp;
    dirs.key = "dirs";
    dirs.number = bits;
    out.push_back(dirs);
    demo_map_reply area;
    area.what = demo_map_reply::kvp;
    area.key = "areaname";
    area.value = lvl == 1 ? "Ashford Watchtower" : lvl == -1 ? "Ashford Well" : area_names[t];
    out.push_back(area);
}

std::vector<demo_map_reply> demo_map_walker::start() {
    std::vector<demo_map_reply> out;
    describe('@', 0, out);
    return out;
}

bool demo_map_walker::command(const std::string &line, std::vector<demo_map_reply> &out) {
    if (line == "look" || line == "l") {
        describe('@', 0, out);
        return true;
    }
    for (const direction &d : directions) {
        if (line != d.word && line != d.abbrev)
            continue;
        const int v = way(col, row_, lvl, d);
        if (v < 0 || v == 4 || v == 3) {
            demo_map_reply text;
            text.value = v == 3 ? "\n\x1b[0mThe gate is locked.\n" : "\n\x1b[0mYou cannot go that way.\n";
            out.push_back(text);
            if (d.walkfail >= 0) {
                demo_map_reply fail;
                fail.what = demo_map_reply::kvp;
                fail.key = "walkfail";
                fail.number = d.walkfail;
                out.push_back(fail);
            }
            return true;
        }
        if (d.walkfail < 0) {
            lvl += d.exit_bit == 0x100 ? 1 : -1;
            describe('@', 'A', out); // a new level opens from the centre
        } else {
            col += d.dcol;
            row_ += d.drow;
            describe(char('A' + d.walkfail), 0, out);
        }
        return true;
    }
    return false;
}
