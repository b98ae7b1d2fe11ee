/*
 * Tests parse_launcher_args, which fills the global launcher_version from the command line. A
 * table gives each argument list with the version it should leave, a 300-character version must
 * come out cut to 256 characters, and every argument must produce its own level-2 debug line.
 */
#include "app/launcher_flags.h"
#include "tests/core/log_capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct flag_case {
    std::vector<const char *> args;
    const char *version;
};

TEST(LauncherFlags, Table) {
    const flag_case cases[] = {
        {{"palvent", "-l", "2.5"}, "2.5"}, {{"palvent", "-L", "3.0", "extra"}, "3.0"},
        {{"palvent", "-l"}, ""},           {{"palvent", "-n"}, "(old style launcher)"},
        {{"palvent", "-x"}, ""},           {{"palvent"}, ""},
    };
    for (const flag_case &c : cases) {
        // Cleared before each case, so a case that sets no version reads empty instead of the
        // previous case's value.
        launcher_version[0] = 0;
        parse_launcher_args(static_cast<int>(c.args.size()), c.args.data());
        // The argument count tells which table row failed.
        EXPECT_STREQ(launcher_version, c.version) << c.args.size();
    }
    std::string long_version(300, 'v');
    const char *args[] = {"palvent", "-l", long_version.c_str()};
    parse_launcher_args(3, args);
    EXPECT_EQ(std::string(launcher_version), std::string(256, 'v'));
}

TEST(LauncherFlags, EachArgumentIsLoggedAtLevelTwo) {
    log_capture log(2);
    const char *args[] = {"palvent", "-l", "2.5", "-n", "what"};
    parse_launcher_args(5, args);
    EXPECT_EQ(log.text(), "DEBUG - Command line executable name:  palvent\n"
                          "DEBUG - Command line launcher flag:    -l\n"
                          "DEBUG - Command line launcher version: 2.5\n"
                          "DEBUG - Command line old launcher:     -n\n"
                          "DEBUG - Unknown command line arg:      what\n");
}

} // namespace
