// The accessible text a screen reader reads: spans of characters, words and
// lines; the main display's recent lines, opened on first request, bounded,
// with each change reported while the text already shows it.
#include "text/accessible_text.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct span_case {
    int offset;
    text_unit unit;
    int start, end;
};

TEST(AccessibleText, UnitsAtAnOffsetFollowTheReadersBoundaries) {
    //                     0123456789012345678901234
    const std::string text = "go  north\nan orc.\n";
    // clang-format off
    const span_case cases[] = {
        {0, text_unit::character, 0, 1},
        {17, text_unit::character, 17, 18},
        {18, text_unit::character, 18, 18},
        {-3, text_unit::character, 0, 1},
        {1, text_unit::word_start, 0, 4},   // "go" with its spaces
        {3, text_unit::word_start, 0, 4},   // a space belongs to the word before
        {4, text_unit::word_start, 4, 10},  // "north" and the line end
        {11, text_unit::word_start, 10, 13},
        {16, text_unit::word_start, 13, 18}, // the last word runs to the end
        {1, text_unit::word_end, 0, 2},
        {3, text_unit::word_end, 2, 9},     // from "go"'s end to "north"'s end
        {9, text_unit::word_end, 9, 12},
        {0, text_unit::line_start, 0, 10},
        {9, text_unit::line_start, 0, 10},  // the line end is part of its line
        {10, text_unit::line_start, 10, 18},
        {17, text_unit::line_start, 10, 18},
        {18, text_unit::line_start, 18, 18}, // the caret's empty line
        {5, text_unit::line_end, 0, 9},
        {9, text_unit::line_end, 9, 17},
        {12, text_unit::line_end, 9, 17},
        {100, text_unit::line_start, 18, 18},
    };
    // clang-format on
    for (const span_case &c : cases) {
        const text_span got = text_unit_at(text, c.offset, c.unit);
        EXPECT_EQ(got.start, c.start) << "offset " << c.offset << " unit " << int(c.unit);
        EXPECT_EQ(got.end, c.end) << "offset " << c.offset << " unit " << int(c.unit);
    }
}

TEST(AccessibleText, UnitsBeforeAndAfterAreTheNeighbours) {
    const std::string text = "one\ntwo\nthree\n";
    text_span s = text_unit_before(text, 5, text_unit::line_start);
    EXPECT_EQ(text.substr(size_t(s.start), size_t(s.end - s.start)), "one\n");
    s = text_unit_after(text, 5, text_unit::line_start);
    EXPECT_EQ(text.substr(size_t(s.start), size_t(s.end - s.start)), "three\n");
    s = text_unit_before(text, 2, text_unit::line_start);
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.end, 0);
    s = text_unit_after(text, 10, text_unit::line_start);
    EXPECT_EQ(s.start, int(text.size()));
    EXPECT_EQ(s.end, int(text.size()));
    s = text_unit_after(text, 0, text_unit::word_start);
    EXPECT_EQ(text.substr(size_t(s.start), size_t(s.end - s.start)), "two\n");
}

// Records each change with the text the reader would fetch at that moment.
struct recording_sink : accessible_text_sink {
    accessible_text_source *source = nullptr;
    std::vector<std::string> events;
    bool gone = false;
    void text_inserted(int offset, int length) override {
        const std::string_view text = source->accessible_text();
        ASSERT_LE(size_t(offset + length), text.size());
        events.push_back("+" + std::to_string(offset) + " " +
                         std::string(text.substr(size_t(offset), size_t(length))));
    }
    void text_removed(int offset, int length) override {
        events.push_back("-" + std::to_string(offset) + " " + std::to_string(length) + " left " +
                         std::to_string(source->accessible_text().size()));
    }
    void source_gone() override { gone = true; }
};

// A display's store and its listeners, with the window added the way the
// main display adds it when a reader first asks.
struct display_fixture {
    vesk_line_store store;
    line_listener_set listeners;
    // Before the window: the window tells its sink when it goes.
    recording_sink sink;
    accessible_line_window window;
    int opens = 0;

    explicit display_fixture(int max_lines = accessible_line_window::default_max_lines,
                             size_t announce_bytes = accessible_line_window::default_announce_bytes)
        : window(max_lines, announce_bytes) {
        sink.source = &window;
        window.on_open = [this] {
            opens++;
            window.fill(store);
            listeners.add(&window);
        };
    }
    void arrive(const std::string &text) {
        store.append(text.data(), text.size(), 0xc0c0c0);
        listeners.announce(store);
    }
    std::string text() { return std::string(window.accessible_text()); }
};

TEST(AccessibleLineWindow, OpensOnceWithTheFinishedLinesThenReportsEachNewOne) {
    display_fixture d;
    d.arrive("Welcome.\nName: ");
    EXPECT_FALSE(d.window.is_open());
    EXPECT_EQ(d.text(), "");
    d.window.attach(&d.sink);
    d.window.attach(&d.sink);
    EXPECT_EQ(d.opens, 1);
    EXPECT_EQ(d.text(), "Welcome.\n"); // the prompt still grows
    EXPECT_TRUE(d.sink.events.empty());
    d.arrive("Ann\nYou are in a hall.\nExits: north\n");
    EXPECT_EQ(d.text(), "Welcome.\nName: Ann\nYou are in a hall.\nExits: north\n");
    EXPECT_EQ(d.sink.events, std::vector<std::string>({"+9 Name: Ann\nYou are in a hall.\nExits: north\n"}));
}

// A window read whole each time (a channel tab) has its newest message,
// still waiting for its line end, as its last line.
TEST(AccessibleLineWindow, AWholeReadTakesTheGrowingLineWhenItHasText) {
    const struct {
        const char *arrived;
        int max_lines;
        const char *read;
    } cases[] = {
        {"", 5, ""},
        {"\nHello there", 5, "\nHello there\n"},
        {"one\ntwo\n", 5, "one\ntwo\n"},
        {"one\ntwo\nthree", 1, "two\nthree\n"},
        {"a\001b", 5, "a.b\n"},
    };
    for (const auto &c : cases) {
        vesk_line_store store;
        store.append(c.arrived, std::strlen(c.arrived), 0xc0c0c0);
        accessible_line_window window(c.max_lines);
        window.fill_with_growing_line(store);
        EXPECT_EQ(std::string(window.accessible_text()), c.read) << c.arrived;
    }
}

TEST(AccessibleLineWindow, LinesTheOpeningFillTookAreNotTakenAgain) {
    display_fixture d;
    d.arrive("one\n");
    // The store has lines the listener set has not announced yet.
    d.store.append("two\nthree\n", 10, 0);
    d.window.attach(&d.sink);
    d.listeners.announce(d.store);
    d.arrive("four\n");
    EXPECT_EQ(d.text(), "one\ntwo\nthree\nfour\n");
    EXPECT_EQ(d.sink.events, std::vector<std::string>({"+14 four\n"}));
}

TEST(AccessibleLineWindow, KeepsTheLastLinesRemovingTheOldestFirst) {
    display_fixture d(3);
    d.window.attach(&d.sink);
    d.arrive("a1\nb22\nc333\n");
    d.arrive("d4\n");
    EXPECT_EQ(d.text(), "b22\nc333\nd4\n");
    // A flood bigger than the window replaces all of it; lines that would
    // drop at once are never read.
    d.arrive("e\nf\ng\nh\ni\n");
    EXPECT_EQ(d.text(), "g\nh\ni\n");
    EXPECT_EQ(d.sink.events, std::vector<std::string>(
                                 {"+0 a1\nb22\nc333\n", "-0 3 left 9", "+9 d4\n", "-0 12 left 0", "+0 g\nh\ni\n"}));
    EXPECT_EQ(d.window.line_count(), 3);
}

// A tick's lines are all in the text; its insert event covers the last of
// them up to the announcement's size (10 bytes here).
TEST(AccessibleLineWindow, AFloodIsAnnouncedByItsLastLinesOnly) {
    struct announce_case {
        const char *before, *arriving, *event;
    };
    // clang-format off
    const announce_case cases[] = {
        {"",        "ab\ncd\n",             "+0 ab\ncd\n"},             // fits: all of it
        {"",        "aaaa\nbbbb\ncccc\n",    "+5 bbbb\ncccc\n"},         // the last lines that fit
        {"x\n",     "aaaa\nbbbb\ncccc\n",    "+7 bbbb\ncccc\n"},         // after the old text
        {"",        "0123456789abcdef\n",   "+7 789abcdef\n"},          // one long line: its tail
        {"",        "aaaa\n0123456789ab\n", "+8 3456789ab\n"},          // a long last line
        {"",        "0123456789\n",         "+1 123456789\n"},          // one byte too long
        {"",        "012345678\n",          "+0 012345678\n"},          // exactly the size
    };
    // clang-format on
    for (const announce_case &c : cases) {
        display_fixture d(500, 10);
        d.window.attach(&d.sink);
        d.arrive(c.before);
        d.sink.events.clear();
        d.arrive(c.arriving);
        EXPECT_EQ(d.text(), std::string(c.before) + c.arriving) << c.arriving;
        EXPECT_EQ(d.sink.events, std::vector<std::string>({c.event})) << c.arriving;
    }
}

TEST(AccessibleLineWindow, ALongSessionKeepsExactlyTheLastLines) {
    display_fixture d(5);
    d.window.attach(&d.sink);
    for (int i = 0; i < 2000; i++) {
        d.arrive("line " + std::to_string(i) + "\n");
        if (i % 7 == 0 || i == 1999) {
            std::string expected;
            for (int j = std::max(0, i - 4); j <= i; j++)
                expected += "line " + std::to_string(j) + "\n";
            ASSERT_EQ(d.text(), expected) << "after line " << i;
        }
    }
}

TEST(AccessibleLineWindow, AClearEmptiesItAndNewLinesStartAtTheTop) {
    display_fixture d;
    d.window.attach(&d.sink);
    d.arrive("old\n");
    d.listeners.announce(d.store);
    d.store.clear();
    d.listeners.cleared();
    EXPECT_EQ(d.text(), "");
    d.arrive("new\n");
    EXPECT_EQ(d.sink.events, std::vector<std::string>({"+0 old\n", "-0 4 left 0", "+0 new\n"}));
}

TEST(AccessibleLineWindow, BytesOutsidePrintableAsciiReadAsDots) {
    display_fixture d;
    d.window.attach(&d.sink);
    d.arrive("caf\xe9\x01 ok\ttab\n");
    EXPECT_EQ(d.text(), "caf.. ok\ttab\n");
}

TEST(AccessibleLineWindow, TheCommandSeparatorIsNotRead) {
    display_fixture d;
    d.window.skip_line_prefix("----");
    d.window.attach(&d.sink);
    d.arrive("look\n----\n----You see a room.\nA -- B\n");
    EXPECT_EQ(d.text(), "look\nYou see a room.\nA -- B\n");
    EXPECT_EQ(d.window.line_count(), 3);
}

TEST(AccessibleTextSource, TheObjectHearsWhenItsSourceGoes) {
    recording_sink sink;
    {
        accessible_value_text values([](std::string &out) { out = "Health: 5 of 9\n"; });
        sink.source = &values;
        values.attach(&sink);
        EXPECT_EQ(values.accessible_text(), "Health: 5 of 9\n");
    }
    EXPECT_TRUE(sink.gone);
}

} // namespace
