// Saved logs of a coloured session against stored copies: tabs, colour
// changes inside lines and just before line ends, runs over several lines,
// text blocks ending mid-line, wrapped long lines, links, characters the
// display shows as '.', a prompt without its line end, and the scrollback
// limit dropping the oldest lines. Both logs must stay byte for byte what
// they were when the copies were made.
#include "ansi_test_util.h"
#include "text/vesk_ansi_palette.h"
#include "text/vesk_log_save.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One text block a line of the session, chosen by the line's number.
std::string session_block(int i) {
    const std::string n = std::to_string(i);
    switch (i % 9) {
    case 0:
        return "\x1b[1m\x1b[33mGold\x1b[0m\tcoins\t" + n + "\n";
    case 1:
        return "\x1b[31mThe orc hits you.\x1b[0m\n";
    case 2: // a run in one colour over three lines
        return "\x1b[36mline " + n + " of a tale\nthat goes on\nand ends\n";
    case 3: // a long line the display wraps at 20 columns
        return "\x1b[0mYou see a long corridor stretching far to the north, " + n + " doors & <arches>.\n";
    case 4:
        return "Visit https://example.org/page?id=" + n + "&x=<1> for news\n";
    case 5: // a block that ends inside a line, continued by the next
        return "\x1b[2m\x1b[32mHP:\x1b[0m " + n + " a\tb\t\tc";
    case 6:
        return " end of prompt \xe9\xe8 caf\xc3\xa9\n";
    case 7:
        return "~RRed~O ~Hbright~W white~O back\n";
    default:
        return "\x1b[5mblink\x1b[7m reverse\x1b[22m normal\x1b[0m\n\n";
    }
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares with the stored copy; on a difference the actual text is left
// in the build's tests folder beside it for inspection.
void expect_stored(const std::string &actual, const char *name) {
    const std::string path = std::string(PALVENT_SOURCE_DIR) + "/tests/text/golden/" + name;
    if (read_file(path) != actual) {
        std::ofstream(std::string(PALVENT_BINARY_DIR) + "/tests/" + name, std::ios::binary) << actual;
        ADD_FAILURE() << name << " differs from " << path << "; actual written to build/tests/" << name;
    }
}

template <class W> std::string written(W write) {
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    EXPECT_EQ(1, write(out));
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

struct saved_log_golden : ::testing::Test {
    display_fixture f;
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        f.ctrl.store().set_line_limit(80); // ten lines a chunk
        f.display.set_ansi_colour(ansi_m_bright, ansi_m_yellow);
        f.display.print_text("\n\nWelcome to the test session.\n");
        f.display.reset_colour();
        for (int i = 0; i < 160; i++) {
            const std::string block = session_block(i);
            if (i % 9 == 7)
                f.display.display_tilde_text(block.data(), block.size());
            else
                f.display.xdisplay_ansi_text(block.data(), block.size());
            f.display.flush_pending(); // the end of a text block
        }
        f.display.xdisplay_ansi_text("\x1b[33mHP: 100> ", 12);
    }
};

TEST_F(saved_log_golden, PlainLogMatchesTheStoredCopy) {
    ASSERT_GT(f.ctrl.store().dropped_lines(), 0u);
    f.display.flush_pending();
    expect_stored(written([&](FILE *out) { return write_text_log(f.received(), out); }), "saved_log.txt");
}

TEST_F(saved_log_golden, HtmlLogMatchesTheStoredCopy) {
    f.display.flush_pending();
    expect_stored(written([&](FILE *out) { return write_html_log(f.received(), out, 1700000000); }),
                  "saved_log.html");
}

// A clear with blank lines after it, a palette change, and text held back
// by a suspension: the logs saved while suspended and after the replay.
struct saved_log_suspended : ::testing::Test {
    display_fixture f;
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        for (int i = 0; i < 12; i++) {
            const std::string block = session_block(i);
            f.display.xdisplay_ansi_text(block.data(), block.size());
        }
        f.display.clear();
        f.display.set_ansi_colour(ansi_m_bright, ansi_m_white);
        f.display.print_text("\n\nScreen cleared.\n");
        f.display.reset_colour();
        for (int i = 12; i < 30; i++) {
            const std::string block = session_block(i);
            f.display.xdisplay_ansi_text(block.data(), block.size());
            f.display.flush_pending();
        }
        ansi_palette_select(2);
        f.display.xdisplay_ansi_text("\x1b[32mgreen in another palette\x1b[33m\tand yellow\n", 46);
        ansi_palette_select(0);
        f.display.xdisplay_ansi_text("\x1b[32mgreen again\n\x1b[0m", 21);
        f.display.suspend_updates();
        for (int i = 30; i < 45; i++) {
            const std::string block = session_block(i);
            f.display.xdisplay_ansi_text(block.data(), block.size());
            f.display.flush_pending();
        }
    }
};

TEST_F(saved_log_suspended, LogsWhileSuspendedMatchTheStoredCopies) {
    f.display.flush_pending();
    expect_stored(written([&](FILE *out) { return write_text_log(f.received(), out); }), "held_log.txt");
    expect_stored(written([&](FILE *out) { return write_html_log(f.received(), out, 1700000000); }), "held_log.html");
}

TEST_F(saved_log_suspended, LogsAfterTheReplayMatchTheStoredCopies) {
    f.display.resume_updates();
    f.display.xdisplay_ansi_text("\x1b[36mafter\tthe replay\n", 22);
    f.display.flush_pending();
    expect_stored(written([&](FILE *out) { return write_text_log(f.received(), out); }), "resumed_log.txt");
    expect_stored(written([&](FILE *out) { return write_html_log(f.received(), out, 1700000000); }),
                  "resumed_log.html");
}

} // namespace
