// The scrollback search over a store of a million lines, the marks the text
// control paints on the matches in view, and the search bar's keys.
#include "fake_host.h"
#include "text/scrollback_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Colours for the appended text. The default lines alternate so that every third one is red and
// the rest grey, which gives the store many colour runs to search across.
const uint32_t grey = 0xc0c0c0, red = 0xff0000, blue = 0x0000ff;
// The store holds this many numbered lines. That is 999999 line ends plus the unfinished last
// line.
const uint64_t million = 1000000;

// A million plain lines with a few planted ones; the last line is left
// unfinished.
struct big_store : ::testing::Test {
    // Built once in SetUpTestSuite and shared by every test of the suite, so the tests here only
    // read it.
    static vesk_line_store *store;

    // Each call appends one piece in one colour. Splitting a line over two calls with different
    // colours gives that line two runs.
    static void put(const std::string &text, uint32_t rgb = grey) { store->append(text.data(), text.size(), rgb); }
    static void SetUpTestSuite() {
        store = new vesk_line_store;
        // With wrapping off, each source line is one screen line.
        store->set_wrap(false, 0);
        char text[64];
        for (uint64_t i = 0; i < million; i++) {
            switch (i) {
            case 0:
                put("first! at the very start");
                break;
            case 10:
                put("Alpha Beta gamma");
                break;
            case 300000:
                // Two matches in one line, at offsets 0 and 4, for checking the order within a
                // line.
                put("dup dup");
                break;
            case 500000:
                put("alpha beta GAMMA");
                break;
            case 600000:
                // "[X]" sits at offset 6. Punctuation has no case, so only the X decides a
                // match-case search.
                put("a box [X] here");
                break;
            // "split" ends the red run and "word" starts the blue one, so "splitword" at offset 4
            // is found only if the search reads across runs.
            case 700000:
                // One word in two colours.
                put("the split", red);
                put("word ends here", blue);
                break;
            case 800000:
                // "cross" ends this line and "over" starts the next, so "crossover" exists only
                // across a line end.
                put("this line ends in cross");
                break;
            case 800001:
                put("over starts the next");
                break;
            default: {
                const int n = std::snprintf(text, sizeof text, "line %07llu: the quick brown fox jumps",
                                            (unsigned long long)i);
                put(std::string(text, size_t(n)), i % 3 ? grey : red);
            }
            }
            if (i + 1 < million)
                put("\n");
        }
        // The tail joins the 39-character default line: "tail!" lands at offset 48 and its "!" at
        // 52.
        put(" and the tail!");
    }
    static void TearDownTestSuite() {
        delete store;
        store = nullptr;
    }
};
vesk_line_store *big_store::store = nullptr;

TEST_F(big_store, QueriesOverAMillionLines) {
    // The 999999 line ends make the unfinished line number 999999, one below the end number.
    ASSERT_EQ(store->end_line_number(), million);
    vesk_line_store::line_view split;
    // The planted split line must really hold two runs, or the "splitword" row would prove
    // nothing.
    ASSERT_TRUE(store->numbered_line(700000, split));
    ASSERT_EQ(split.run_count, 2u); // the planted word spans two colour runs

    const search_direction older = search_direction::older, newer = search_direction::newer;
    struct row {
        const char *name;
        const char *text;
        bool match_case;
        search_direction direction;
        // A value of -1 builds no previous hit, so search_store is given a null pointer and starts
        // from the end that matches the direction.
        int64_t from_line; // -1: no previous hit
        uint32_t from_offset;
        bool found;
        uint64_t line;
        uint32_t offset;
        bool wrapped;
    } rows[] = {
        {"first search goes up from the newest end", "gamma", false, older, -1, 0, true, 500000, 11, false},
        {"first search down starts at the oldest", "gamma", false, newer, -1, 0, true, 10, 11, false},
        {"match case skips the capitals", "gamma", true, older, -1, 0, true, 10, 11, false},
        {"match case finds the capitals", "GAMMA", true, newer, -1, 0, true, 500000, 11, false},
        {"next from a match goes older", "gamma", false, older, 500000, 11, true, 10, 11, false},
        {"next past the oldest wraps to the newest", "gamma", false, older, 10, 11, true, 500000, 11, true},
        {"previous goes newer", "gamma", false, newer, 10, 11, true, 500000, 11, false},
        {"previous past the newest wraps to the oldest", "gamma", false, newer, 500000, 11, true, 10, 11, true},
        {"two matches in one line, right one first", "dup", false, older, -1, 0, true, 300000, 4, false},
        {"then the left one", "dup", false, older, 300000, 4, true, 300000, 0, false},
        {"and back to the right one", "dup", false, newer, 300000, 0, true, 300000, 4, false},
        {"a word across colour runs", "splitword", false, older, -1, 0, true, 700000, 4, false},
        {"no match across a line end", "crossover", false, older, -1, 0, false, 0, 0, false},
        {"no match across a line end going newer", "crossover", false, newer, -1, 0, false, 0, 0, false},
        {"the end of a line still matches", "in cross", false, newer, -1, 0, true, 800000, 15, false},
        {"the very first character", "FIRST!", false, newer, -1, 0, true, 0, 0, false},
        {"the unfinished last line", "tail!", false, older, -1, 0, true, million - 1, 48, false},
        {"punctuation folds to itself", "[x]", false, older, -1, 0, true, 600000, 6, false},
        {"match case keeps the capital", "[x]", true, older, -1, 0, false, 0, 0, false},
        {"a single character", "!", false, older, -1, 0, true, million - 1, 52, false},
        {"none", "zebra", false, older, -1, 0, false, 0, 0, false},
        {"none going newer", "zebra", true, newer, -1, 0, false, 0, 0, false},
        {"an only match wraps onto itself", "splitword", false, older, 700000, 4, true, 700000, 4, true},
        {"an empty query finds nothing", "", false, older, -1, 0, false, 0, 0, false},
    };
    for (const row &r : rows) {
        search_query q;
        q.text = r.text;
        q.match_case = r.match_case;
        // The previous hit is filled in only for rows that have one. Its length is the query's
        // length, as a real hit would carry.
        search_hit from;
        if (r.from_line >= 0) {
            from.found = true;
            from.line = uint64_t(r.from_line);
            from.offset = r.from_offset;
            from.length = uint32_t(q.text.size());
        }
        const search_hit hit = search_store(*store, q, r.direction, r.from_line >= 0 ? &from : nullptr);
        EXPECT_EQ(hit.found, r.found) << r.name;
        // When the found flags differ the failure is already reported above, and when neither
        // found there is no position to check.
        if (!hit.found || !r.found)
            continue;
        EXPECT_EQ(hit.line, r.line) << r.name;
        EXPECT_EQ(hit.offset, r.offset) << r.name;
        EXPECT_EQ(hit.length, q.text.size()) << r.name;
        EXPECT_EQ(hit.wrapped, r.wrapped) << r.name;
        vesk_line_store::line_view v;
        ASSERT_TRUE(store->numbered_line(hit.line, v)) << r.name;
        // The hit must lie wholly inside its line's text before the matched bytes are read from
        // it.
        ASSERT_LE(hit.offset + hit.length, v.length) << r.name;
        std::string found(v.text + hit.offset, hit.length), wanted = r.text;
        // Rows without match case compare case-folded text. The unsigned char cast keeps tolower
        // defined for bytes above 127.
        if (!r.match_case)
            for (std::string *t : {&found, &wanted})
                for (char &c : *t)
                    c = char(std::tolower((unsigned char)c));
        EXPECT_EQ(found, wanted) << r.name;
    }
}

TEST(scrollback_search, MatchesInsideOneLine) {
    struct row {
        const char *text, *query;
        bool match_case;
        std::vector<uint32_t> offsets;
    } rows[] = {
        {"aaaa", "aa", false, {0, 2}}, // no overlaps
        {"Fox fox FOX", "fox", false, {0, 4, 8}},
        {"Fox fox FOX", "fox", true, {4}},
        {"short", "longer than it", false, {}},
        {"", "x", false, {}},
    };
    for (const row &r : rows) {
        search_query q;
        q.text = r.query;
        q.match_case = r.match_case;
        std::vector<uint32_t> got;
        std::string text = r.text;
        // The callback runs once per match, left to right, with the match's offset and length.
        for_each_match_in(text.data(), uint32_t(text.size()), q, [&](uint32_t offset, uint32_t length) {
            EXPECT_EQ(length, q.text.size());
            got.push_back(offset);
        });
        EXPECT_EQ(got, r.offsets) << r.text << " / " << r.query;
    }
}

// Matches name their line by number, so a hit found before the oldest
// lines went still names the same text, and a hit whose line went starts
// the search again from the newest end.
TEST(scrollback_search, HitsStayTrueWhenTheOldestLinesGo) {
    vesk_line_store store;
    // At a limit of 100 the store drops whole chunks. Adding 210 more lines pushes the first kept
    // line past 87.
    store.set_line_limit(100);
    auto add = [&](int from, int to) {
        for (int i = from; i < to; i++) {
            const std::string text = "word" + std::to_string(i % 7) + " in line " + std::to_string(i) + "\n";
            store.append(text.data(), text.size(), 1);
        }
    };
    add(0, 90);
    search_query q;
    q.text = "word3";
    search_hit early = search_store(store, q, search_direction::newer, nullptr);
    ASSERT_EQ(3u, early.line);
    q.text = "in line 87";
    ASSERT_TRUE(search_store(store, q, search_direction::older, nullptr).found);
    q.text = "word3";
    add(90, 300);
    ASSERT_GT(store.first_line_number(), 87u);
    // The hit's line went: going older starts at the newest line again.
    search_hit next = search_store(store, q, search_direction::older, &early);
    ASSERT_TRUE(next.found);
    EXPECT_EQ(297u, next.line);
    EXPECT_EQ(0u, next.offset);
    q.text = "in line 87";
    EXPECT_FALSE(search_store(store, q, search_direction::older, nullptr).found);
    // Every line reads "wordN in line M", so "line" starts at offset 9. A search going newer finds
    // the oldest kept line first.
    q.text = "line " + std::to_string(store.first_line_number());
    next = search_store(store, q, search_direction::newer, nullptr);
    EXPECT_TRUE(next.found);
    EXPECT_EQ(store.first_line_number(), next.line);
    EXPECT_EQ(9u, next.offset);
}

TEST(scrollback_search, SearchBarKeys) {
    struct row {
        command_key key;
        bool shift;
        search_bar_action action;
    } rows[] = {
        {command_key::enter, false, search_bar_action::find_older},
        {command_key::enter, true, search_bar_action::find_newer},
        {command_key::pad_enter, false, search_bar_action::find_older},
        {command_key::escape, false, search_bar_action::close},
        {command_key::other, false, search_bar_action::none},
        {command_key::up, false, search_bar_action::none},
    };
    for (const row &r : rows) {
        command_key_press p;
        p.key = r.key;
        p.shift = r.shift;
        EXPECT_EQ(search_bar_key(p), r.action) << int(r.key);
    }
}

// The text control: the view freezes on the match, also when wrapping
// breaks source lines into several screen lines, and the paint marks the
// matches in view.
struct search_view : ::testing::Test, control_fixture {};

TEST_F(search_view, TheViewFreezesOnTheMatchAndPaintsTheMarks) {
    // Line 5 wraps into two screen lines of 20 columns: "aaaa bbbb cccc dddd "
    // and "needle and needle".
    for (int i = 0; i < 60; i++)
        ctrl.add_text(i == 5 ? "aaaa bbbb cccc dddd needle and needle\n"
                             : ("line " + std::to_string(i) + "\n").c_str());
    ASSERT_TRUE(ctrl.is_following());
    search_query q;
    q.text = "NEEDLE";
    const search_hit hit = ctrl.find(q, search_direction::older);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.line, 5u);
    EXPECT_EQ(hit.offset, 31u);
    EXPECT_TRUE(ctrl.is_frozen());
    const int screen_line = ctrl.store().render_line_of(hit.line, hit.offset);
    ASSERT_EQ(line(screen_line), "needle and needle");
    // The match is in view: the view's bottom line is less than a page below it.
    EXPECT_GE(ctrl.view_line(), screen_line);
    EXPECT_LT(ctrl.view_line() - screen_line, ctrl.page());

    // New text keeps the frozen view where it is.
    const int view = ctrl.view_line();
    ctrl.add_text("more text\n");
    EXPECT_EQ(ctrl.view_line(), view);

    // The arithmetic below treats a character cell as 7 pixels wide and 14 tall, so 140 pixels
    // hold 20 columns and 10 rows.
    vesk_bitmap surface(140, 140);
    ctrl.paint(surface);
    const int row = ctrl.view_line() - screen_line; // rows up from the bottom
    // Middle pixel row of the text row counted up from the bottom. For example, row 0 gives y =
    // 140 - 14 + 7 = 133, inside pixels 126 to 139.
    const int y = 140 - 14 * (row + 1) + 7;
    auto count_on_row = [&](int from_column, int to_column, const vesk_rgb &colour) {
        int n = 0;
        // Columns become pixel ranges at 7 pixels each, from the first column's left edge to the
        // last one's right edge.
        for (int x = from_column * 7; x < to_column * 7; x++)
            n += surface.rgb_at(x, y) == colour;
        return n;
    };
    // The current match (columns 11..16) on the bright mark, the other
    // "needle" (0..5) on the plain mark, "and" between them on neither.
    EXPECT_GT(count_on_row(11, 17, vesk_textctrl_core::current_match_background), 0);
    EXPECT_GT(count_on_row(0, 6, vesk_textctrl_core::match_background), 0);
    EXPECT_EQ(count_on_row(0, 6, vesk_textctrl_core::current_match_background), 0);
    EXPECT_EQ(count_on_row(7, 10, vesk_textctrl_core::match_background), 0);
    EXPECT_EQ(count_on_row(7, 10, vesk_textctrl_core::current_match_background), 0);

    // The next match (older) is the first "needle"; then it wraps.
    const search_hit second = ctrl.find(q, search_direction::older);
    // Going older from offset 31 reaches the left "needle" at 20 in the same line, with no wrap.
    // The next step has no older match and wraps.
    EXPECT_EQ(second.offset, 20u);
    EXPECT_FALSE(second.wrapped);
    EXPECT_TRUE(ctrl.find(q, search_direction::older).wrapped);

    // Ending the search removes every mark.
    ctrl.end_search();
    ctrl.paint(surface);
    // Every pixel of the surface is checked, so no plain match mark survives the end of the
    // search.
    for (int x = 0; x < 140; x++)
        for (int yy = 0; yy < 140; yy++)
            ASSERT_NE(surface.rgb_at(x, yy), vesk_textctrl_core::match_background);
    // Following the bottom again ends the frozen view left by the search.
    ctrl.follow_bottom();
    EXPECT_TRUE(ctrl.is_following());
}

} // namespace
