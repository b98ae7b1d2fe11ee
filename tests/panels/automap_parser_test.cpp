// The map message parser: where each section's characters land, line ends,
// lines too long, messages cut short or too long, bytes outside the letters.
#include "panels/automap_grid.h"
#include "tests/core/log_capture.h"
#include "tests/panels/automap_message.h"

#include <gtest/gtest.h>

namespace {

// Passes the string's bytes and its size as an int, the form parse_map_message takes, so each test
// can hand it an automap_message text.
map_parse_result parse(const std::string &text, automap_grid &grid) {
    return parse_map_message(text.data(), int(text.size()), grid);
}

// Every value is its letter minus 64, as automap_message writes it. A corner cell reads back as
// high << 16 | low. Corner (0, 0), set to 1 and 2, gives 0x20001. The untouched corner (2, 2)
// keeps the default 'D' on both sides, so 4 << 16 | 4 = 0x40004. Corner (22, 22), with high 0,
// gives 3. Untouched links and rooms read back 0.
TEST(AutomapParser, EverySectionFillsItsCells) {
    automap_message m;
    m.move = 'B';
    m.link(1, 0, 2).link(21, 22, 3);           // section 1, first and last cell
    m.link(0, 1, 4).link(22, 21, 2);           // section 2
    m.corner(0, 0, 1, 2).corner(22, 22, 3, 0); // sections 2a and 2b
    m.room(1, 1, 2, 0x20, 7, 1).room(21, 21, 0, 8, 1, 0x10).room(11, 11, 1, 6, 40, 0);
    automap_grid g;
    map_parse_result r = parse(m.text(), g);
    EXPECT_EQ(r.refused, nullptr);
    EXPECT_EQ(r.move, map_move::east);
    EXPECT_EQ(r.transition, 0);
    EXPECT_EQ(r.bogus_chars, 0);
    // Each probe reads component i of cell (x, y). Room components 0 to 3 are terrain, flags, seed
    // and marks, in the order room() writes them.
    struct probe {
        int x, y, i, value;
    } probes[] = {
        {1, 0, 0, 2},   {21, 22, 0, 3},     {3, 0, 0, 0},    {0, 1, 0, 4},    {22, 21, 0, 2}, {0, 0, 0, 0x20001},
        {22, 22, 0, 3}, {2, 2, 0, 0x40004}, {1, 1, 0, 2},    {1, 1, 1, 0x20}, {1, 1, 2, 7},   {1, 1, 3, 1},
        {21, 21, 1, 8}, {21, 21, 3, 0x10},  {11, 11, 2, 40}, {3, 1, 2, 0},
    };
    // The streamed coordinates name the failing probe, since the whole table is checked in one
    // loop.
    for (const probe &p : probes)
        EXPECT_EQ(g.at(p.x, p.y, p.i), p.value) << p.x << "," << p.y << "[" << p.i << "]";
    EXPECT_EQ(g.corner_low(0, 0), 1);
    EXPECT_EQ(g.corner_high(0, 0), 2);
    // Room (11, 11) was given flags 6 and reports shown; room (3, 3) kept flags 0 and does not.
    EXPECT_TRUE(g.shown(11, 11));
    EXPECT_FALSE(g.shown(3, 3));
}

// The letters 'A' to 'H' map in order to north, east, south, west and then the four diagonals
// clockwise from northeast. 'I', '@', a lower-case letter and a line end all give no move.
TEST(AutomapParser, MoveLettersAndTransitionByte) {
    struct row {
        char move;
        map_move expected;
    } rows[] = {{'A', map_move::north},     {'B', map_move::east},      {'C', map_move::south},
                {'D', map_move::west},      {'E', map_move::northeast}, {'F', map_move::southeast},
                {'G', map_move::southwest}, {'H', map_move::northwest}, {'I', map_move::none},
                {'@', map_move::none},      {'a', map_move::none},      {'\n', map_move::none}};
    for (const row &r : rows) {
        automap_message m;
        m.move = r.move;
        automap_grid g;
        EXPECT_EQ(parse(m.text(), g).move, r.expected) << int(r.move);
    }
    // After the last section's newline, 'A' gives transition 1 and 'B' gives 2. 'C', '@' and an
    // empty tail give 0. Line ends around the byte are skipped, so "\n\nB" still yields 2.
    struct tail_row {
        const char *tail;
        int transition;
    } tails[] = {{"", 0}, {"A", 1}, {"B", 2}, {"C", 0}, {"@", 0}, {"A\n", 1}, {"\n\nB", 2}};
    for (const tail_row &t : tails) {
        automap_message m;
        m.tail = t.tail;
        automap_grid g;
        map_parse_result r = parse(m.text(), g);
        EXPECT_EQ(r.refused, nullptr) << t.tail;
        EXPECT_EQ(r.transition, t.transition) << t.tail;
    }
}

TEST(AutomapParser, RunsOfLineEndsCountAsOne) {
    automap_message m;
    m.room(11, 11, 1, 0, 9);
    std::string text = m.text();
    // Doubled line ends everywhere (after the move byte too).
    std::string doubled(1, text[0]);
    // The move byte is copied alone, then every line end, including the one right after the move
    // byte, becomes a run of three. Both texts must fill identical grids.
    for (size_t i = 1; i < text.size(); i++) {
        doubled += text[i];
        if (text[i] == '\n')
            doubled += "\n\n";
    }
    automap_grid a, b;
    EXPECT_EQ(parse(text, a).refused, nullptr);
    EXPECT_EQ(parse(doubled, b).refused, nullptr);
    // a == b compares whole grids, so a cell shifted by the extra line ends would fail here even
    // if the seed check passed.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.at(11, 11, automap_grid::seed), 9);
}

TEST(AutomapParser, ShortLinesLeaveCellsEmptyLongLinesAreCut) {
    automap_message m;
    m.link(1, 2, 3).link(21, 2, 3).link(9, 4, 2).link(11, 4, 2);
    std::string text = m.text();
    // Line two of section 1 (row 2) gets a 12th and 13th character; line
    // three (row 4) is cut to five characters.
    const size_t line2 = 1 + 12, line3 = line2 + 12;
    // line2 + 11 is the newline ending row 2, so "CC" lands as its 12th and 13th characters. line3
    // is shifted by those two bytes, and erasing the 6 characters after its fifth leaves five of
    // eleven.
    text.insert(line2 + 11, "CC");
    text.erase(line3 + 2 + 5, 6);
    log_capture log(2);
    automap_grid g;
    map_parse_result r = parse(text, g);
    EXPECT_EQ(r.refused, nullptr);
    EXPECT_EQ(r.bogus_chars, 1); // the rest of the line is skipped after the first
    EXPECT_TRUE(log.contains(
        "Error in vesk_automap_renderer::display_socket_data() - bogus char '67' found in section 1.\n"));
    EXPECT_EQ(g.at(21, 2), 3);
    EXPECT_EQ(g.at(1, 2), 3);
    EXPECT_EQ(g.at(23, 2), 0); // outside the grid
    // The five characters kept on row 4 cover columns 1, 3, 5, 7 and 9, so column 11 below has
    // nothing to read.
    EXPECT_EQ(g.at(9, 4), 2);
    EXPECT_EQ(g.at(11, 4), 0); // the short line's missing cells
    // Section names in the reports.
    const char *names[] = {"2", "2a", "2b", "3"};
    // Offsets: the move byte, then 12 lines of 11 plus a newline (144 bytes) for section 1, then
    // 11 lines of 13 for section 2, then 12 lines of 13 for each corner section. Section 3 follows
    // both corner sections.
    const size_t starts[] = {1 + 12 * 12, 1 + 12 * 12 + 11 * 13, 1 + 12 * 12 + 11 * 13 + 12 * 13,
                             1 + 12 * 12 + 11 * 13 + 2 * 12 * 13};
    const size_t widths[] = {12, 12, 12, 44};
    for (int i = 0; i < 4; i++) {
        std::string t = m.text();
        // start + width is the first line's newline, so 'Z' (90) becomes one character too many on
        // that line.
        t.insert(starts[i] + widths[i], "Z");
        log.clear();
        EXPECT_EQ(parse(t, g).bogus_chars, 1);
        EXPECT_TRUE(log.contains(std::string("bogus char '90' found in section ") + names[i] + ".\n")) << names[i];
    }
}

// Refusals come back as one of three words. "empty" is for a null pointer or a length of zero or
// less. "short" is for data that ends before the last line begins. "over-long" is for bytes after
// the transition byte or a message past the size limit.
TEST(AutomapParser, RefusedMessagesLeaveAnEmptyGridAndNoMove) {
    automap_message full;
    full.move = 'A';
    full.room(11, 11, 1, 0, 5);
    const std::string text = full.text();
    // 'A' is a valid transition byte, so the refusal comes only from the 'B' after it.
    std::string junk_after = text + "AB";
    // Line ends, though merged inside a message, still push it past the limit: 5000 of them make
    // it over-long.
    std::string huge = text + std::string(5000, '\n');
    struct row {
        const char *name;
        const char *bytes;
        int length;
        const char *why;
    } rows[] = {
        {"null", nullptr, 10, "empty"},
        {"empty", "", 0, "empty"},
        {"negative length", text.data(), -5, "empty"},
        {"move byte only", text.data(), 1, "short"},
        {"cut in section 1", text.data(), 40, "short"},
        {"cut before section 3", text.data(), int(text.size()) - 11 * 45 - 1, "short"},
        {"cut in the last line's predecessor", text.data(), int(text.size()) - 50, "short"},
        {"bytes after the transition byte", junk_after.data(), int(junk_after.size()), "over-long"},
        {"over the message limit", huge.data(), int(huge.size()), "over-long"},
    };
    for (const row &r : rows) {
        automap_grid g;
        // A nonzero seed planted before parsing must be gone afterwards, so even a refused message
        // leaves a grid equal to a default one.
        g.cells[11][11][2] = 77; // parsing starts from an empty grid
        map_parse_result p = parse_map_message(r.bytes, r.length, g);
        ASSERT_NE(p.refused, nullptr) << r.name;
        EXPECT_STREQ(p.refused, r.why) << r.name;
        EXPECT_EQ(p.move, map_move::none) << r.name;
        EXPECT_EQ(p.transition, 0) << r.name;
        EXPECT_TRUE(g == automap_grid()) << r.name;
    }
    // The last line may end with the data.
    automap_grid g;
    // Dropping the final newline (size - 1) is still accepted, because the last room line may end
    // where the data does.
    EXPECT_EQ(parse_map_message(text.data(), int(text.size()) - 1, g).refused, nullptr);
    EXPECT_EQ(g.at(11, 11, automap_grid::seed), 5);
}

// Cells store the byte minus 64 with no range check. 0xff is read as 255, giving 191, and '\0'
// gives -64.
TEST(AutomapParser, BytesOutsideTheLettersStayInTheirCells) {
    automap_message m;
    m.ns[0][0] = char(0xff);
    m.ew[0][0] = '\0';
    m.low[0][0] = char(0xff);
    m.high[0][0] = char(0x80);
    m.rooms[0][0] = char(0xff);
    m.rooms[0][1] = '\0';
    m.rooms[0][2] = '\x01';
    automap_grid g;
    map_parse_result r = parse(m.text(), g);
    EXPECT_EQ(r.refused, nullptr);
    EXPECT_EQ(g.at(1, 0), 0xff - 64);
    EXPECT_EQ(g.at(0, 1), -64);
    // The corner accessors give six bits: 0xff - 64 = 191 reads back as 0x3f, and 0x80 - 64 = 64
    // reads back as 0.
    EXPECT_EQ(g.corner_low(0, 0), 0x3f);
    EXPECT_EQ(g.corner_high(0, 0), 0);
    EXPECT_EQ(g.at(1, 1, automap_grid::terrain), 191);
    EXPECT_EQ(g.at(1, 1, automap_grid::room_flags), -64);
    EXPECT_EQ(g.at(1, 1, automap_grid::seed), 1 - 64);
}

TEST(AutomapTerrain, ColoursDerivedScaledAndBlackOutsideTheTable) {
    automap_terrain_table t;
    EXPECT_EQ(t.main_colour(0), vesk_rgb(0, 0, 0)); // no table: black
    t.set({0x808080, 0xd0f010, 0x102030}, {0, 0, 0}, {0, 0x010203}, {0, 0x040506, 0});
    EXPECT_EQ(t.size(), 2); // the shortest list decides
    terrain_colours a = t.colours(0);
    EXPECT_EQ(a.main, vesk_rgb(128, 128, 128));
    EXPECT_EQ(a.dark, vesk_rgb(108, 108, 108));  // 85 %
    EXPECT_EQ(a.light, vesk_rgb(153, 153, 153)); // 120 %
    terrain_colours b = t.colours(1);
    EXPECT_EQ(b.dark, vesk_rgb(1, 2, 3));
    EXPECT_EQ(b.light, vesk_rgb(4, 5, 6));
    t.set({0xd0f010}, {0}, {0}, {0});
    // 0xd0f010 at 120 %: 208 gives 249.6, truncated to 249; 240 gives 288, capped at 255; 16 gives
    // 19.2, truncated to 19.
    EXPECT_EQ(t.colours(0).light, vesk_rgb(249, 255, 19)); // capped at 255
    // Negative, past-the-end and INT_MIN indexes all give a black main colour.
    for (int bad : {-1, 1, 1000, -2147483647 - 1})
        EXPECT_EQ(t.colours(bad).main, vesk_rgb(0, 0, 0)) << bad;
    t.set({}, {}, {}, {});
    EXPECT_EQ(t.size(), 0);
}

// Each next() sets state = state * 214013 + 2531011 and returns bits 16 to 30, so results run 0 to
// 32767. The later values follow from the same step.
TEST(AutomapGenerator, LinearCongruentialValues) {
    map_generator g;
    g.reseed(1);
    // state 1 * 214013 + 2531011 = 2745024, bits 16..30 = 41
    EXPECT_EQ(g.next(), 41);
    EXPECT_EQ(g.next(), 18467);
    EXPECT_EQ(g.next(), 6334);
}

} // namespace
