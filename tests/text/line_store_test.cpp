// Wrapping, hard line ends and colour pieces of the line store, as tables,
// and the rule that incremental wrapping equals a full rebuild.
#include "text/vesk_line_store.h"

#include <algorithm>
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

} // namespace
