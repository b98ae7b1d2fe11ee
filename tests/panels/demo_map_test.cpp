// The test server's walkable demo world read with the client's own map
// parser: every room it sends parses whole, the player's room is shown, steps
// move the map the way they went, walls and the locked gate fail with the
// right "walkfail", and the tower and the well open new levels.
#include "demo_map.h"
#include "panels/automap_grid.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Returns the text between ";smap;" and ";emap;" in the first text reply that has both markers,
// skipping the 6 characters of the opening marker. It returns an empty string when no reply
// carries a map, and the walking test relies on that to tell that a failed step drew nothing.
std::string map_in(const std::vector<demo_map_reply> &replies) {
    for (const demo_map_reply &r : replies)
        if (r.what == demo_map_reply::text) {
            size_t a = r.value.find(";smap;"), b = r.value.find(";emap;");
            if (a != std::string::npos && b != std::string::npos)
                return r.value.substr(a + 6, b - a - 6);
        }
    return std::string();
}

// Finds the first key/value reply whose key matches and returns its number, copying its text into
// value when asked. It returns -1 when the key is absent, which is the same -1 the step table uses
// for "no walkfail".
int kvp(const std::vector<demo_map_reply> &replies, const char *key, std::string *value = nullptr) {
    for (const demo_map_reply &r : replies)
        if (r.what == demo_map_reply::kvp && r.key == key) {
            if (value)
                *value = r.value;
            return r.number;
        }
    return -1;
}

// Passes the string's bytes with an explicit length, so the parser never has to find a terminator.
map_parse_result parse(const std::string &m, automap_grid &g) {
    return parse_map_message(m.data(), int(m.size()), g);
}

TEST(DemoMap, StartsAtTheCrossroadsWithItsExits) {
    demo_map_walker w;
    std::vector<demo_map_reply> r = w.start();
    automap_grid g;
    map_parse_result p = parse(map_in(r), g);
    EXPECT_EQ(p.refused, nullptr);
    EXPECT_EQ(p.bogus_chars, 0);
    EXPECT_EQ(p.move, map_move::none);
    // The grid is 23 by 23 with the player's room at the centre, (11, 11). Cells with two odd
    // coordinates are rooms, and cells with mixed parity are the links between them, so (10, 11)
    // is the link on the west side.
    EXPECT_TRUE(g.shown(11, 11));
    EXPECT_EQ(g.at(10, 11), automap_grid::link_wall); // no road west
    EXPECT_EQ(kvp(r, "dirs"), 1 | 4 | 0x10);          // north, east, south
    std::string area;
    kvp(r, "areaname", &area);
    EXPECT_EQ(area, "Ashford");
    // The first reply is the room description: its title, its text and the list of exits.
    EXPECT_NE(r[0].value.find("The Crossroads"), std::string::npos);
    EXPECT_NE(r[0].value.find("weathered signpost"), std::string::npos);
    EXPECT_NE(r[0].value.find("Exits: north east south"), std::string::npos);
}

TEST(DemoMap, WalksTheWorldAndTheMapFollows) {
    // One row per command, run in order on the same walker. Each step starts where the one before
    // left the player, so reordering or removing a row changes what every later row expects.
    struct step {
        const char *command;
        map_move move; // none: a failure or a level change
        int walkfail;  // -1: none
        int terrain;   // of the player's room after the step
        const char *text;
    } steps[] = {
        {"north", map_move::north, -1, 2, "The Forest Road"},
        {"s", map_move::south, -1, 0, "The Crossroads"},
        {"west", map_move::none, 3, 0, "You cannot go that way."},
        {"e", map_move::east, -1, 0, "Market Street"},
        {"east", map_move::east, -1, 0, "The Sleeping Fox Inn"},
        {"sw", map_move::none, 6, 0, "You cannot go that way."},
        {"south", map_move::south, -1, 0, "The Town Gate"},
        {"east", map_move::none, 1, 0, "The gate is locked."},
        {"southeast", map_move::southeast, -1, 3, "Open Dunes"},
        {"nw", map_move::northwest, -1, 0, "The Town Gate"},
        {"west", map_move::west, -1, 0, "The Watchtower"},
        {"up", map_move::none, -1, 0, "Top of the Watchtower"},
        {"north", map_move::none, 0, 0, "You cannot go that way."},
        {"d", map_move::none, -1, 0, "The Watchtower"},
        {"down", map_move::none, -1, 0, "You cannot go that way."},
    };
    demo_map_walker w;
    w.start();
    for (const step &s : steps) {
        std::vector<demo_map_reply> r;
        // An unknown command returns false, as the check after the loop shows, so each command in
        // the table must be one the walker accepts.
        ASSERT_TRUE(w.command(s.command, r)) << s.command;
        ASSERT_FALSE(r.empty());
        EXPECT_NE(r[0].value.find(s.text), std::string::npos) << s.command << ": " << r[0].value;
        EXPECT_EQ(kvp(r, "walkfail"), s.walkfail) << s.command;
        const std::string m = map_in(r);
        // A step counts as a failure when its text says "cannot" or it reports a walkfail. Either
        // way no map may be sent. The failed "down" at the foot of the tower is caught here,
        // before the level-change check below.
        if (std::string(s.text).find("cannot") != std::string::npos || s.walkfail >= 0) {
            EXPECT_TRUE(m.empty()) << s.command;
            continue;
        }
        // Each step parses into a fresh grid, so the move field is all that ties this map to the
        // previous one.
        automap_grid g;
        map_parse_result p = parse(m, g);
        EXPECT_EQ(p.refused, nullptr) << s.command;
        EXPECT_EQ(p.bogus_chars, 0) << s.command;
        EXPECT_EQ(p.move, s.move) << s.command;
        EXPECT_EQ(g.at(11, 11, automap_grid::terrain), s.terrain) << s.command;
        // Only "up"/"u" and "down"/"d" start with those letters. For example, "up" at the
        // Watchtower must give move none and transition 1.
        const bool level_change = s.command[0] == 'u' || s.command[0] == 'd';
        EXPECT_EQ(p.transition, level_change ? 1 : 0) << s.command;
    }
    std::vector<demo_map_reply> r;
    EXPECT_FALSE(w.command("score", r));
    EXPECT_TRUE(r.empty());
}

TEST(DemoMap, TheWorldHasTerrainsRoadsDoorsMarkersAndDozensOfRooms) {
    demo_map_walker w;
    automap_grid g;
    // The whole world is rendered as one map and parsed into a single grid.
    parse(w.map_message('@'), g);
    std::set<int> terrains, flags, marks, links;
    int rooms = 0;
    for (int x = 0; x < 23; x++)
        for (int y = 0; y < 23; y++) {
            // Even/even cells are neither rooms nor links, so both branches skip them.
            if ((x & 1) && (y & 1) && g.shown(x, y)) {
                rooms++;
                terrains.insert(g.at(x, y, automap_grid::terrain));
                // The room flags are collected bit by bit, from 1 up to 0x20, so the set records
                // which single flags appear anywhere in the world.
                for (int bit = 1; bit <= 0x20; bit <<= 1)
                    if (g.at(x, y, automap_grid::room_flags) & bit)
                        flags.insert(bit);
                if (g.at(x, y, automap_grid::marker_flags))
                    marks.insert(g.at(x, y, automap_grid::marker_flags));
            } else if ((x & 1) != (y & 1)) {
                links.insert(g.at(x, y));
            }
        }
    // The grid has 11 × 11 = 121 room cells, and at least 36 of them must be shown.
    EXPECT_GE(rooms, 36);
    EXPECT_EQ(terrains, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(flags, (std::set<int>{1, 2, 4, 8, 0x10, 0x20}));
    EXPECT_GE(marks.size(), 5u);
    EXPECT_EQ(links, (std::set<int>{0, 2, 3, 4}));
}

} // namespace
