// Saved logs: the plain log is exactly the received text, the HTML log is
// valid for tidy and holds the same text, and failures are reported.
#include "ansi_test_util.h"
#include "text/vesk_ansi_palette.h"
#include "text/vesk_log_save.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string run(const std::string &cmd, int *status) {
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

struct log_save : ::testing::Test, display_fixture {
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/palvent_log_XXXXXX";
        dir = mkdtemp(tmpl);
        const std::string game = "\x1b[1m\x1b[33mGold <5> & \"gems\"\x1b[0m\n\x1b[31mred\x1b[2m dim\x1b[0m plain\n";
        display.xdisplay_ansi_text(game.data(), game.size());
        display.display_tilde_text("~Cchat~O done\n", 14);
        display.flush_pending();
    }
    void TearDown() override { (void)!system(("rm -rf " + dir).c_str()); }
    const std::string expected_text = "Gold <5> & \"gems\"\nred dim plain\nchat done\n";
};

TEST_F(log_save, PlainLogIsTheReceivedText) {
    const std::string path = dir + "/log.txt";
    ASSERT_EQ(1, save_log_file(received(), path.c_str(), log_format_text, 0));
    EXPECT_EQ(expected_text, read_file(path));
    EXPECT_NE(0, access((path + ".partial").c_str(), F_OK));
}

TEST_F(log_save, HtmlLogPassesTidyAndHoldsTheSameText) {
    const std::string path = dir + "/log.html";
    ASSERT_EQ(1, save_log_file(received(), path.c_str(), log_format_html, 1700000000));
    const std::string html = read_file(path);
    EXPECT_NE(std::string::npos, html.find("<span class=\"byellow\">Gold &lt;5&gt; &amp; \"gems\"</span>"));
    EXPECT_NE(std::string::npos, html.find("<span class=\"dred\"> dim</span>"));
    EXPECT_NE(std::string::npos, html.find("<span class=\"white\"> plain\n</span>"));
    EXPECT_NE(std::string::npos, html.find(".bwhite  {color:ffffff}\n"));
    EXPECT_NE(std::string::npos, html.find(".dyellow {color:774000}\n"));
    int status = 0;
    std::string report = run("tidy -q -e " + path + " 2>&1", &status);
    EXPECT_EQ(0, WEXITSTATUS(status)) << report;
    // The text content, read back by an HTML parser, equals the plain log.
    std::string text = run("xmllint --html --xpath 'string(//tt)' " + path + " 2>/dev/null", &status);
    ASSERT_FALSE(text.empty());
    text.pop_back(); // xmllint ends its output with a newline
    EXPECT_EQ("\n" + expected_text + "\n", text);
}

TEST_F(log_save, StyleSheetAlwaysUsesTheDefaultPalette) {
    ansi_palette_select(1);
    FILE *out = tmpfile();
    ASSERT_EQ(1, write_html_log(received(), out, 0));
    ansi_palette_select(0);
    rewind(out);
    std::string html(8192, '\0');
    html.resize(fread(&html[0], 1, html.size(), out));
    fclose(out);
    EXPECT_NE(std::string::npos, html.find(".white   {color:a0a0a0}"));
}

TEST_F(log_save, FailuresAreReportedAndLeaveNothingBehind) {
    const std::string missing = dir + "/no/such/dir/log.txt";
    EXPECT_EQ(-1, save_log_file(received(), missing.c_str(), log_format_text, 0));
    EXPECT_EQ("\n\nError - unable to open file '" + missing + "'.\nLogfile was not saved!\n\n",
              log_save_message(missing.c_str(), log_format_text, 0, 0));

    // A file size limit makes the writes fail after the file was created.
    for (int i = 0; i < 3000; i++)
        display.print_text("filler text to make the log large enough\n");
    display.flush_pending();
    const std::string path = dir + "/big.html";
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    auto previous = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = save_log_file(received(), path.c_str(), log_format_html, 0);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(0, result);
    EXPECT_NE(0, access(path.c_str(), F_OK));
    EXPECT_NE(0, access((path + ".partial").c_str(), F_OK));
    const std::string message = log_save_message(path.c_str(), log_format_html, 1, result);
    EXPECT_EQ(std::string::npos, message.find("saved to"));
    EXPECT_NE(std::string::npos, message.find("Logfile was not saved!"));
}

// At the scrollback limit the saved log loses the same oldest lines as the
// display, also when a line end falls inside a colour run, and keeps the
// colours of the rest; a suspension's replay still starts at its mark.
TEST(log_save_limit, TheLogKeepsTheLinesTheScrollbackKeeps) {
    display_fixture f;
    f.ctrl.store().set_line_limit(16); // two lines a chunk
    std::string expected;
    for (int i = 0; i < 100; i++) {
        // One run over two lines every third line, else a run per line.
        const std::string line = i % 3 ? "\x1b[3" + std::to_string(1 + i % 6) + "mline " + std::to_string(i) + "\n"
                                       : "line " + std::to_string(i) + "\n";
        f.display.xdisplay_ansi_text(line.data(), line.size());
    }
    f.display.flush_pending();
    const uint64_t first = f.ctrl.store().first_line_number();
    ASSERT_GT(first, 60u);
    for (uint64_t i = first; i < 100; i++)
        expected += "line " + std::to_string(i) + "\n";
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    ASSERT_EQ(1, write_text_log(f.received(), out));
    std::fclose(out);
    EXPECT_EQ(expected, std::string(text, size));
    std::free(text);
    out = open_memstream(&text, &size);
    ASSERT_EQ(1, write_html_log(f.received(), out, 0));
    std::fclose(out);
    const std::string html(text, size);
    std::free(text);
    const std::string last = "<span class=\"yellow\">line 98\n"; // line 98 came in colour 33
    EXPECT_NE(std::string::npos, html.find(last)) << html;
    EXPECT_EQ(std::string::npos, html.find("line " + std::to_string(first - 1) + "\n"));

    f.display.suspend_updates();
    f.display.xdisplay_ansi_text("held\n", 5);
    f.display.resume_updates();
    EXPECT_EQ("held", std::string(f.ctrl.store().line_text(f.ctrl.last_line() - 1), 4));
    EXPECT_EQ("line 99", std::string(f.ctrl.store().line_text(f.ctrl.last_line() - 2), 7));
}

} // namespace

namespace {

// A run longer than a span holds is written as several spans of its class,
// and the text stays whole.
TEST(log_save_spans, ALongRunIsSplitIntoSpansOfAtMost65535Characters) {
    const struct {
        size_t length;
        size_t spans;
    } cases[] = {{10, 1}, {65535, 1}, {65536, 2}, {140000, 3}};
    for (const auto &c : cases) {
        display_fixture f;
        const std::string text = "\x1b[32m" + std::string(c.length, 'g');
        f.display.xdisplay_ansi_text(text.data(), text.size());
        f.display.flush_pending();
        char *data = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&data, &size);
        ASSERT_EQ(1, write_html_log(f.received(), out, 0));
        std::fclose(out);
        const std::string html(data, size);
        std::free(data);
        size_t spans = 0, letters = 0;
        for (size_t at = html.find("<span class=\"green\">"); at != std::string::npos;
             at = html.find("<span class=\"green\">", at + 1)) {
            spans++;
            const size_t from = html.find('>', at) + 1;
            const size_t n = html.find("</span>", from) - from;
            EXPECT_LE(n, 65535u);
            letters += n;
        }
        EXPECT_EQ(c.spans, spans) << c.length;
        EXPECT_EQ(c.length, letters);
    }
}

} // namespace

namespace {

// Whatever mix of tabs, line ends, colours and text block ends arrives, the
// plain log gives back exactly the printed text (no limit reached).
TEST(log_save_text, ThePlainLogIsThePrintedTextForAnyMix) {
    const char alphabet[] = "ab \t\t\n";
    for (unsigned seed = 1; seed <= 40; seed++) {
        display_fixture f;
        f.ctrl.set_client_size(int(seed % 7 + 3) * 7, 140); // wrapped at 3 to 9 columns
        f.ctrl.rebuild_lines();
        unsigned state = seed;
        auto next = [&](unsigned n) {
            state = state * 1103515245u + 12345u;
            return (state >> 16) % n;
        };
        std::string printed;
        for (int step = 0; step < 300; step++) {
            std::string piece;
            for (unsigned k = 0, n = 1 + next(12); k < n; k++)
                piece += alphabet[next(sizeof alphabet - 1)];
            if (next(4) == 0)
                f.display.set_ansi_colour(next(2) ? ansi_m_bright : ansi_m_reset, ansi_m_red + int(next(7)));
            if (next(5) == 0)
                f.display.flush_pending();
            f.display.print_text(piece.data(), piece.size());
            printed += piece;
        }
        f.display.flush_pending();
        char *data = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&data, &size);
        ASSERT_EQ(1, write_text_log(f.received(), out));
        std::fclose(out);
        EXPECT_EQ(printed, std::string(data, size)) << "seed " << seed;
        std::free(data);
    }
}

} // namespace
