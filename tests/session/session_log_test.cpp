// The session log: file names, when a log is open, what the two files hold
// (checked with xmllint), the one-second writes and a crash between them.
#include "session/session_log.h"
#include "session/tagged/login_state.h"
#include "text/vesk_ansi_interpreter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 0 when xmllint reads the file without a complaint (as XML, or as HTML).
int xmllint(const std::string &path, bool html) {
    // The path is quoted and stderr joins stdout; the result is std::system's status, which is 0
    // only when xmllint exits 0.
    const std::string command = std::string("xmllint --noout ") + (html ? "--html " : "") + "'" + path + "' 2>&1";
    return std::system(command.c_str());
}

struct log_folder : ::testing::Test {
    std::string folder;
    vesk_line_store store;
    const time_t start = 1797220800; // 2026-12-14 04:00:00 UTC

    void SetUp() override {
        // With UTC, the time in file names comes out the same on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
        char pattern[] = "/tmp/palvent_session_log.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // logs does not exist yet, so begin has to create it; TearDown removes the temporary
        // folder above it.
        folder = std::string(pattern) + "/logs";
    }
    void TearDown() override {
        // Removes the whole temporary folder, one level above logs.
        const std::string command = "rm -rf '" + folder.substr(0, folder.rfind('/')) + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Appends in the default colour unless a colour is given.
    void put(const char *text, uint32_t rgb = 0xc0c0c0) { store.append(text, std::strlen(text), rgb); }
};

TEST(session_log_names, SafeNamesByCharacterAndTime) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 3661 seconds is one hour, one minute and one second past the fixture's start time.
    const time_t t = 1797220800 + 3661; // 05:01:01
    // The rows show that dots, slashes and spaces become underscores ("../etc/passwd" gives
    // "___etc_passwd"), that an empty, null or all-punctuation name falls back to "session", and
    // that a long name is cut to 32 characters before the time.
    struct row {
        const char *character, *name;
    } rows[] = {
        {"Bob", "Bob-20261214-050101"},
        {"../etc/passwd", "___etc_passwd-20261214-050101"},
        {"two words", "two_words-20261214-050101"},
        {"", "session-20261214-050101"},
        {nullptr, "session-20261214-050101"},
        {"///", "session-20261214-050101"},
        {"Abcdefghijklmnopqrstuvwxyz0123456789", "Abcdefghijklmnopqrstuvwxyz012345-20261214-050101"},
    };
    for (const row &r : rows)
        EXPECT_EQ(session_log_base_name(r.character, t), r.name) << (r.character ? r.character : "(null)");
}

TEST(session_log_names, OpenOnlyWhileACharacterPlays) {
    // The rows show begin only when the setting is on, the link connected, the character logged in
    // and no log open; an open log ends when it loses any of the first three, while logging off
    // keeps it open.
    struct row {
        bool setting, connected;
        int state;
        bool open;
        session_log_step step;
    } rows[] = {
        {true, true, login_state_logged_in, false, session_log_step::begin},
        {true, true, login_state_logging_off, true, session_log_step::none},
        {true, true, login_state_not_logged_in, false, session_log_step::none},
        {true, true, login_state_new_character, false, session_log_step::none},
        {true, false, login_state_logged_in, true, session_log_step::end},
        {true, true, login_state_not_logged_in, true, session_log_step::end},
        {false, true, login_state_logged_in, true, session_log_step::end},
        {false, true, login_state_logged_in, false, session_log_step::none},
    };
    for (const row &r : rows)
        EXPECT_EQ(session_log_wanted(r.setting, r.connected, r.state, r.open), r.step)
            << r.setting << r.connected << r.state << r.open;
}

TEST_F(log_folder, BothFilesHoldTheSessionAndThePageIsWholeAtEveryWrite) {
    session_log log;
    std::string error;
    ASSERT_TRUE(log.begin(folder, "Bob", start, 0, error)) << error;
    EXPECT_EQ(log.text_path(), folder + "/Bob-20261214-040000.txt");
    EXPECT_EQ(log.html_path(), folder + "/Bob-20261214-040000.html");
    EXPECT_EQ(xmllint(log.html_path(), false), 0) << "the head alone is a whole page";

    put("You see <a sword> & \"shield\".\n");
    put("A red ", 0xff0000);
    put("dragon", 0x00ff00);
    put(" roars.\n");
    put("Password: ");
    log.lines_finished(store, 0, store.end_line_number() - 1);
    // The server hides input: the prompt's line and what follows it until
    // the input shows again stay out of the log.
    log.password_mode(true, store.end_line_number() - 1);
    put("secret\n");
    put("still hidden\n");
    log.lines_finished(store, 2, store.end_line_number() - 1);
    // The line current when hiding ends is also left out: "typed while hidden" lands on it and is
    // missing from both files.
    log.password_mode(false, store.end_line_number() - 1);
    put("typed while hidden\nWelcome back.\n");
    log.lines_finished(store, 4, store.end_line_number() - 1);

    // With the fourth begin argument at 0, a write waits until tick reaches 1000, so tick(999)
    // writes nothing and tick(1000) writes every handed line.
    log.tick(999);
    EXPECT_EQ(read_file(log.text_path()), "") << "nothing written before a second passed";
    log.tick(1000);
    const std::string text = "You see <a sword> & \"shield\".\nA red dragon roars.\nWelcome back.\n";
    EXPECT_EQ(read_file(log.text_path()), text);
    EXPECT_EQ(xmllint(log.html_path(), false), 0);
    EXPECT_EQ(xmllint(log.html_path(), true), 0);
    const std::string page = read_file(log.html_path());
    // <, >, & and the double quote are escaped on the page, while the text file keeps them as
    // typed.
    EXPECT_NE(page.find("You see &lt;a sword&gt; &amp; &quot;shield&quot;."), std::string::npos);
    // A colour change inside a line closes one span and starts another.
    EXPECT_NE(page.find("<span style=\"color:#ff0000\">A red </span><span style=\"color:#00ff00\">dragon</span>"),
              std::string::npos);
    // Neither the hidden input nor the line typed while hiding reaches the page; "hidden" covers
    // both of those lines.
    EXPECT_EQ(page.find("secret"), std::string::npos);
    EXPECT_EQ(page.find("hidden"), std::string::npos);

    // A second write goes over the tail: one tail at the end, still whole.
    put("A bell rings.\x07\n");
    log.lines_finished(store, 6, store.end_line_number() - 1);
    log.tick(2000);
    const std::string second = read_file(log.html_path());
    // find equal to rfind means a single closing tag, so the second write replaces the tail
    // instead of adding another one.
    EXPECT_EQ(second.find("</html>"), second.rfind("</html>"));
    // The page shows the bell byte as a dot, while the text file keeps the raw byte, as the final
    // check shows.
    EXPECT_NE(second.find("A bell rings..</span>\n"), std::string::npos) << "a control character shows as a dot";
    EXPECT_EQ(xmllint(log.html_path(), false), 0);

    const std::string path = log.text_path();
    put("Goodbye.\n");
    log.lines_finished(store, 7, store.end_line_number() - 1);
    // end writes the pending "Goodbye." line without waiting for a tick and closes the log; the
    // path was read before the call.
    log.end();
    EXPECT_FALSE(log.is_open());
    EXPECT_EQ(read_file(path), text + "A bell rings.\x07\nGoodbye.\n") << "the end writes what is left";
}

// Two sessions begun in the same second for the same character: the second gets "-2" before the
// extension instead of reusing the first one's files.
TEST_F(log_folder, ASecondSessionInTheSameSecondGetsItsOwnFiles) {
    session_log a, b;
    std::string error;
    ASSERT_TRUE(a.begin(folder, "Bob", start, 0, error)) << error;
    ASSERT_TRUE(b.begin(folder, "Bob", start, 0, error)) << error;
    EXPECT_EQ(b.text_path(), folder + "/Bob-20261214-040000-2.txt");
    EXPECT_EQ(b.html_path(), folder + "/Bob-20261214-040000-2.html");
}

TEST_F(log_folder, AFolderThatCannotBeMadeIsReported) {
    // A plain file stands where a folder is needed, so making logs under it fails; begin returns
    // false, the log stays closed and the error names the path.
    const std::string file = folder.substr(0, folder.rfind('/')) + "/plain_file";
    std::ofstream(file) << "x";
    session_log log;
    std::string error;
    EXPECT_FALSE(log.begin(file + "/logs", "Bob", start, 0, error));
    EXPECT_FALSE(log.is_open());
    EXPECT_NE(error.find("plain_file"), std::string::npos) << error;
}

// A process killed between writes leaves everything written up to the last
// second, and a page xmllint reads.
TEST_F(log_folder, AKilledClientLosesAtMostTheLastSecond) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child logs and then kills itself with SIGKILL, so neither end nor any destructor runs;
    // it first sends the text path to the parent through the pipe.
    if (child == 0) {
        session_log log;
        std::string error;
        // Exit codes 2 and 3 mark a failed begin or pipe write; the parent then fails its SIGKILL
        // check.
        if (!log.begin(folder, "Bob", start, 0, error))
            _exit(2);
        for (int i = 0; i < 3000; i++) {
            const std::string line = "line " + std::to_string(i) + " <&>\n";
            store.append(line.data(), line.size(), i % 2 ? 0xff0000 : 0x00ff00);
            log.lines_finished(store, store.end_line_number() - 2, store.end_line_number() - 1);
            log.tick(i); // one line a millisecond: writes at 1000 and 2000
        }
        const std::string path = log.text_path();
        if (write(pipe_fds[1], path.data(), path.size()) < 0)
            _exit(3);
        close(pipe_fds[1]);
        // Stops here with lines 2000..2999 waiting for the next write.
        raise(SIGKILL);
        _exit(4);
    }
    close(pipe_fds[1]);
    char buffer[512] = {};
    // The buffer is zeroed and read leaves one byte spare; n is the path's length.
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer - 1);
    close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only death by SIGKILL counts; a child that exited early leaves nothing worth checking.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GT(n, 0);
    const std::string text_path(buffer, size_t(n));
    // The page path is the text path with its last four characters, ".txt", replaced.
    const std::string html_path = text_path.substr(0, text_path.size() - 4) + ".html";

    std::string expected;
    for (int i = 0; i <= 2000; i++)
        expected += "line " + std::to_string(i) + " <&>\n";
    EXPECT_EQ(read_file(text_path), expected);
    // The page from the write at 2000 ms is still whole even though end never ran.
    EXPECT_EQ(xmllint(html_path, false), 0);
    const std::string page = read_file(html_path);
    EXPECT_NE(page.find("line 2000 &lt;&amp;&gt;"), std::string::npos);
    EXPECT_EQ(page.find("line 2001 "), std::string::npos);
}

} // namespace

namespace {

// Runs of one colour that arrived apart (another text block) are one span
// of the page; another colour starts a new one.
TEST(session_log_page, RunsOfOneColourArrivingApartMakeOneSpan) {
    // Each piece gets its own fourth argument; the two red pieces still join in one span, ".\n"
    // joins the green one, and the newline follows the closing tag.
    vesk_line_store store;
    store.append("A red ", 6, 0xff0000, 1);
    store.append("dragon", 6, 0xff0000, 2);
    store.append(" roars", 6, 0x00ff00, 3);
    store.append(".\n", 2, 0x00ff00, 4);
    vesk_line_store::line_view line;
    ASSERT_TRUE(store.numbered_line(0, line));
    EXPECT_EQ("<span style=\"color:#ff0000\">A red dragon</span><span style=\"color:#00ff00\"> roars.</span>\n",
              session_log_html_line(line));
}

// The page colours the words a highlighter finds, each as a span of its
// own in the highlight's colour; the text file is the text alone.
TEST_F(log_folder, ThePageColoursTheHighlights) {
    struct gold_highlighter : line_highlighter {
        // Clears spans first, since the vector may still hold the previous line's spans; each
        // "gold" gives a span from its offset to four characters past it.
        void find(const char *text, size_t length, std::vector<highlight_span> &spans) override {
            spans.clear();
            const std::string line(text, length);
            for (size_t at = line.find("gold"); at != std::string::npos; at = line.find("gold", at + 1))
                spans.push_back(highlight_span{uint32_t(at), uint32_t(at + 4), ansi_m_yellow});
        }
    } gold;
    session_log log;
    // The highlighter is set before begin.
    log.set_highlighter(&gold);
    std::string error;
    ASSERT_TRUE(log.begin(folder, "Bob", start, 0, error)) << error;
    put("You find gold and more gold.\n", 0x00ff00);
    log.lines_finished(store, 0, store.end_line_number() - 1);
    const std::string html_path = log.html_path(), text_path = log.text_path();
    log.end();
    const std::string page = read_file(html_path);
    // Builds the expected gold span from highlight_rgb(0, ansi_m_yellow), written as six
    // lower-case hex digits.
    char yellow[48];
    std::snprintf(yellow, sizeof yellow, "<span style=\"color:#%06x\">gold</span>",
                  unsigned(highlight_rgb(0, ansi_m_yellow)));
    // The green text is split around each highlight, and each "gold" is a span of its own.
    EXPECT_NE(page.find(std::string("<span style=\"color:#00ff00\">You find </span>") + yellow +
                        "<span style=\"color:#00ff00\"> and more </span>" + yellow),
              std::string::npos)
        << page;
    EXPECT_EQ(xmllint(html_path, false), 0);
    // The text file holds the plain line, with no trace of the highlights.
    EXPECT_EQ(read_file(text_path), "You find gold and more gold.\n");
}

} // namespace
