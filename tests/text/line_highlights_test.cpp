// Highlights laid over stored lines: the runs the saved logs write, the
// painted pixels (over a wrap too), and the HTML page's spans.
#include "ansi_test_util.h"
#include "text/line_highlights.h"
#include "text/received_style.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_ansi_palette.h"
#include "text/vesk_log_save.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every occurrence of each word, in its colour; the first word wins where
// two overlap. Counts the lines it was asked about.
class word_highlighter : public line_highlighter {
  public:
    explicit word_highlighter(std::vector<std::pair<std::string, int>> w) : words(std::move(w)) {}
    void find(const char *text, size_t length, std::vector<highlight_span> &spans) override {
        asked++;
        spans.clear();
        const std::string line(text, length);
        for (const auto &w : words)
            for (size_t at = line.find(w.first); at != std::string::npos; at = line.find(w.first, at + 1))
                spans.push_back(highlight_span{uint32_t(at), uint32_t(at + w.first.size()), w.second});
        std::stable_sort(spans.begin(), spans.end(),
                         [](const highlight_span &a, const highlight_span &b) { return a.start < b.start; });
        size_t kept = 0;
        for (const highlight_span &s : spans)
            if (!kept || s.start >= spans[kept - 1].end)
                spans[kept++] = s;
        spans.resize(kept);
    }
    std::vector<std::pair<std::string, int>> words;
    int asked = 0;
};

// The received text as the saved logs walk it, one "[text|flags,code]" per
// piece of one style byte (the serial included, so pieces kept apart show).
std::string pieces(display_fixture &f, line_highlighter *h) {
    f.display.flush_pending();
    std::string out;
    uint8_t style = 0;
    for_each_received_piece(
        f.ctrl.store(), f.display.held_text(),
        [&](const received_piece &p) {
            if (!out.empty() && p.style == style && out.back() == ']') {
                out.insert(out.rfind('|'), std::string(p.text, p.length));
                return;
            }
            style = p.style;
            out += "[" + std::string(p.text, p.length) + "|" + std::to_string(received_style_flags(p.style)) + "," +
                   std::to_string(received_style_code(p.style)) + "]";
        },
        h);
    return out;
}

TEST(LineHighlights, TheLogsWriteEachHighlightAsARunOfItsOwn) {
    struct row {
        const char *received;
        const char *without; // the pieces with no highlighter
        const char *with;    // and with gold yellow, "red dragon" cyan, "side" green, "by" purple
    };
    const row rows[] = {
        {"You find gold.\n", "[You find gold.\n|0,55]", "[You find |0,55][gold|4,51][.\n|0,55]"},
        {"gold at the start\n", "[gold at the start\n|0,55]", "[gold|4,51][ at the start\n|0,55]"},
        {"ends with gold", "[ends with gold|0,55]", "[ends with |0,55][gold|4,51]"},
        // A colour code inside the highlight still takes effect after it.
        {"A re\x1b[31md dragon!\n", "[A re|0,55][d dragon!\n|0,49]", "[A |0,55][red dragon|4,54][!\n|0,49]"},
        {"\x1b[32mgo\x1b[33mld\n", "[go|0,50][ld\n|0,51]", "[gold|4,51][\n|0,51]"},
        {"side by side\n", "[side by side\n|0,55]", "[side|4,50][ |0,55][by|4,53][ |0,55][side|4,50][\n|0,55]"},
        // A tab stays a tab in the log, the highlight after it in place.
        {"a\tgold\n", "[a\tgold\n|0,55]", "[a\t|0,55][gold|4,51][\n|0,55]"},
    };
    word_highlighter h(
        {{"gold", ansi_m_yellow}, {"red dragon", ansi_m_cyan}, {"side", ansi_m_green}, {"by", ansi_m_purple}});
    for (const row &r : rows) {
        display_fixture f;
        f.display.xdisplay_ansi_text(r.received, std::strlen(r.received));
        EXPECT_EQ(pieces(f, nullptr), r.without) << r.received;
        EXPECT_EQ(pieces(f, &h), r.with) << r.received;
    }
}

// A highlight in the colour its text already has is still a span of its
// own in the saved page, as the word would be had it arrived apart.
TEST(LineHighlights, TheSavedPageKeepsAHighlightApartFromTextOfItsColour) {
    display_fixture f;
    const char text[] = "\x1b[1m\x1b[33mgold coins\x1b[0m\n";
    f.display.xdisplay_ansi_text(text, sizeof text - 1);
    f.display.flush_pending();
    word_highlighter h({{"gold", ansi_m_yellow}});
    log_source source = f.received();
    source.highlights = &h;
    char *page = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&page, &size);
    ASSERT_EQ(1, write_html_log(source, out, 0));
    std::fclose(out);
    const std::string html(page, size);
    std::free(page);
    EXPECT_NE(html.find("<span class=\"byellow\">gold</span><span class=\"byellow\"> coins</span>"),
              std::string::npos)
        << html;
}

struct highlight_paint : ::testing::Test, control_fixture {
    vesk_bitmap surface{140, 140};
    // Glyph pixels at full strength in `colour` (blending may round a
    // channel by one) in columns [from, to) of the row `up` rows above the
    // bottom one.
    int count(int up, int from, int to, const vesk_rgb &colour) const {
        const int top = 140 - 14 * (up + 1);
        auto near = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
        int n = 0;
        for (int x = from * 7; x < to * 7; x++)
            for (int y = top; y < top + 14; y++) {
                const vesk_rgb p = surface.rgb_at(x, y);
                n += near(p.r, colour.r) && near(p.g, colour.g) && near(p.b, colour.b);
            }
        return n;
    }
};

TEST_F(highlight_paint, AHighlightIsPaintedInItsColourOverAWrapAndGoesWithItsRule) {
    // 20 columns: "aaaa bbbb cccc dddd " then "gold here" (bottom row).
    ctrl.add_text("one gold line\n");
    ctrl.add_text("aaaa bbbb cccc dddd gold here");
    const vesk_rgb yellow = vesk_rgb::from_packed(highlight_rgb(0, ansi_m_yellow));
    const vesk_rgb cyan = vesk_rgb::from_packed(highlight_rgb(0, ansi_m_cyan));
    word_highlighter h({{"gold", ansi_m_yellow}, {"dddd gold", ansi_m_cyan}});
    ctrl.paint(surface);
    EXPECT_EQ(count(0, 0, 20, yellow) + count(2, 0, 20, yellow), 0) << "no highlighter, no highlight";

    ctrl.set_highlighter(&h);
    ctrl.paint(surface);
    EXPECT_GT(count(2, 4, 8, yellow), 0) << "the first line's word";
    EXPECT_EQ(count(2, 0, 4, yellow) + count(2, 8, 20, yellow), 0) << "only the word";
    // "dddd gold" starts first, so it wins over "gold": cyan on both rows.
    EXPECT_GT(count(1, 15, 19, cyan), 0) << "the highlight before the wrap";
    EXPECT_GT(count(0, 0, 4, cyan), 0) << "and after it";
    EXPECT_EQ(count(0, 0, 4, yellow) + count(0, 4, 20, cyan), 0);
    EXPECT_LE(h.asked, 3) << "the rows of one line share one look";

    h.words = {{"here", ansi_m_yellow}};
    ctrl.highlights_changed();
    ctrl.paint(surface);
    EXPECT_EQ(count(1, 0, 20, cyan) + count(0, 0, 4, cyan), 0) << "a changed rule leaves the old colour";
    EXPECT_GT(count(0, 5, 9, yellow), 0) << "and shows the new one on text already there";
}

} // namespace
