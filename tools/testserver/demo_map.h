// A small world to walk for the test game server: a grid of a few dozen
// rooms (town, forest, lake shore, dunes, hills) with roads, doors, walls,
// diagonal trails, up and down exits and markers. One walker per connection
// keeps the player's room; each move answers as the game does: the room's
// text with the automap's map message in a "map" tag, the exits ("dirs"),
// the area's name ("areaname"), or a failed step ("walkfail").
#pragma once

#include <string>
#include <vector>

struct demo_map_reply {
    // What to send, in order: a text block, or a kvp event with its value
    // and number.
    enum kind { text, kvp };
    kind what = text;
    std::string key;   // kvp
    std::string value; // the text, or the kvp's value
    int number = 0;
};

class demo_map_walker {
  public:
    demo_map_walker();
    // The room the player stands in, with no move.
    std::vector<demo_map_reply> start();
    // A command: a direction (north, n, northeast, ne, ..., up, u, down, d)
    // or "look". False when the command is neither (the rules answer it).
    bool command(const std::string &line, std::vector<demo_map_reply> &out);

    // The player's position, for tests.
    int column() const { return col; }
    int row() const { return row_; }
    int level() const { return lvl; }
    // The map message for the player's room: move byte ('@' none, 'A'..'H'),
    // sections, and the transition byte when given.
    std::string map_message(char move, char transition = 0) const;

  private:
    void describe(char move, char transition, std::vector<demo_map_reply> &out) const;
    int col, row_, lvl;
};
