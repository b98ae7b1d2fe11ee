// The display's line listeners hear each finished line exactly once, in
// order, with its colours, across clears; an unfinished line waits.
#include "text/line_listener.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct heard_lines : line_listener {
    std::vector<std::string> lines;
    std::vector<uint32_t> first_colours;
    int clears = 0;
    void lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end) override {
        for (uint64_t n = first; n < end; n++) {
            vesk_line_store::line_view line;
            if (!store.numbered_line(n, line)) {
                lines.push_back("<gone>");
                continue;
            }
            lines.emplace_back(line.text, line.length);
            first_colours.push_back(line.run_count ? line.runs[0].rgb : 0);
        }
    }
    void display_cleared() override { clears++; }
};

TEST(LineListener, EachFinishedLineIsHeardOnceAndAnUnfinishedLineWaits) {
    vesk_line_store store;
    line_listener_set set;
    heard_lines a, b;
    set.add(&a);
    set.add(&b);
    store.append("red line\nhalf", 13, 0xff0000);
    set.announce(store);
    EXPECT_EQ(a.lines, std::vector<std::string>({"red line"}));
    EXPECT_EQ(a.first_colours, std::vector<uint32_t>({0xff0000}));
    set.announce(store);
    EXPECT_EQ(a.lines.size(), 1u);
    store.append(" done\n", 6, 0x00ff00);
    store.append("\n", 1, 0x00ff00);
    set.remove(&b);
    set.announce(store);
    EXPECT_EQ(a.lines, std::vector<std::string>({"red line", "half done", ""}));
    EXPECT_EQ(b.lines, std::vector<std::string>({"red line"}));
}

TEST(LineListener, NumbersSurviveAClearAndLinesBeforeItAreNotLost) {
    vesk_line_store store;
    line_listener_set set;
    heard_lines a;
    set.add(&a);
    store.append("one\ntwo\nthr", 11, 1);
    const uint64_t before = store.end_line_number();
    set.announce(store);
    set.cleared();
    store.clear();
    EXPECT_EQ(a.clears, 1);
    EXPECT_EQ(store.first_line_number(), before);
    vesk_line_store::line_view gone;
    EXPECT_FALSE(store.numbered_line(0, gone));
    EXPECT_FALSE(store.numbered_line(store.end_line_number(), gone));
    store.append("four\n", 5, 2);
    set.announce(store);
    EXPECT_EQ(a.lines, std::vector<std::string>({"one", "two", "four"}));
}

// A burst of more lines than the scrollback keeps, between two
// announcements, still reaches every listener whole and in order; lines
// heard already go with the next text.
TEST(LineListener, TheScrollbackLimitNeverDropsALineNotYetHeard) {
    vesk_line_store store;
    store.set_line_limit(16); // two lines a chunk
    line_listener_set set;
    set.hold(store); // as the display does when it is made
    heard_lines a;
    set.add(&a);
    std::vector<std::string> sent;
    for (int burst = 0; burst < 5; burst++) {
        for (int i = 0; i < 50; i++) {
            sent.push_back("line " + std::to_string(sent.size()));
            const std::string text = sent.back() + "\n";
            store.append(text.data(), text.size(), 7);
        }
        set.announce(store);
        EXPECT_EQ(a.lines, sent);
    }
    store.append("x\n", 2, 7);
    EXPECT_LT(store.source_count(), 18u);
    EXPECT_EQ(store.end_line_number(), sent.size() + 2);
}

} // namespace
