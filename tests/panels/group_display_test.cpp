// Group status lines, the panel's height, rows and gauges in both
// placements, and the tooltip by row.
#include "panels/group_display_model.h"

#include "panel_test_util.h"

#include <climits>
#include <cstring>

namespace {

// Expected pixel colours. Black is the empty background that every render starts from.
const vesk_rgb black(0, 0, 0), accent(192, 192, 0);
const vesk_rgb hp_fill(160, 0, 0), hp_edge(255, 64, 128), mana_fill(0, 64, 160);

// Each row gives a line, whether it must parse, and the index of the value that failed. The index
// is a value number, not a byte offset: "1 2 3 4 5" fails at 5 because the sixth value is missing,
// and "1 2 3\n4..." fails at 3 because a newline ends the values.
TEST(GroupDisplay, ParseTable) {
    struct row {
        const char *line;
        bool accepted;
        int bad_offset;
        group_kind kind;
        const char *name;
        int values[6];
    } rows[] = {
        {"10 20 30 40 50 60 Bob", true, -1, group_kind::member, "Bob", {10, 20, 30, 40, 50, 60}},
        {"10 20 30 40 50 60 -Rat-", true, -1, group_kind::dash_entry, "Rat", {10, 20, 30, 40, 50, 60}},
        {"1 2 3 4 5 6 .Pet.\r\n", true, -1, group_kind::dot_entry, "Pet", {1, 2, 3, 4, 5, 6}},
        {"1 2 3 4 5 6 -a-b-", true, -1, group_kind::dash_entry, "a-b", {1, 2, 3, 4, 5, 6}},
        {"1 2 3 4 5 6 Two words\r", true, -1, group_kind::member, "Two words", {1, 2, 3, 4, 5, 6}},
        {"+7\t-8  9x 10 11 12 Zed", true, -1, group_kind::member, "Zed", {7, -8, 9, 10, 11, 12}},
        // Saturation: numbers past the int range stay at its ends.
        {"99999999999999999999 -99999999999 2147483647 -2147483648 2147483648 0 Big",
         true,
         -1,
         group_kind::member,
         "Big",
         {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, 0}},
        // No name at all: a member with an empty name.
        {"1 2 3 4 5 6", true, -1, group_kind::member, "", {1, 2, 3, 4, 5, 6}},
        {"1 2 3 4 5 6 \n", true, -1, group_kind::member, "", {1, 2, 3, 4, 5, 6}},
        {"1 2 3 4 5 6 -", true, -1, group_kind::dash_entry, "", {1, 2, 3, 4, 5, 6}},
        {"10 x 30 40 50 60 Bob", false, 1, group_kind::member, "", {}},
        {"", false, 0, group_kind::member, "", {}},
        {"1 2 3 4 5", false, 5, group_kind::member, "", {}},
        {"1 2 3\n4 5 6 Split", false, 3, group_kind::member, "", {}}, // values never reach the next line
        {"- 2 3 4 5 6 x", false, 0, group_kind::member, "", {}},
    };
    for (const row &r : rows) {
        group_entry m;
        int bad = -1;
        const char *end = r.line + strlen(r.line);
        // Returns a pointer past the parsed line on success, or null with the failing value's
        // index in bad.
        const char *next = group_display_model::parse_update_line(r.line, end, m, &bad);
        ASSERT_EQ(next != nullptr, r.accepted) << r.line;
        if (!r.accepted) {
            EXPECT_EQ(bad, r.bad_offset) << r.line;
            continue;
        }
        EXPECT_EQ(m.kind, r.kind) << r.line;
        EXPECT_EQ(m.name, r.name) << r.line;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(m.values[i], r.values[i]) << r.line << " value " << i;
    }
}

// Parsing stops at the first bad line. "oops" ends the list, so "Lost" after it is dropped while
// the three rows before it stay. update returns true when at least one row was kept.
TEST(GroupDisplay, UpdateKeepsMembersUpToTheFirstBadLine) {
    group_display_model g;
    const char block[] = "10 10 10 10 10 10 Ann\n"
                         "1 2 3 4 5 6\n" // no name: a member named ""
                         "5 5 5 5 5 5 -wolf-\n"
                         "oops\n"
                         "7 7 7 7 7 7 Lost\n";
    EXPECT_TRUE(g.update(block, static_cast<int>(strlen(block))));
    ASSERT_EQ(g.rows().size(), 3u);
    EXPECT_EQ(g.rows()[0].name, "Ann");
    EXPECT_EQ(g.rows()[1].name, "");
    EXPECT_EQ(g.rows()[1].values[0], 1);
    EXPECT_EQ(g.rows()[2].kind, group_kind::dash_entry);

    // A bad first line leaves no rows at all, and update then returns false, as it does for an
    // empty block.
    EXPECT_FALSE(g.update("10 x 1 1 1 1 Bob\n1 1 1 1 1 1 Ann", 31));
    EXPECT_TRUE(g.rows().empty());
    EXPECT_FALSE(g.update("", 0));
    // The length bounds the data: no terminator is read.
    const char unterminated[] = {'1', ' ', '2', ' ', '3', ' ', '4', ' ', '5', ' ', '6', ' ', 'A', 'B'};
    // A length of 13 stops just before 'B', so the name comes out as "A" even though the buffer
    // has no terminator.
    EXPECT_TRUE(g.update(unterminated, 13));
    EXPECT_EQ(g.rows()[0].name, "A");
}

// The 5000 rows are cut at max_members, not rejected.
TEST(GroupDisplay, AHugeBlockIsCutToBoundedRows) {
    std::string block;
    for (int i = 0; i < 5000; i++)
        block += "1 1 1 1 1 1 m\n";
    group_display_model g;
    EXPECT_TRUE(g.update(block.data(), static_cast<int>(block.size())));
    EXPECT_EQ(static_cast<int>(g.rows().size()), group_display_model::max_members);
}

// These heights use the default member row height 24 and compact row height 13, before any font is
// measured. For example, a single member gives 24 + 1 + 1 = 26.
TEST(GroupDisplay, HeightTable) {
    struct row {
        const char *block;
        int expected; // with R 24 and r 13
    } rows[] = {
        {"1 1 1 1 1 1 A\n1 1 1 1 1 1 B\n1 1 1 1 1 1 -c-\n", 2 * 24 + 13 + 10},
        {"1 1 1 1 1 1 A\n", 24 + 1 + 1},
        {"1 1 1 1 1 1 .p.\n", 13 + 1 + 7},
        {"1 1 1 1 1 1 A\n1 1 1 1 1 1 B\n1 1 1 1 1 1 C\n", 3 * 24 + 3 + 1},
    };
    for (const row &r : rows) {
        group_display_model g;
        g.update(r.block, static_cast<int>(strlen(r.block)));
        EXPECT_EQ(g.panel_height(), r.expected) << r.block;
    }
    group_display_model g;
    // Measuring a font replaces the default row heights. Here they become 14 and 8.
    g.measure(synthetic_font()); // "Abcdefg" is 10 high: R 14, r 8
    EXPECT_EQ(g.member_row_height(), 14);
    EXPECT_EQ(g.compact_row_height(), 8);
}

// The bitmap is sized from the panel height after update and is held in a static pointer, so the
// returned reference outlives the call. Each new call destroys the previous bitmap, so a reference
// from an earlier call must not be used after the next one.
vesk_bitmap &render(group_display_model &g, const char *block, int width) {
    static std::unique_ptr<vesk_bitmap> b;
    g.update(block, static_cast<int>(strlen(block)));
    b = std::make_unique<vesk_bitmap>(width, g.panel_height());
    g.render(*b, synthetic_font(), accent);
    return *b;
}

// Worked numbers: 7 * 99 / 16 is 43, minus 3 gives a 40-column gauge. Thirty percent of 40 is 12,
// so the fill covers x 4..15.
TEST(GroupDisplay, StackedGaugeFromTheLeftInTheWindowColumn) {
    // Width 104: c 102, gauge width 7 * 99 / 16 - 3 = 40 at x 4, rows from 1,
    // gauges 6 high from y 3. hp 30 of 100 fills 12 columns.
    group_display_model g;
    g.set_options(1, false);
    g.set_placement(group_placement::window_column);
    vesk_bitmap &b = render(g, "30 100 0 0 1 1 Bob\n", 104);
    for (int x = 4; x <= 15; x++)
        EXPECT_EQ(b.rgb_at(x, 5), hp_fill) << x;
    EXPECT_EQ(b.rgb_at(16, 5), black);
    EXPECT_EQ(b.rgb_at(4, 3), hp_edge);
    EXPECT_EQ(b.rgb_at(15, 3), black);               // the end of the fill is marked
    EXPECT_EQ(b.rgb_at(3, 5), vesk_rgb(64, 64, 64)); // the frame on the left
    // Mana 0 of 0: no gauge at all (its frame would stand at x 3, y 10..16).
    EXPECT_EQ(b.rgb_at(3, 12), black);
    EXPECT_EQ(b.rgb_at(0, 0), black); // rounded corner
    EXPECT_EQ(b.rgb_at(0, 5), accent);
}

// Same line and width as the stacked test, but the bar is anchored at its right end.
TEST(GroupDisplay, InsideTheDisplayBarsGrowFromTheRight) {
    group_display_model g;
    g.set_options(1, false);
    g.set_placement(group_placement::inside_display);
    vesk_bitmap &b = render(g, "30 100 0 0 1 1 Bob\n", 104);
    // E = 44: the fill covers 32..43.
    EXPECT_EQ(b.rgb_at(32, 5), hp_fill);
    EXPECT_EQ(b.rgb_at(43, 5), hp_fill);
    EXPECT_EQ(b.rgb_at(31, 5), black);
    EXPECT_EQ(b.rgb_at(44, 5), vesk_rgb(64, 64, 64));
    // Inverted: the lost part is filled instead.
    g.set_options(1, true);
    vesk_bitmap &inv = render(g, "30 100 0 0 1 1 Bob\n", 104);
    EXPECT_EQ(inv.rgb_at(4, 5), hp_fill);
    EXPECT_EQ(inv.rgb_at(31, 5), hp_fill);
    EXPECT_EQ(inv.rgb_at(33, 5), black);
}

// hp 0 of 100, mana at INT_MAX of INT_MAX, and move at INT_MIN of INT_MAX check that extreme
// values stay inside the gauge. Full mana must fill exactly 40 columns and inverted mana none, in
// every placement.
TEST(GroupDisplay, EmptyAndExtremeGaugesInEveryPlacement) {
    for (group_placement p : {group_placement::window_column, group_placement::inside_display})
        for (bool inverted : {false, true}) {
            group_display_model g;
            g.set_options(1, inverted);
            g.set_placement(p);
            // hp 0 of 100: nothing filled in either direction unless inverted.
            vesk_bitmap &b = render(g, "0 100 2147483647 2147483647 -2147483648 2147483647 Z\n", 104);
            int hp = 0, mana = 0;
            for (int x = 0; x < 104; x++) {
                hp += b.rgb_at(x, 5) == hp_fill;
                mana += b.rgb_at(x, 12) == mana_fill;
            }
            // Inverted, the lost span includes the boundary column: in the
            // column it is covered by the frame, inside the display it stays.
            const int lost = p == group_placement::window_column ? 40 : 41;
            EXPECT_EQ(hp, inverted ? lost : 0) << static_cast<int>(p) << inverted;
            EXPECT_EQ(mana, inverted ? 0 : 40) << static_cast<int>(p) << inverted;
        }
}

// Two members followed by two dash entries.
TEST(GroupDisplay, SeparatorBeforeTheFirstDashEntryAndNoManaThere) {
    group_display_model g;
    g.set_options(1, false);
    g.set_placement(group_placement::window_column);
    vesk_bitmap &b = render(g,
                            "10 10 10 10 10 10 A\n10 10 10 10 10 10 B\n"
                            "10 10 10 10 10 10 -c-\n10 10 10 10 10 10 -d-\n",
                            120);
    // Rows at 1 and 26 (24 high); the line at 52, the entries from 55 and 69.
    EXPECT_EQ(b.rgb_at(10, 52), accent);
    // The separator line starts at x 2, leaving the border column at x 1 black.
    EXPECT_EQ(b.rgb_at(2, 52), accent);
    EXPECT_EQ(b.rgb_at(1, 52), black);
    // Dash entries draw no mana gauge, so mana_fill must not appear anywhere below the separator,
    // inside the border.
    int mana_below = 0;
    for (int y = 53; y < b.height() - 1; y++)
        for (int x = 1; x < 119; x++)
            mana_below += b.rgb_at(x, y) == mana_fill;
    EXPECT_EQ(mana_below, 0);
    // The compact entries' hp and move gauges are there.
    EXPECT_EQ(b.rgb_at(10, 57), hp_fill);
    // The move gauge here is drawn in the same colour as the accent.
    EXPECT_EQ(b.rgb_at(10, 64), vesk_rgb(192, 192, 0));
}

// The first row starts at y 1, so y 0 has no tooltip. Member rows are 24 high with their spacing
// counted to the row above, so y 25 still belongs to Ann. The compact entry "cat" lies past the
// separator, and y 200 is below every row.
TEST(GroupDisplay, TooltipByRow) {
    group_display_model g;
    const char block[] = "1 1 1 1 1 1 Ann\n1 1 1 1 1 1 Bo\n1 1 1 1 1 1 -cat-\n";
    g.update(block, static_cast<int>(strlen(block)));
    struct row {
        int y;
        const char *text;
    } rows[] = {
        {0, nullptr},
        {1, "Status for group member 'Ann'."},
        {25, "Status for group member 'Ann'."},
        {26, "Status for group member 'Bo'."},
        {56, "Status for group member 'cat'."},
        {200, nullptr},
    };
    for (const row &r : rows) {
        std::string tip;
        bool found = g.tooltip_at(r.y, tip);
        EXPECT_EQ(found, r.text != nullptr) << r.y;
        if (r.text) {
            EXPECT_EQ(tip, r.text) << r.y;
        }
    }
}

// Two gauges per row with the measured font, compared pixel for pixel against the stored image
// named here.
TEST(GroupDisplay, GoldenSideBySideRows) {
    group_display_model g;
    g.set_options(2, false);
    g.set_placement(group_placement::inside_display);
    g.measure(synthetic_font());
    vesk_bitmap &b = render(g, "30 100 50 50 0 80 Ann\n100 100 10 100 70 80 Bob\n9 10 0 0 5 10 -cat-\n", 150);
    expect_golden(b, "group_side_by_side");
}

// The stacked, inverted layout in the window column, checked against its own stored image.
TEST(GroupDisplay, GoldenStackedRows) {
    group_display_model g;
    g.set_options(1, true);
    g.set_placement(group_placement::window_column);
    vesk_bitmap &b = render(g, "30 100 50 50 0 80 Ann\n100 100 10 100 70 80 Bob\n9 10 0 0 5 10 -cat-\n", 160);
    expect_golden(b, "group_stacked_inverted");
}

} // namespace
