// The ANSI and tilde interpreters as tables of input bytes to styled runs,
// real terminal output from tput, palettes, suspension and long runs.
#include "ansi_test_util.h"
#include "text/vesk_ansi_palette.h"

#include <cstdio>
#include <random>
#include <gtest/gtest.h>

namespace {

struct ansi_case {
    const char *name;
    std::string input;
    std::vector<styled_run> expected;
};

// The codes the runs record. setaf n gives 48+n, so R and G are the codes for colours 1 and 2, and
// W for colour 7, which plain text also gets.
const int W = 55, R = 49, G = 50;

TEST(ansi_interpreter, GameTextTable) {
    // Only one SGR parameter is read: in "1;31m" the ";" ends the code unapplied and "31mX" shows
    // as text. SGR 1, 7, 5 and 2 give flags 4, 16, 2 and 8. The 12 control bytes show DEL, CR and
    // 0x01 dropped, 0x80 as '.', and tab and 0x1c kept.
    const ansi_case cases[] = {
        {"newline keeps colour", "\x1b[31mA\nB", {{"A\nB", 0, R}}},
        {"one parameter only", "\x1b[1;31mX", {{"31mX", 0, W}}},
        {"black and backgrounds ignored", "\x1b[30mA\x1b[41mB", {{"AB", 0, W}}},
        {"22 keeps colour, 0 default", "\x1b[1m\x1b[32mA\x1b[22mB\x1b[0mC", {{"A", 4, G}, {"B", 0, G}, {"C", 0, 0}}},
        {"attributes replace", "\x1b[1m\x1b[7mA", {{"A", 16, W}}},
        {"blink and dim", "\x1b[5mA\x1b[2mB", {{"A", 2, W}, {"B", 8, W}}},
        {"control bytes",
         std::string("a\x7f"
                     "b\rc\x01"
                     "d\x80"
                     "e\tf\x1c",
                     12),
         {{"abcd.e\tf\x1c", 0, W}}},
        {"unhandled escape", "\x1bZq", {{"q", 0, W}}},
        {"huge value", "\x1b[99999999999999999999mA", {{"A", 0, W}}},
        {"escape at the very end", "A\x1b", {{"A", 0, W}}},
        {"other final byte ends the code", "\x1b[2JA", {{"A", 0, W}}},
    };
    for (const auto &c : cases) {
        display_fixture f;
        f.display.xdisplay_ansi_text(c.input.data(), c.input.size());
        EXPECT_EQ(c.expected, runs_of(f)) << c.name;
        EXPECT_TRUE(f.display.text_arrived);
    }
}

// "~~" shows one tilde, and unknown codes such as "~x" and "~r" show as typed. "~H" gives flag 4,
// "~F" flag 8, and "~O" the plain code 0. Bytes above 0x7f show as '.'.
TEST(ansi_interpreter, TildeTextTable) {
    const ansi_case cases[] = {
        {"codes and literal tildes", "~RA~~B~xC~rD", {{"A~B~xC~rD", 0, R}}},
        {"bright, dim and off", "~HA~FB~OC", {{"A", 4, W}, {"B", 8, W}, {"C", 0, 0}}},
        {"tilde at the end", "a~", {{"a", 0, W}}},
        {"high bytes", "\xe9t\xe9", {{".t.", 0, W}}},
    };
    for (const auto &c : cases) {
        display_fixture f;
        f.display.display_tilde_text(c.input.data(), c.input.size());
        EXPECT_EQ(c.expected, runs_of(f)) << c.name;
    }
}

// The input mixes ANSI and tilde sequences; every single cut must give the same runs as the whole
// feed.
TEST(ansi_interpreter, SplittingTheInputAnywhereChangesNothing) {
    const std::string input = "\x1b[1m\x1b[33mgold\x1b[0m coins\n\x1b[36mA\x1b[22m~R\x1b[7mz\x1b[0m";
    display_fixture whole;
    whole.display.xdisplay_ansi_text(input.data(), input.size());
    for (size_t cut = 1; cut < input.size(); cut++) {
        display_fixture split;
        split.display.xdisplay_ansi_text(input.data(), cut);
        split.display.xdisplay_ansi_text(input.data() + cut, input.size() - cut);
        EXPECT_EQ(runs_of(whole), runs_of(split)) << cut;
    }
}

// Seed 11 makes every round repeatable. Odd rounds use the tilde interpreter. About three bytes in
// four come from the weighted alphabet and the rest are any byte.
TEST(ansi_interpreter, RandomInputSplitAnywhereGivesTheSameRuns) {
    // Random bytes weighted towards the parser's special bytes.
    static const char letters[] = "\x1b\x1b[[[0123456789mm;~~RGYBPCWHFOc\n\t\r\x7f\x80\xff ab";
    const std::string alphabet(letters, sizeof letters - 1);
    std::mt19937 rng(11);
    for (int round = 0; round < 300; round++) {
        std::string in;
        const int n = 1 + int(rng() % 200);
        for (int i = 0; i < n; i++)
            in += rng() % 4 ? alphabet[rng() % alphabet.size()] : char(rng() % 256);
        const size_t cut = rng() % in.size();
        const bool tilde = round % 2;
        display_fixture whole, split;
        auto feed = [&](vesk_ansi_interpreter &d, const char *p, size_t len) {
            tilde ? d.display_tilde_text(p, len) : d.xdisplay_ansi_text(p, len);
        };
        feed(whole.display, in.data(), in.size());
        feed(split.display, in.data(), cut);
        feed(split.display, in.data() + cut, in.size() - cut);
        ASSERT_EQ(runs_of(whole), runs_of(split)) << round;
        // What the control shows is what the render list holds, tabs aside.
        std::string shown, listed;
        // Each line's text, with a newline where the store records a hard line end, must equal the
        // runs' text whenever no tab is present.
        for (int l = 0; l <= whole.ctrl.last_line(); l++)
            shown += whole.line(l) + (whole.ctrl.store().hard_end(l) ? "\n" : "");
        for (const auto &r : runs_of(whole))
            listed += r.text;
        if (listed.find('\t') == std::string::npos) {
            EXPECT_EQ(listed, shown) << round;
        }
    }
}

// Runs tput for the given terminal type and returns what it printed, or an empty string if popen
// failed.
std::string tput(const char *term, const char *args) {
    std::string cmd = std::string("tput -T ") + term + " " + args;
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[64];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (p)
        pclose(p);
    return out;
}

// For both terminal types, setaf 1 to 7 gives code 48+n. setaf 0, which is black, is ignored, and
// bold sets flag 4.
TEST(ansi_interpreter, RealTerminalColourOutput) {
    for (const char *term : {"ansi", "xterm"}) {
        for (int n = 1; n <= 7; n++) {
            display_fixture f;
            std::string setaf = tput(term, ("setaf " + std::to_string(n)).c_str());
            ASSERT_FALSE(setaf.empty()) << "tput missing";
            std::string in = setaf + "x";
            f.display.xdisplay_ansi_text(in.data(), in.size());
            EXPECT_EQ((std::vector<styled_run>{{"x", 0, 48 + n}}), runs_of(f)) << term << " " << n;
        }
        display_fixture f;
        std::string in = tput(term, "setaf 0") + "k" + tput(term, "bold") + "b";
        f.display.xdisplay_ansi_text(in.data(), in.size());
        EXPECT_EQ((std::vector<styled_run>{{"k", 0, W}, {"b", 4, W}}), runs_of(f)) << term;
    }
    // sgr0: only single-parameter codes are understood. For ansi the ";"
    // ends the code unapplied and "10m" shows as text in the old colour;
    // for xterm the "ESC (" is skipped, "B" shows, and "ESC [ m" resets.
    display_fixture a;
    std::string in = tput("ansi", "setaf 2") + "g" + tput("ansi", "sgr0") + "n";
    a.display.xdisplay_ansi_text(in.data(), in.size());
    EXPECT_EQ((std::vector<styled_run>{{"g10mn", 0, G}}), runs_of(a));
    display_fixture x;
    in = tput("xterm", "setaf 2") + "g" + tput("xterm", "sgr0") + "n";
    x.display.xdisplay_ansi_text(in.data(), in.size());
    EXPECT_EQ((std::vector<styled_run>{{"gB", 0, G}, {"n", 0, 0}}), runs_of(x));
}

TEST(ansi_interpreter, ControlGetsPaletteColoursAndKeepsOldTextOnPaletteChange) {
    display_fixture f;
    std::string a = "\x1b[31mA";
    f.display.xdisplay_ansi_text(a.data(), a.size());
    // The second line arrives under palette 1. The palette is selected through a free function, so
    // it is set back to 0 before the checks. The stored colours show the first line keeping its
    // palette 0 red while the second got palette 1's green.
    ansi_palette_select(1);
    std::string b = "\x1b[32mB";
    f.display.xdisplay_ansi_text(b.data(), b.size());
    ansi_palette_select(0);
    std::vector<uint32_t> colours;
    f.ctrl.store().for_each_piece(0, [&](const vesk_line_store::piece &p) { colours.push_back(p.rgb); });
    EXPECT_EQ((std::vector<uint32_t>{0xaa0000, 0x00cc00}), colours);
    // Reverse video alone sets the control's background to grey 64.
    std::string rev = "\x1b[7m";
    f.display.xdisplay_ansi_text(rev.data(), rev.size());
    EXPECT_EQ(vesk_rgb(64, 64, 64), f.ctrl.background());
}

TEST(ansi_interpreter, PaletteTablesAndNames) {
    struct {
        int setting, flags, code;
        uint32_t rgb;
    } cases[] = {
        {0, 0, 0, 0xa0a0a0},  {0, 4, 0, 0xffffff},  {0, 8, 49, 0x550000}, {0, 0, 51, 0xaa8800},
        {1, 4, 52, 0x8080ff}, {2, 0, 50, 0x00b300}, {3, 0, 55, 0xffffff}, {3, 4, 0, 0x808080},
        {2, 8, 54, 0x004040}, {1, 0, 53, 0xcc00cc}, {9, 0, 49, 0xaa0000},
    };
    // Each case maps SGR flags and a code to a palette slot, then to the colour under a palette
    // setting. Setting 9 gives the same red as setting 0.
    for (const auto &c : cases)
        EXPECT_EQ(c.rgb, ansi_palette_rgb(c.setting, ansi_palette_index(c.flags, c.code)))
            << c.setting << " " << c.flags << " " << c.code;
    // Code 30, black, has no slot, and its HTML class is "bogus".
    EXPECT_EQ(-1, ansi_palette_index(0, 30));
    EXPECT_STREQ("Future text will now use ZMud-style ansi colors.", ansi_palette_change_message(2));
    EXPECT_STREQ("bcyan", ansi_html_class(4, 54));
    EXPECT_STREQ("dwhite", ansi_html_class(8, 0));
    EXPECT_STREQ("bogus", ansi_html_class(0, 30));
}

// Text that arrives while updates are suspended is not shown until resume. It then shows with the
// green it arrived in, which is also the control's current foreground.
TEST(ansi_interpreter, SuspendedTextAppearsOnResume) {
    display_fixture f;
    f.display.print_text("before\n");
    f.display.suspend_updates();
    std::string in = "\x1b[32mhidden";
    f.display.xdisplay_ansi_text(in.data(), in.size());
    EXPECT_EQ("", f.line(1));
    f.display.resume_updates();
    EXPECT_EQ("hidden", f.line(1));
    f.ctrl.store().for_each_piece(1, [&](const vesk_line_store::piece &p) { EXPECT_EQ(0x00aa00u, p.rgb); });
    EXPECT_EQ(vesk_rgb(0, 0xaa, 0), f.ctrl.foreground());
}

// A clear while suspended leaves the old text shown until resume. Only text that arrived after the
// clear is then shown.
TEST(ansi_interpreter, ClearingWhileSuspendedTakesEffectOnResume) {
    display_fixture f;
    f.display.print_text("old text\n");
    f.display.suspend_updates();
    f.display.clear();
    f.display.print_text("new\n");
    EXPECT_EQ("old text", f.line(0));
    f.display.resume_updates();
    EXPECT_EQ("new", f.line(0));
    EXPECT_EQ((std::vector<styled_run>{{"new\n", 0, W}}), runs_of(f));
}

TEST(ansi_interpreter, ResetScrollsTheOldTextAway) {
    display_fixture f; // page of 10 lines
    std::string in = "x\x1b"
                     "cy";
    f.display.xdisplay_ansi_text(in.data(), in.size());
    EXPECT_EQ(21, f.ctrl.last_line());
    EXPECT_EQ("y", f.line(21));
}

// 20000 bytes of one colour, code 54, stay a single run. The control's lines before the last hold
// all 20000 characters, and "end" is the last line.
TEST(ansi_interpreter, RunsLongerThanTheBufferAreKeptWhole) {
    display_fixture f;
    std::string in = "\x1b[36m" + std::string(20000, 'q') + "\nend";
    f.display.xdisplay_ansi_text(in.data(), in.size());
    auto runs = runs_of(f);
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(std::string(20000, 'q') + "\nend", runs[0].text);
    EXPECT_EQ(54, runs[0].code);
    uint32_t shown = 0;
    for (int i = 0; i < f.ctrl.last_line(); i++)
        shown += f.ctrl.store().line_length(i);
    EXPECT_EQ(20000u, shown); // every character reached the control too
    EXPECT_EQ("end", f.line(f.ctrl.last_line()));
}

} // namespace
