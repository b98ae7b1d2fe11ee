// The connection manager and the player-visible side of connecting: status
// texts, the version exchange, sending commands, keepalive warnings and the
// disconnected display.
#include "session_fakes.h"

#include "net/peer_trust.h"

#include <gtest/gtest.h>

namespace {

class ConnectionTest : public ::testing::Test, public session_fixture_base {};

TEST_F(ConnectionTest, ConnectShowsTextAndStartsTheLinkOnTheResolvedAddress) {
    window->connect_to_server(0);
    EXPECT_NE(ui.screen.find("\nConnecting to server...\n"), std::string::npos);
    EXPECT_EQ(resolver.asked, "game.test");
    ASSERT_NE(links.last(), nullptr);
    EXPECT_EQ(links.last()->started_address, "127.0.0.1");
    EXPECT_EQ(links.last()->started_port, 3103);
    window->connect_to_server(4000);
    EXPECT_EQ(links.links.size(), 1u) << "a second connect while a socket exists is refused";
}

// With the lookup failing, no link is made. Both the plain screen text and the painted text with
// its {Y} and {N} markup carry the log-in hint, hint buttons 0 and 11 become Connect and Quit, and
// input history switches to the disconnected set.
TEST_F(ConnectionTest, LookupFailureShowsTheDisconnectedDisplay) {
    resolver.works = false;
    window->connect_to_server(0);
    EXPECT_TRUE(links.links.empty());
    EXPECT_NE(ui.screen.find("\n\nUnable to look up address for game server.\n\nTo log in again, type '"
                             "connect' or use the File / Connect menu option.\n\n"),
              std::string::npos)
        << ui.screen;
    EXPECT_NE(ui.painted.find("type '{Y}connect{N}' or use the {Y}File / Connect{N} menu option."),
              std::string::npos);
    EXPECT_TRUE(ui.called("hint:0:Connect:connect"));
    EXPECT_TRUE(ui.called("hint:11:Quit:quit"));
    EXPECT_EQ(ui.current_history, "disconnected");
}

// A name without an IPv4 address connects to its IPv6 address; the link is
// named by the host as configured.
TEST_F(ConnectionTest, NameWithOnlyAnIPv6AddressConnectsToIt) {
    // Only resolve_ipv6 is overridden; setting works to false makes the inherited IPv4 lookup
    // fail, so the IPv6 answer is used.
    class v6_only : public fake_resolver {
      public:
        int resolve_ipv6(const char *, std::string *address) override {
            *address = "2001:db8::7";
            return 1;
        }
    } resolver_v6;
    resolver_v6.works = false;
    // A separate window logic over the fixture's ports, identity and links, but with this
    // resolver.
    main_window_logic logic(ui.ports(), ids, &links, &resolver_v6);
    logic.connect_to_server(0);
    ASSERT_NE(links.last(), nullptr);
    EXPECT_EQ(links.last()->started_address, "2001:db8::7");
    EXPECT_EQ(links.last()->started_host, "game.test");
}

// The single version info joins three fields with '|': the version string, a uuid-shaped
// identifier and the client name. Authentication also moves input history to the connected set.
TEST_F(ConnectionTest, AuthenticationSendsOneVersionInfoAndSwitchesHistory) {
    fake_link *link = connect_and_authenticate();
    ASSERT_EQ(link->version_infos.size(), 1u);
    EXPECT_EQ(link->version_infos[0], "1.102-w32-rc2|0f8e1c2a-1111-2222-3333-444455556666|palVent");
    EXPECT_EQ(ui.current_history, "connected");
    EXPECT_TRUE(window->is_connected());
}

// A null failure reason is recorded as "(none)". The closed text and the loss of the socket come
// only once link_closed reports the link gone.
TEST_F(ConnectionTest, ConnectFailureTextsThenClosedDisplay) {
    window->connect_to_server(0);
    fake_link *link = links.last();
    window->connection().link_connect_failed(link, nullptr);
    EXPECT_NE(ui.screen.find("Unable to connect to remote server.\nPlease check your network connection.\n"),
              std::string::npos);
    ASSERT_FALSE(link->closes.empty());
    EXPECT_EQ(link->closes[0], "failed:(none)");
    window->connection().link_closed(link);
    EXPECT_NE(ui.screen.find("\n\nConnection to server closed.\n\n\nTo log in again"), std::string::npos);
    EXPECT_FALSE(window->connection().has_socket());
}

// A connect that fails before any network work (no descriptor, network
// unreachable) shows its own reason, gives the link up at once and lets the
// next connect start; the given-up link's close is not shown again.
TEST_F(ConnectionTest, ConnectThatFailsAtOnceHoldsNothing) {
    // A start result of 0 makes the fake factory fail the start at once with the given reason,
    // which the player sees in parentheses. The link is closed once and marked abandoned, so its
    // later link_closed adds no text. Setting the result back to 1 lets the next connect make a
    // second link and hold it.
    links.next_start_result = 0;
    links.next_start_failure = "network unreachable";
    window->connect_to_server(0);
    fake_link *failed = links.last();
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(window->connection().has_socket());
    ASSERT_EQ(failed->closes.size(), 1u);
    EXPECT_TRUE(failed->abandoned);
    EXPECT_NE(ui.screen.find("\n\nUnable to connect to remote server (network unreachable).\n\nTo log in again"),
              std::string::npos)
        << ui.screen;
    EXPECT_EQ(ui.screen.find("Unable to look up address"), std::string::npos);
    ui.forget();
    window->connection().link_closed(failed);
    EXPECT_EQ(ui.screen.find("To log in again"), std::string::npos) << ui.screen;

    links.next_start_result = 1;
    window->connect_to_server(0);
    EXPECT_EQ(links.links.size(), 2u);
    EXPECT_TRUE(window->connection().has_socket());
}

// A configured key file that cannot be used stops the connect with the
// factory's text, which names the file.
TEST_F(ConnectionTest, KeyFileRefusalIsShownInsteadOfTheLookupText) {
    // Setting a refusal makes the factory decline before any link exists; its text replaces the
    // lookup failure.
    links.refusal = "Unable to read the client key file '/k/client.key': No such file or directory.";
    window->connect_to_server(0);
    EXPECT_TRUE(links.links.empty());
    EXPECT_NE(ui.screen.find(links.refusal), std::string::npos) << ui.screen;
    EXPECT_EQ(ui.screen.find("Unable to look up address"), std::string::npos);
}

// The changed-key report shows both fingerprints; "//trust" trusts the
// refused key of that host and port and connects again; with nothing refused
// it says so.
TEST_F(ConnectionTest, ChangedKeyTextAndTrust) {
    // Refused entries are keyed "host:port" and hold the trusted and offered fingerprints, 64
    // characters each. The key-changed reason suppresses the network-connection advice. The first
    // "//trust" trusts exactly that key and reconnects to the same host and port. After that
    // connection is closed, a second "//trust" finds nothing refused and starts no link.
    window->connect_to_server(4000);
    fake_link *link = links.last();
    links.refused["game.test:4000"] = {std::string(64, 'a'), std::string(64, 'b')};
    window->connection().link_connect_failed(link, peer_trust_key_changed);
    window->connection().link_closed(link);
    EXPECT_NE(ui.screen.find("The key of the game server game.test:4000 has changed since you last connected.\n"
                             "Trusted key (SHA-256): " +
                             std::string(64, 'a') + "\nOffered key (SHA-256): " + std::string(64, 'b') + "\n"),
              std::string::npos)
        << ui.screen;
    EXPECT_EQ(ui.screen.find("Please check your network connection."), std::string::npos);
    window->process_command_line("//trust", true);
    EXPECT_EQ(links.trusted, std::vector<std::string>{"game.test:4000"});
    ASSERT_EQ(links.links.size(), 2u);
    EXPECT_EQ(links.last()->started_port, 4000);
    EXPECT_EQ(links.last()->started_host, "game.test");
    window->connection().close_connection("x");
    window->process_command_line("//trust", true);
    EXPECT_NE(ui.screen.find("There is no refused server key to trust.\n"), std::string::npos);
    EXPECT_EQ(links.links.size(), 2u);
}

// send_command returns 1 for a sent line and 0 for a null one, and appends the newline itself.
TEST_F(ConnectionTest, CommandsLeaveAsTextBlocksWithALineEnd) {
    fake_link *link = connect_and_authenticate();
    EXPECT_EQ(window->connection().send_command("look"), 1);
    EXPECT_EQ(window->connection().send_command(nullptr), 0);
    ASSERT_EQ(link->text_blocks.size(), 1u);
    EXPECT_EQ(link->text_blocks[0], "look\n");
}

// A line of exactly command_limit characters goes out as a 5999-byte block ending in '\n', so the
// limit is the 5998 the refusal text names. One character more returns 0, and a 9000-character
// typed line is refused with its length shown, so only the first block reaches the link.
TEST_F(ConnectionTest, TooLongCommandIsRefusedNeverSentWithoutItsLineEnd) {
    fake_link *link = connect_and_authenticate();
    std::string fits(connection_manager::command_limit, 'a');
    std::string too_long(connection_manager::command_limit + 1, 'b');
    EXPECT_EQ(window->connection().send_command(fits.c_str()), 1);
    EXPECT_EQ(window->connection().send_command(too_long.c_str()), 0);
    window->process_command_line(std::string(9000, 'c').c_str(), true);
    ASSERT_EQ(link->text_blocks.size(), 1u);
    EXPECT_EQ(link->text_blocks[0].size(), 5999u);
    EXPECT_EQ(link->text_blocks[0].back(), '\n');
    EXPECT_NE(ui.screen.find("Sorry, that command is too long to send (9000 characters, at most 5998).\n"),
              std::string::npos);
}

// With no link, both sends are dropped: send_command returns 0 and no link is created.
TEST_F(ConnectionTest, SendingWithoutConnectionIsDropped) {
    EXPECT_EQ(window->connection().send_command("look"), 0);
    window->connection().send_version_info("x");
    EXPECT_TRUE(links.links.empty());
}

// The first two misses show the lag warning; the third closes the link as a keepalive timeout
// without a third warning. After link_closed, the timed-out text follows the second warning and
// close_reason is null.
TEST_F(ConnectionTest, KeepaliveTwoWarningsThenTimeout) {
    fake_link *link = connect_and_authenticate();
    connection_manager &m = window->connection();
    const std::string warning = "Warning - network lag, unable contact server.  Retrying.";
    ui.forget();
    m.keepalive_report(link, true, 0, 0, 0, 0);
    m.keepalive_report(link, true, 0, 0, 0, 0);
    EXPECT_TRUE(link->closes.empty());
    m.keepalive_report(link, true, 0, 0, 0, 0);
    ASSERT_EQ(link->closes.size(), 1u);
    EXPECT_EQ(link->closes[0], "failed:rpc keepalive timeout");
    m.link_closed(link);
    size_t first = ui.screen.find(warning);
    ASSERT_NE(first, std::string::npos);
    size_t second = ui.screen.find(warning, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(ui.screen.find(warning, second + 1), std::string::npos);
    EXPECT_NE(ui.screen.find("\n\nNetwork connection timed out.\n\n", second), std::string::npos);
    EXPECT_FALSE(window->is_connected());
    EXPECT_EQ(link->close_reason, nullptr);
}

// A successful report sets the miss count back to 0 and passes its first latency figure, 42, to
// the ping display, so one later miss only warns.
TEST_F(ConnectionTest, KeepaliveSuccessResetsTheCountAndReportsPing) {
    fake_link *link = connect_and_authenticate();
    connection_manager &m = window->connection();
    m.keepalive_report(link, true, 0, 0, 0, 0);
    m.keepalive_report(link, true, 0, 0, 0, 0);
    m.keepalive_report(link, false, 42, 40, 38, 37);
    EXPECT_EQ(link->keepalive_miss_count, 0);
    EXPECT_TRUE(ui.called("ping:42"));
    m.keepalive_report(link, true, 0, 0, 0, 0);
    EXPECT_TRUE(link->closes.empty()) << "a single later miss only warns";
}

// "//disconnect" requests a delayed close, and has_socket is false at once, before link_closed
// arrives. The later close then shows the closed text rather than a disconnecting notice.
TEST_F(ConnectionTest, DisconnectShowsClosedTextNotDisconnecting) {
    fake_link *link = connect_and_authenticate();
    window->process_command_line("//disconnect", true);
    ASSERT_EQ(link->closes.size(), 1u);
    EXPECT_EQ(link->closes[0], "delayed:close_connection");
    EXPECT_FALSE(window->connection().has_socket());
    window->connection().link_closed(link);
    EXPECT_NE(ui.screen.find("\n\nConnection to server closed.\n\n"), std::string::npos);
    EXPECT_EQ(ui.screen.find("Disconnecting."), std::string::npos);
    EXPECT_EQ(ui.current_history, "disconnected");
}

// After "connect" starts a new link, a late link_closed for the old one leaves the new socket held
// and unclosed, with no log-in text.
TEST_F(ConnectionTest, LateCloseOfAnOldSocketKeepsTheNewConnection) {
    fake_link *old_link = connect_and_authenticate();
    window->process_command_line("//disconnect", true);
    window->process_command_line("connect", true);
    fake_link *new_link = links.last();
    ASSERT_NE(old_link, new_link);
    ui.forget();
    window->connection().link_closed(old_link);
    EXPECT_TRUE(window->connection().has_socket());
    EXPECT_TRUE(new_link->closes.empty());
    EXPECT_EQ(ui.screen.find("To log in again"), std::string::npos);
}

// The four latency slots are observed, its recent average, peer, and the peer's recent average.
// Each is printed right-aligned in seven columns, which 1234567 just fills; before any data the
// window says so instead.
TEST_F(ConnectionTest, LatencyReportTexts) {
    window->report_latency();
    EXPECT_EQ(ui.screen, "\nSorry, you're not connected to any server.\n");
    fake_link *link = connect_and_authenticate();
    ui.forget();
    window->process_command_line("//lag", false);
    EXPECT_EQ(ui.screen, "\nSorry, connection latency data not yet available.\n");
    link->has_latency = true;
    link->latency[0] = 12;
    link->latency[1] = 15;
    link->latency[2] = 9;
    link->latency[3] = 1234567;
    ui.forget();
    window->process_command_line("//ping", false);
    EXPECT_EQ(ui.screen, "\nObserved latency:      12 ms     Recent average:      15 ms\n"
                         "Peer latency:           9 ms     Recent average: 1234567 ms\n");
}

} // namespace

#include "net/dns_cache.h"
#include "session/dns_host_resolver.h"

namespace {

// A resolver stub that finds no address for any name; it is installed for one lookup and reset
// with nullptr afterwards.
int no_such_host(const char *, sockaddr_in *) { return 0; }

TEST(DnsHostResolver, DottedQuadAndFailedLookup) {
    dns_host_resolver resolver;
    uint32_t address = 0;
    ASSERT_EQ(resolver.resolve("127.0.0.1", &address), 1);
    EXPECT_EQ(address, 0x7f000001u);
    dns_set_resolver(no_such_host);
    EXPECT_EQ(resolver.resolve("no-such-host.invalid", &address), 0);
    dns_set_resolver(nullptr);
}

} // namespace
