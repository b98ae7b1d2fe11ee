// Command line history sets, password mode and keep-last-command.
#include "text/command_line_model.h"

#include <gtest/gtest.h>

namespace {

// The cursor sits at the end of the text, as it does after typing.
command_line_state typed(const std::string &text) {
    command_line_state s;
    s.text = text;
    s.cursor = text.size();
    return s;
}

std::string submit(command_line_model &m, const std::string &text) {
    command_line_state s = typed(text);
    return m.submit_line(s);
}

// A submitted line is returned and the edit line is cleared; the newest entry is at slot 2, and
// submitting the same command twice in a row stores it only once.
TEST(History, SubmitStoresNewestFirstAndClearsTheLine) {
    command_line_model m;
    command_line_state line = typed("look");
    EXPECT_EQ(m.submit_line(line), "look");
    EXPECT_EQ(line.text, "");
    submit(m, "north");
    submit(m, "north");
    EXPECT_EQ(m.current().slot(2), "north");
    EXPECT_EQ(m.current().slot(3), "look") << "the same command twice is stored once";
    EXPECT_EQ(m.current().slot(4), "");
}

// Up walks from the newest entry to the oldest and then stays there; the cursor goes to the end, 3
// for "two"; Down walks back to the kept draft, then shows nothing, and the following Down clears
// it.
TEST(History, UpAndDownWalkTheEntriesAndKeepTheEditedLine) {
    command_line_model m;
    submit(m, "one");
    submit(m, "two");
    command_line_state line = typed("draft");
    m.history_up(line);
    EXPECT_EQ(line.text, "two");
    EXPECT_EQ(line.cursor, 3u);
    m.history_up(line);
    EXPECT_EQ(line.text, "one");
    m.history_up(line);
    EXPECT_EQ(line.text, "one") << "nothing older";
    m.history_down(line);
    EXPECT_EQ(line.text, "two");
    m.history_down(line);
    EXPECT_EQ(line.text, "draft") << "slot 1 kept the edited line";
    m.history_down(line);
    EXPECT_EQ(line.text, "draft") << "stepping to slot 0 shows nothing";
    m.history_down(line);
    EXPECT_EQ(line.text, "") << "the next Down clears the line";
}

// After 101 commands, cmd1 has gone, cmd101 is at slot 2 and cmd2 at slot 101, so 100 entries
// remain; 120 Ups stop at cmd2.
TEST(History, OldestEntryDropsAfterTheHundredAndFirst) {
    command_line_model m;
    for (int i = 1; i <= 101; i++)
        submit(m, "cmd" + std::to_string(i));
    EXPECT_EQ(m.current().slot(2), "cmd101");
    EXPECT_EQ(m.current().slot(101), "cmd2");
    command_line_state line = typed("");
    for (int i = 0; i < 120; i++)
        m.history_up(line);
    EXPECT_EQ(line.text, "cmd2");
}

// A 10000-character line is run but not stored, and one of 150000 comes back cut to 99999
// characters; 9999 characters are still stored, so the storage limit falls between these two
// sizes.
TEST(History, LongLinesAreRunButNotStored) {
    command_line_model m;
    std::string long_line(10000, 'x');
    EXPECT_EQ(submit(m, long_line), long_line);
    EXPECT_EQ(m.current().slot(2), "");
    std::string huge(150000, 'y');
    EXPECT_EQ(submit(m, huge).size(), 99999u);
    EXPECT_EQ(submit(m, std::string(9999, 'z')), std::string(9999, 'z'));
    EXPECT_EQ(m.current().slot(2).size(), 9999u);
}

// Password mode takes precedence over keep_last_command: the line is cleared, and the password
// reaches neither history nor the listing.
TEST(History, PasswordLinesNeverReachHistory) {
    command_line_model m;
    m.keep_last_command = true;
    m.password_mode = true;
    command_line_state line = typed("hunter2");
    EXPECT_EQ(m.submit_line(line), "hunter2");
    EXPECT_EQ(line.text, "") << "a kept password would be shown and resent";
    EXPECT_EQ(m.current().slot(2), "");
    EXPECT_EQ(m.recent_history_listing().find("hunter2"), std::string::npos);
    m.password_mode = false;
    submit(m, "look");
    EXPECT_EQ(m.current().slot(2), "look");
}

// Each switch_history name gets its own entries and Up position; one Up leaves the position at 2,
// and nullptr selects the set named "default".
TEST(History, EachNamedSetKeepsItsOwnEntriesAndPosition) {
    command_line_model m;
    m.switch_history("disconnected");
    submit(m, "connect");
    m.switch_history("connected");
    submit(m, "account");
    m.switch_history("logged_in");
    submit(m, "look");
    submit(m, "score");
    command_line_state line = typed("");
    m.history_up(line);
    EXPECT_EQ(m.current().position, 2);
    m.switch_history("connected");
    EXPECT_EQ(m.current().slot(2), "account");
    EXPECT_EQ(m.current().slot(3), "");
    m.switch_history("logged_in");
    EXPECT_EQ(m.current().position, 2) << "switching keeps each set's position";
    m.switch_history("disconnected");
    EXPECT_EQ(m.current().slot(2), "connect");
    m.switch_history(nullptr);
    EXPECT_EQ(m.current().name(), "default");
}

// With keep_last_command set, a submitted line stays in the edit line, fully selected;
// history_back_from_kept with 2 skips over that kept entry and shows the command before it,
// without the selection.
TEST(History, KeptCommandIsSelectedAndUpSkipsIt) {
    command_line_model m;
    m.keep_last_command = true;
    submit(m, "kill rat");
    command_line_state line = typed("look");
    m.submit_line(line);
    EXPECT_EQ(line.text, "look");
    EXPECT_TRUE(line.whole_selected);
    m.history_back_from_kept(line, 2);
    EXPECT_EQ(line.text, "kill rat") << "Up shows the command before the kept one";
    EXPECT_FALSE(line.whole_selected);
}

// The text is one entry of three lines: from 8, Up moves the cursor to 5, then to 0, and Down
// moves it to 5, 11 and the end, which is 17. Offsets 5 and 11 are the newlines after "say a" and
// "say b", and the text itself never changes.
TEST(History, UpAndDownInsideAMultiLineEntryMoveBetweenLines) {
    command_line_model m;
    submit(m, "older");
    command_line_state line;
    line.text = "say a\nsay b\nsay c";
    line.cursor = 8; // inside "say b"
    m.history_up(line);
    EXPECT_EQ(line.cursor, 5u);
    EXPECT_EQ(line.text, "say a\nsay b\nsay c");
    m.history_up(line);
    EXPECT_EQ(line.cursor, 0u);
    m.history_down(line);
    EXPECT_EQ(line.cursor, 5u);
    m.history_down(line);
    EXPECT_EQ(line.cursor, 11u);
    m.history_down(line);
    EXPECT_EQ(line.cursor, line.text.size());
}

// Out of 25 commands, the listing shows c7 to c25, oldest first, numbered 19 down to 1, with each
// number padded to two places; c6 and older are left out.
TEST(History, RecentListingShowsNineteenNewestOldestFirst) {
    command_line_model m;
    for (int i = 1; i <= 25; i++)
        submit(m, "c" + std::to_string(i));
    std::string listing = m.recent_history_listing();
    EXPECT_EQ(listing.rfind("\nRecent Command History:\n19 - c7\n18 - c8", 0), 0u) << listing;
    EXPECT_NE(listing.find("\n 1 - c25\n"), std::string::npos);
    EXPECT_EQ(listing.find("c6\n"), std::string::npos);
}

} // namespace
