// Wrapping, hard line ends and colour pieces of the line store, as tables,
// and the rule that incremental wrapping equals a full rebuild.
#include "text/vesk_line_store.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Width 1 for printable bytes, 0 for control bytes.
vesk_line_store unit_store(int width) {
    vesk_line_store s;
    int32_t w[256];
    for (int c = 0; c < 256; c++)
        w[c] = (c & 127) >= 32 && (c & 127) < 127 ? 1 : 0;
    s.set_widths(w);
    s.set_wrap(width > 0, width);
    return s;
}

// Screen lines, each with "|" appended when a hard end follows it.
std::vector<std::string> screen(const vesk_line_store &s) {
    std::vector<std::string> out;
    for (int i = 0; i <= s.last_line(); i++)
        out.push_back(std::string(s.line_text(i), s.line_length(i)) + (s.hard_end(i) ? "|" : ""));
    return out;
}

struct wrap_case {
    const char *text;
    int width;
    std::vector<std::string> expected;
};

TEST(line_store, WrapsAsTheTableSays) {
    const wrap_case cases[] = {
        {"hello world", 20, {"hello world"}},
        {"hello world", 8, {"hello ", "world"}},       // the breaking blank stays above
        {"abcdefghij", 4, {"abc", "def", "ghi", "j"}}, // no blank: before the overflowing char
        {"abc def", 1, {"abc def"}},                   // narrower than a character
        {"ab\ncd\n", 10, {"ab|", "cd|", ""}},
        {"abc ", 4, {"abc "}}, // only a trailing blank overflows
        {"abc d", 4, {"abc ", "d"}},
        {"a verylongword here", 6, {"a ", "veryl", "ongwo", "rd ", "here"}},
        {"no wrap at all here", 0, {"no wrap at all here"}},
        {"\n\n", 5, {"|", "|", ""}},
    };
    for (const auto &c : cases) {
        vesk_line_store s = unit_store(c.width);
        s.append(c.text, strlen(c.text), 0xffffff);
        EXPECT_EQ(c.expected, screen(s)) << '"' << c.text << "\" at " << c.width;
    }
}

TEST(line_store, IncrementalWrappingEqualsRebuildAtEveryWidth) {
    std::mt19937 rng(7);
    std::string text;
    for (int i = 0; i < 3000; i++) {
        int r = rng() % 12;
        text += r == 0 ? '\n' : r < 3 ? ' ' : char('a' + rng() % 26);
    }
    for (int width : {1, 2, 5, 13, 40, 200}) {
        vesk_line_store whole = unit_store(width);
        whole.append(text.data(), text.size(), 1);
        vesk_line_store pieces = unit_store(width);
        for (size_t at = 0; at < text.size();) {
            size_t n = std::min<size_t>(1 + rng() % 9, text.size() - at);
            pieces.append(text.data() + at, n, uint32_t(at % 3));
            at += n;
        }
        EXPECT_EQ(screen(whole), screen(pieces)) << width;
        vesk_line_store other = unit_store(77);
        other.append(text.data(), text.size(), 1);
        other.set_wrap(true, width);
        other.rebuild();
        EXPECT_EQ(screen(whole), screen(other)) << width;
    }
}

TEST(line_store, PiecesCarryTheirColoursAcrossWraps) {
    vesk_line_store s = unit_store(6);
    s.append("red ", 4, 0xff0000);
    s.append("green", 5, 0x00ff00);
    s.append("\nx", 2, 0x0000ff);
    struct got {
        std::string text;
        uint32_t offset, rgb;
    };
    std::vector<std::vector<got>> lines;
    for (int i = 0; i <= s.last_line(); i++) {
        lines.emplace_back();
        s.for_each_piece(i, [&](const vesk_line_store::piece &p) {
            lines.back().push_back({std::string(p.text, p.length), p.offset, p.rgb});
        });
    }
    ASSERT_EQ(3u, lines.size()); // "red " / "green" / "x"
    ASSERT_EQ(1u, lines[0].size());
    EXPECT_EQ("red ", lines[0][0].text);
    EXPECT_EQ(0xff0000u, lines[0][0].rgb);
    ASSERT_EQ(1u, lines[1].size());
    EXPECT_EQ("green", lines[1][0].text);
    EXPECT_EQ(0x00ff00u, lines[1][0].rgb);
    EXPECT_EQ(0u, lines[1][0].offset);
    EXPECT_EQ(0x0000ffu, lines[2][0].rgb);
    EXPECT_TRUE(s.hard_end(1));
    EXPECT_FALSE(s.hard_end(0));
}

TEST(line_store, ClearLeavesOneEmptyLine) {
    vesk_line_store s = unit_store(10);
    s.append("a\nb\nc", 5, 1);
    s.clear();
    EXPECT_EQ(0, s.last_line());
    EXPECT_EQ(0u, s.line_length(0));
}

// Tens of megabytes in packet-sized appends, so the stores grow many times
// over: every source line must read back byte for byte, in its colours.
TEST(line_store, ManyMegabytesReadBackExactly) {
    vesk_line_store s = unit_store(0);
    std::mt19937 rng(7);
    std::string all;
    std::vector<uint32_t> colours;
    while (all.size() < (24u << 20)) {
        const size_t n = 1 + rng() % 300;
        for (size_t i = 0; i < n; i++)
            all += char(32 + rng() % 95);
        all += '\n';
    }
    for (size_t at = 0; at < all.size(); at += 4000) {
        const size_t n = std::min<size_t>(4000, all.size() - at);
        colours.push_back(uint32_t(at / 4000 % 3 + 1));
        s.append(all.data() + at, n, colours.back());
    }
    size_t at = 0;
    for (int i = 0; i < s.last_line(); i++) {
        std::string line;
        s.for_each_piece(i, [&](const vesk_line_store::piece &p) {
            ASSERT_EQ(colours[(at + line.size()) / 4000], p.rgb);
            line.append(p.text, p.length);
        });
        ASSERT_EQ(std::string(s.line_text(i), s.line_length(i)), line);
        ASSERT_EQ(all.substr(at, line.size() + 1), line + "\n") << "line " << i;
        at += line.size() + 1;
    }
    EXPECT_EQ(all.size(), at);
    EXPECT_EQ(0u, s.line_length(s.last_line()));
}

std::string numbered_text(const vesk_line_store &s, uint64_t number) {
    vesk_line_store::line_view v;
    if (!s.numbered_line(number, v))
        return "<gone>";
    return std::string(v.text, v.length);
}

void append_numbered(vesk_line_store &s, int from, int to) {
    for (int i = from; i < to; i++) {
        const std::string head = "line " + std::to_string(i), tail = " of the scrollback\n";
        s.append(head.data(), head.size(), uint32_t(i));
        s.append(tail.data(), tail.size(), 0xffffff);
    }
}

// At the limit the oldest lines go in chunks: numbers stay, every kept
// line reads back with its colours, screen lines match a full rebuild.
TEST(line_store, TheLimitDropsTheOldestLinesInChunks) {
    struct limit_case {
        size_t limit;
        int width; // 12: every line takes three screen lines
        int lines;
    };
    const limit_case cases[] = {{100, 0, 1000}, {100, 12, 1000}, {8, 12, 57}, {1, 0, 10}, {1000, 0, 999}};
    for (const auto &c : cases) {
        vesk_line_store s = unit_store(c.width);
        s.set_line_limit(c.limit);
        append_numbered(s, 0, c.lines);
        const size_t chunk = std::max<size_t>(c.limit / 8, 1);
        const uint64_t first = s.first_line_number();
        const size_t kept = s.source_count();
        EXPECT_EQ(uint64_t(c.lines) + 1, s.end_line_number()) << c.limit;
        EXPECT_GE(kept, std::min<size_t>(c.limit, size_t(c.lines) + 1)) << c.limit;
        EXPECT_LT(kept, c.limit + chunk) << c.limit;
        EXPECT_EQ(first % chunk, 0u) << c.limit; // whole chunks only
        EXPECT_EQ("<gone>", first ? numbered_text(s, first - 1) : "<gone>");
        for (uint64_t n = first; n + 1 < s.end_line_number(); n++) {
            ASSERT_EQ("line " + std::to_string(n) + " of the scrollback", numbered_text(s, n)) << c.limit;
            vesk_line_store::line_view v;
            s.numbered_line(n, v);
            ASSERT_EQ(2u, v.run_count);
            EXPECT_EQ(uint32_t(n), v.runs[0].rgb);
            EXPECT_EQ(0xffffffu, v.runs[1].rgb);
        }
        // The same text without a limit: the kept screen lines are its tail.
        vesk_line_store whole = unit_store(c.width);
        append_numbered(whole, 0, c.lines);
        int gone = 0;
        while (whole.render_source(gone) < first)
            gone++;
        EXPECT_EQ(uint64_t(gone), s.dropped_render_lines()) << c.limit;
        const std::vector<std::string> all = screen(whole);
        const std::vector<std::string> incremental = screen(s);
        EXPECT_EQ(std::vector<std::string>(all.begin() + gone, all.end()), incremental) << c.limit;
        EXPECT_EQ(first, s.render_source(0));
        for (uint64_t n = first; n < s.end_line_number(); n++)
            ASSERT_EQ(whole.render_line_of(n, 2) - gone, s.render_line_of(n, 2)) << c.limit << " " << n;
        s.rebuild();
        EXPECT_EQ(incremental, screen(s)) << c.limit;
    }
}

// Past the first drops the memory of the store stays what it was: the
// arena and the records are reused, not grown.
TEST(line_store, MemoryStaysFlatAtTheLimit) {
    vesk_line_store s = unit_store(40);
    s.set_line_limit(20000);
    append_numbered(s, 0, 40000);
    ASSERT_GT(s.first_line_number(), 0u);
    const size_t settled = s.memory_bytes();
    append_numbered(s, 40000, 400000);
    EXPECT_EQ(settled, s.memory_bytes());
    EXPECT_EQ("line 399999 of the scrollback", numbered_text(s, 399999));
}

// Lines a reader has not seen yet stay past the limit; the store drops
// them once the reader has moved on.
TEST(line_store, HeldLinesStayPastTheLimit) {
    vesk_line_store s = unit_store(0);
    s.set_line_limit(100);
    s.hold_lines_from(30);
    append_numbered(s, 0, 1000);
    EXPECT_EQ(24u, s.first_line_number()); // the two whole chunks before 30
    EXPECT_EQ("line 30 of the scrollback", numbered_text(s, 30));
    s.hold_lines_from(950);
    append_numbered(s, 1000, 1001);
    EXPECT_EQ("<gone>", numbered_text(s, 30));
    EXPECT_LT(s.source_count(), 112u);
    EXPECT_EQ("line 1000 of the scrollback", numbered_text(s, 1000));
}

} // namespace

// What the saved log reads back: a tab's place among the spaces it became,
// runs apart by style even in one colour, and the style of each line end.
// Tabs leave with the lines the limit drops.
TEST(line_store, TabsStylesAndLineEndsAreKeptForTheLog) {
    struct tab_case {
        const char *before; // text of the line before the tab
        uint32_t spaces;
    };
    const tab_case cases[] = {{"", 8}, {"a", 7}, {"abcdefg", 1}, {"abcdefgh", 8}, {"abcdefghi", 7}};
    for (const tab_case &c : cases) {
        vesk_line_store s = unit_store(0);
        s.append(c.before, std::strlen(c.before), 0x102030, 1);
        s.append_tab(0x102030, 1);
        s.append("x\n", 2, 0x102030, 2);
        ASSERT_EQ(1u, s.tab_count()) << c.before;
        EXPECT_EQ(std::strlen(c.before), s.tab_pos(0)) << c.before;
        EXPECT_EQ(std::string(c.before) + std::string(c.spaces, ' ') + "x",
                  std::string(s.line_text(0), s.line_length(0)));
        vesk_line_store::line_view v;
        ASSERT_TRUE(s.numbered_line(0, v));
        ASSERT_EQ(2u, v.run_count) << "one colour, two styles";
        EXPECT_EQ(1u, v.runs[0].style);
        EXPECT_EQ(2u, v.runs[1].style);
        EXPECT_EQ(0x102030u, v.runs[1].rgb);
        EXPECT_EQ(2, s.end_style(0));
    }

    vesk_line_store s = unit_store(0);
    s.set_line_limit(8);
    for (int i = 0; i < 20; i++) {
        s.append("n", 1, 0);
        s.append_tab(0);
        s.append("v\n", 2, 0);
    }
    ASSERT_GT(s.dropped_lines(), 0u);
    ASSERT_EQ(s.source_count() - 1, s.tab_count()) << "one tab a kept finished line";
    for (size_t i = 0; i < s.tab_count(); i++)
        EXPECT_EQ(s.source_pos(i) + 1, s.tab_pos(i));
}

// Line ends not stored (blank lines at the top after a clear) are kept for
// the log until the store is cleared or drops lines.
TEST(line_store, SkippedLineEndsGoWithTheOldestText) {
    vesk_line_store s = unit_store(0);
    s.skipped_line_end(3);
    s.skipped_line_end(4);
    EXPECT_EQ(std::string("\x03\x04"), s.skipped_line_ends());
    s.clear();
    EXPECT_EQ("", s.skipped_line_ends());
    s.skipped_line_end(3);
    s.set_line_limit(8);
    for (int i = 0; i < 20; i++)
        s.append("line\n", 5, 0);
    EXPECT_EQ("", s.skipped_line_ends());
}
