// The client command table: every "//" command, the disconnected words and
// the abbreviation rules, including the short forms that belong to an
// earlier command.
#include "session/client_command_table.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a typed line, whether a server connection is up, and the classification
// expected for that pair.
struct table_case {
    const char *line;
    // The same line can classify differently by this flag: "quit" is sent to the server when
    // connected but is quit_word when not, and an unknown "//frobnicate" goes to the server when
    // connected but is nothing when disconnected.
    bool connected;
    client_command expected;
};

// Abbreviations resolve to the command listed first among those sharing the prefix, so "//c" is
// commands and "//cle" is the shortest form reaching clear. Minimum lengths include the two
// slashes: "//disc" has six characters and matches disconnect, while the five-character "//dis" is
// passed to the server. A word longer than its keyword never matches, and neither does a short
// form of an exact-word command such as icons or soundtest. "//trust" accepts only the whole word,
// in any case, connected or not.
const table_case cases[] = {
    // full names
    {"//commands", true, client_command::commands},
    {"//suspend", true, client_command::suspend_resume},
    {"//resume", true, client_command::suspend_resume},
    {"//linewrap", true, client_command::linewrap},
    {"//help", true, client_command::help},
    {"//version", true, client_command::version},
    {"//break", true, client_command::break_send},
    {"//history", true, client_command::history},
    {"//quit", true, client_command::quit},
    {"//exit", true, client_command::exit},
    {"//disconnect", true, client_command::disconnect},
    {"//clear", true, client_command::clear},
    {"//chanclear", true, client_command::chanclear},
    {"//cclear", true, client_command::chanclear},
    {"//lag", true, client_command::lag},
    {"//ping", true, client_command::lag},
    {"//echo hello there", true, client_command::echo},
    {"//debuglevel 2", true, client_command::debuglevel},
    {"//debugfilename x.txt", true, client_command::debugfilename},
    {"//debugfill", true, client_command::debugfill},
    {"//icons 1 2", true, client_command::icons},
    {"//soundtest boom", true, client_command::soundtest},
    {"//colorflash ff0000 00ff00 40", true, client_command::colorflash},
    {"//trust", false, client_command::trust},
    {"//TRUST", true, client_command::trust},
    // trusting a key is never an abbreviation
    {"//tru", false, client_command::nothing},
    {"//tru", true, client_command::send_to_server},
    // short forms belong to the earlier command
    {"//c", true, client_command::commands},
    {"//l", true, client_command::linewrap},
    {"//h", true, client_command::help},
    {"//s", true, client_command::suspend_resume},
    {"//r", true, client_command::suspend_resume},
    {"//e", true, client_command::echo},
    {"//p", true, client_command::lag},
    {"//deb", true, client_command::debuglevel},
    {"//debugf", true, client_command::debugfilename},
    {"//debugfi", true, client_command::debugfilename},
    {"//cle", true, client_command::clear},
    {"//cc", true, client_command::chanclear},
    {"//ch", true, client_command::chanclear},
    {"//v", true, client_command::version},
    {"//b", true, client_command::break_send},
    // case is ignored; minimum lengths count the slashes
    {"//DISCONNECT", true, client_command::disconnect},
    {"//DISCON", true, client_command::disconnect},
    {"//disc", true, client_command::disconnect},
    {"//dis", true, client_command::send_to_server},
    {"//q", true, client_command::send_to_server},
    {"//qui", true, client_command::send_to_server},
    {"//quit", false, client_command::quit},
    {"//exi", true, client_command::send_to_server},
    {"//DISCO", true, client_command::disconnect},
    // a word longer than the keyword never matches
    {"//helpme", true, client_command::send_to_server},
    {"//debugfillx", true, client_command::send_to_server},
    // exact-word commands need the whole word
    {"//icon", true, client_command::send_to_server},
    {"//soundtes", true, client_command::send_to_server},
    // unknown "//" words go to the server while connected
    {"//frobnicate", true, client_command::send_to_server},
    {"//frobnicate", false, client_command::nothing},
    // ordinary lines
    {"look", true, client_command::send_to_server},
    {"", true, client_command::send_to_server},
    {"connect", true, client_command::send_to_server},
    {"quit", true, client_command::send_to_server},
    // the words that work while disconnected
    {"connect", false, client_command::connect},
    {"con 4000", false, client_command::connect},
    {"co", false, client_command::nothing},
    {"restart", false, client_command::connect},
    {"sta", false, client_command::connect},
    {"login", false, client_command::connect},
    {"rpcconnect", false, client_command::connect},
    {"RPC", false, client_command::connect},
    {"quit", false, client_command::quit_word},
    {"qui", false, client_command::quit_word},
    {"qu", false, client_command::nothing},
    {"exit", false, client_command::exit_word},
    {"ex", false, client_command::exit_word},
    {"e", false, client_command::nothing},
    {"look", false, client_command::nothing},
    {"", false, client_command::nothing},
};

// Each row is checked on its own. The streamed line and flag identify the failing row, since the
// bare EXPECT_EQ would show only the two enum values.
TEST(CommandTable, ClassifiesEveryCommandAndShortForm) {
    for (const table_case &c : cases)
        EXPECT_EQ(classify_client_command(c.line, c.connected), c.expected)
            << "'" << c.line << "' connected=" << c.connected;
}

// The two flags are independent: debuglevel has both, trust is typed-only without being asserted
// to touch files, connect is not typed-only, and disconnect and send_to_server do not touch files.
// Typed-only matters for lines coming from a server button, which the trust test shows cannot run
// "//trust".
TEST(CommandTable, FileTouchingCommandsAreMarked) {
    EXPECT_TRUE(client_command_touches_files(client_command::debugfilename));
    EXPECT_TRUE(client_command_touches_files(client_command::debuglevel));
    EXPECT_FALSE(client_command_touches_files(client_command::disconnect));
    EXPECT_FALSE(client_command_touches_files(client_command::send_to_server));
    EXPECT_TRUE(client_command_typed_only(client_command::trust));
    EXPECT_TRUE(client_command_typed_only(client_command::debuglevel));
    EXPECT_FALSE(client_command_typed_only(client_command::connect));
}

} // namespace
