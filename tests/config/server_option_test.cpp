/*
 * Checks how the server option text is parsed into a host and port, and how the option is taken
 * out of a command-line argument list into a client configuration. vesk_parse_server_option is
 * given a host and port that already hold values. The cases therefore show what it writes on
 * success, and that a refusal leaves both as they were while filling the reason.
 * vesk_take_server_option runs on a fresh copy of each argument list, because it edits the list it
 * is given.
 */
#include "config/system_config.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(ServerOption, AcceptedAndRefusedValues) {
    // Each case gives the option text, whether it is accepted, and the host and port expected
    // after acceptance.
    struct option_case {
        const char *text;
        int ok;
        const char *host;
        int port;
    } cases[] = {
        {"localhost", 1, "localhost", 3103},
        {"game.example.org:4000", 1, "game.example.org", 4000},
        {"127.0.0.1:1", 1, "127.0.0.1", 1},
        {"h-1:65535", 1, "h-1", 65535},
        {"[::1]:3200", 1, "::1", 3200},
        {"[fe80::1]", 1, "fe80::1", 3103},
        {"", 0, nullptr, 0},
        {"host:", 0, nullptr, 0},
        {"host:0", 0, nullptr, 0},
        {"host:65536", 0, nullptr, 0},
        {"host:99999999999999999999", 0, nullptr, 0},
        {"host:-1", 0, nullptr, 0},
        {"host:12ab", 0, nullptr, 0},
        {"host name", 0, nullptr, 0},
        {"-oProxyCommand=x", 0, nullptr, 0},
        {"host;rm", 0, nullptr, 0},
        {"host/path", 0, nullptr, 0},
        {"::1", 0, nullptr, 0},
        {"[::1", 0, nullptr, 0},
        {"[::1]x", 0, nullptr, 0},
        {"[not:v6]:1", 0, nullptr, 0},
        {":3103", 0, nullptr, 0},
    };
    for (const option_case &c : cases) {
        std::string host = "unchanged", reason;
        int port = 3103;
        // A text without a port yields 3103 in these cases, which is also the value port held
        // before the call. Ports outside 1 to 65535 are refused, as are non-digits, overlong digit
        // runs, a leading dash, spaces, ';', '/', an unbracketed IPv6 address and a bracket left
        // unclosed or followed by anything but ":port". An accepted bracketed address loses its
        // brackets.
        EXPECT_EQ(vesk_parse_server_option(c.text, host, port, reason), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
            EXPECT_EQ(port, 3103) << c.text;
            EXPECT_FALSE(reason.empty()) << c.text;
        }
    }
}

TEST(ServerOption, LongHostNames) {
    std::string host, reason;
    int port = 1;
    // 253 characters is the longest host accepted; 254 is refused, and so is a null text.
    EXPECT_EQ(vesk_parse_server_option(std::string(253, 'a').c_str(), host, port, reason), 1);
    EXPECT_EQ(vesk_parse_server_option(std::string(254, 'a').c_str(), host, port, reason), 0);
    EXPECT_EQ(vesk_parse_server_option(nullptr, host, port, reason), 0);
}

} // namespace

namespace {

TEST(ServerOption, TakenFromTheCommandLine) {
    struct args_case {
        std::vector<const char *> args;
        int ok;
        const char *host;
        int port;
        std::vector<std::string> left;
    } cases[] = {
        {{"palvent", "-l", "2.5"}, 1, "localhost", 3103, {"palvent", "-l", "2.5"}},
        {{"palvent", "--server", "h.example:4000", "-n"}, 1, "h.example", 4000, {"palvent", "-n"}},
        {{"palvent", "--server=h.example"}, 1, "h.example", 3103, {"palvent"}},
        {{"palvent", "--server", "bad host"}, 0, "localhost", 3103, {"palvent"}},
        {{"palvent", "--server"}, 0, "localhost", 3103, {"palvent"}},
    };
    for (const args_case &c : cases) {
        vesk_client_system_config config;
        // Copied because the call removes the option and its value from the vector it is given.
        std::vector<const char *> args = c.args;
        std::string reason;
        EXPECT_EQ(vesk_take_server_option(args, config, reason), c.ok);
        EXPECT_STREQ(config.server_host(), c.host);
        EXPECT_EQ(config.server_port(), c.port);
        // Even when the value is refused, the option and its value are gone from the arguments,
        // and the configuration keeps localhost:3103.
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.end()), c.left);
        EXPECT_EQ(reason.empty(), c.ok == 1);
    }
}

} // namespace
