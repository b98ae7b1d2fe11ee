// The player-visible side of connecting over real sockets: the client's RPC
// socket, the connection manager and the window logic against closed ports,
// openssl s_server and keys made by the openssl tool; trusted keys kept in
// the system configuration across two loads of it.
#include "../net/net_test_support.h"
#include "session_fakes.h"

#include "config/config_directory.h"
#include "config/system_config.h"
#include "net/peer_trust.h"
#include "rpc/rpc_keyring.h"
#include "session/dns_host_resolver.h"
#include "session/rpc_link/rpc_socket.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

size_t occurrences(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

// The window logic on the client's real RPC socket factory, with the
// built-in keys unless a test names key files.
class RealConnection : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        rpc_keyring_reset();
        char name[] = "/tmp/palvent_trust_test_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        vesk_client_forget_config_directory();
        unsetenv("APPDATA");
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        ASSERT_EQ(vesk_client_set_up_config_directory("SableRune"), 1);
        ids.server_host = "localhost";
        ids.uuid = "DFLTtest";
        make_window("", "");
    }
    void TearDown() override {
        window.reset();
        NetTest::TearDown();
        set_peer_trust_store(nullptr);
        rpc_keyring_reset();
        vesk_client_forget_config_directory();
        std::system(("rm -rf " + root).c_str());
    }
    void make_window(const std::string &root_key, const std::string &client_key) {
        window.reset();
        factory = std::make_unique<rpc_socket_factory>(root_key, client_key, &targets);
        window = std::make_unique<main_window_logic>(ui.ports(), ids, factory.get(), &resolver);
    }
    // A new run of the client: the system configuration loaded from its file
    // and made the trust store.
    void load_system_config() {
        set_peer_trust_store(nullptr);
        config = std::make_unique<vesk_client_system_config>();
        config->load_system_config_file("sable_rune.cfg");
        set_peer_trust_store(config.get());
    }
    // Connects to port and ticks until the attempt has ended one way or the
    // other: transport connected, or the socket given up.
    void connect(int port) {
        window->connect_to_server(port);
        tick_until([&] { return window->is_connected() || !window->connection().has_socket(); });
    }
    void disconnect() {
        window->connection().close_connection("done");
        tick_until([&] { return world_is_empty(); });
    }
    static bool world_is_empty() {
        tick_world();
        return socket_world_count() == 0;
    }

    std::string root;
    recording_ports ui;
    session_identity ids;
    receive_targets targets;
    dns_host_resolver resolver;
    std::unique_ptr<rpc_socket_factory> factory;
    std::unique_ptr<main_window_logic> window;
    std::unique_ptr<vesk_client_system_config> config;
};

TEST_F(RealConnection, RefusedConnectTellsThePlayerOnceAndTheNextConnectWorks) {
    load_system_config();
    int port = free_loopback_port();
    connect(port);
    EXPECT_FALSE(window->connection().has_socket());
    EXPECT_EQ(occurrences(ui.screen, "Unable to connect to remote server."), 1u) << ui.screen;
    EXPECT_EQ(occurrences(ui.screen, "Connection to server closed."), 1u) << ui.screen;

    test_certificate cert;
    openssl_server server(cert, "-tls1_3", port);
    ASSERT_TRUE(server.ready());
    connect(port);
    EXPECT_TRUE(window->is_connected()) << ui.screen;
}

TEST_F(RealConnection, ConnectWithoutADescriptorHasItsOwnTextAndHoldsNothing) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' checks open descriptors of their own (a pipe to probe
    // memory), so with none left they report good objects as bad.
    GTEST_SKIP() << "needs descriptors the sanitizer runtime takes";
#endif
    load_system_config();
    // A literal address: the name lookup needs no descriptor either.
    ids.server_host = "127.0.0.1";
    make_window("", "");
    test_certificate cert;
    openssl_server server(cert, "-tls1_3");
    ASSERT_TRUE(server.ready());
    rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
    // No descriptor above the highest one open now can be made.
    int highest = dup(0);
    ASSERT_GE(highest, 0);
    close(highest);
    rlimit tight = old_limit;
    tight.rlim_cur = highest;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    window->connect_to_server(server.port);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old_limit), 0);
    EXPECT_FALSE(window->connection().has_socket());
    EXPECT_NE(ui.screen.find("Unable to connect to remote server (out of file descriptors)."), std::string::npos)
        << ui.screen;
    EXPECT_EQ(ui.screen.find("Unable to look up address"), std::string::npos);
    tick_until([&] { return world_is_empty(); });
    EXPECT_EQ(occurrences(ui.screen, "To log in again"), 1u) << "the given-up socket's close is not shown again";

    connect(server.port);
    EXPECT_TRUE(window->is_connected()) << ui.screen;
}

TEST_F(RealConnection, KeyFileThatCannotBeUsedIsNamedAtConnect) {
    load_system_config();
    std::string garbage = root + "/garbage.key";
    std::ofstream(garbage) << "not a key\n";
    const struct {
        std::string root_key, client_key, text;
    } cases[] = {
        {"", root + "/missing.key",
         "Unable to read the client key file '" + root + "/missing.key': No such file or directory."},
        {root + "/none/root.key", "",
         "Unable to read the root key file '" + root + "/none/root.key': No such file or directory."},
        {"", garbage, "The client key file '" + garbage + "' does not hold a valid key."},
    };
    for (const auto &c : cases) {
        rpc_keyring_reset();
        ui.forget();
        make_window(c.root_key, c.client_key);
        window->connect_to_server(free_loopback_port());
        EXPECT_NE(ui.screen.find(c.text), std::string::npos) << ui.screen;
        EXPECT_EQ(ui.screen.find("check your network connection"), std::string::npos) << ui.screen;
        EXPECT_FALSE(window->connection().has_socket());
    }
}

// First connection pins the key under the configured host name and saves
// it; after a restart the same key connects, a changed one is refused with
// both fingerprints and nothing written, and "//trust" accepts it.
TEST_F(RealConnection, PinSurvivesARestartChangedKeyNeedsTrust) {
    load_system_config();
    test_certificate first_cert, second_cert;
    int port = 0;
    {
        openssl_server first(first_cert, "-tls1_3");
        ASSERT_TRUE(first.ready());
        port = first.port;
        connect(port);
        ASSERT_TRUE(window->is_connected()) << ui.screen;
        disconnect();
    }
    std::string first_key = openssl_key_fingerprint(first_cert.cert);
    ASSERT_EQ(first_key.size(), 64u);

    load_system_config(); // the next run of the client
    ASSERT_NE(config->get_pinned_server_key("localhost", port), nullptr);
    EXPECT_EQ(config->get_pinned_server_key("localhost", port), first_key);
    EXPECT_EQ(config->get_pinned_server_key("127.0.0.1", port), nullptr) << "pinned by name, not address";
    {
        openssl_server again(first_cert, "-tls1_3", port);
        ASSERT_TRUE(again.ready());
        connect(port);
        ASSERT_TRUE(window->is_connected()) << ui.screen;
        disconnect();
    }

    openssl_server impostor(second_cert, "-tls1_3", port);
    ASSERT_TRUE(impostor.ready());
    ui.forget();
    std::string hooked;
    window->set_key_change_hook([&](const std::string &text) { hooked = text; });
    connect(port);
    EXPECT_FALSE(window->connection().has_socket());
    std::string second_key = openssl_key_fingerprint(second_cert.cert);
    EXPECT_NE(ui.screen.find("The key of the game server localhost:" + std::to_string(port) + " has changed"),
              std::string::npos)
        << ui.screen;
    EXPECT_NE(ui.screen.find("Trusted key (SHA-256): " + first_key), std::string::npos) << ui.screen;
    EXPECT_NE(ui.screen.find("Offered key (SHA-256): " + second_key), std::string::npos) << ui.screen;
    EXPECT_NE(ui.screen.find("type '//trust'"), std::string::npos);
    EXPECT_EQ(ui.screen.find("check your network connection"), std::string::npos);
    EXPECT_NE(hooked.find(second_key), std::string::npos) << "the window is asked to offer the new key";
    EXPECT_EQ(impostor.output(), "") << "nothing reaches a server whose key is not trusted";
    load_system_config();
    EXPECT_EQ(config->get_pinned_server_key("localhost", port), first_key) << "a refused key is not saved";

    // A server button cannot accept a key; the typed command can.
    window->process_command_line("//trust", false, command_origin::server_button);
    EXPECT_FALSE(window->connection().has_socket());
    window->process_command_line("//trust", true);
    tick_until([&] { return window->is_connected() || !window->connection().has_socket(); });
    EXPECT_TRUE(window->is_connected()) << ui.screen;
    load_system_config();
    EXPECT_EQ(config->get_pinned_server_key("localhost", port), second_key);
}

// An IPv6 server address connects over IPv6; the key is pinned under it.
TEST_F(RealConnection, IPv6AddressConnects) {
    load_system_config();
    ids.server_host = "::1";
    make_window("", "");
    test_certificate cert;
    openssl_server server(cert, "-tls1_3", 0, true);
    ASSERT_TRUE(server.ready());
    connect(server.port);
    EXPECT_TRUE(window->is_connected()) << ui.screen;
    load_system_config();
    EXPECT_EQ(config->get_pinned_server_key("::1", server.port), openssl_key_fingerprint(cert.cert));
}

// A certificate from the configured authority for the host name replaces
// the pin, so a renewed certificate with a new key keeps working.
TEST_F(RealConnection, RenewedCertificateFromTheAuthorityIsAccepted) {
    test_authority authority;
    test_certificate leaf("localhost", authority), renewed("localhost", authority);
    load_system_config();
    config->set_tls_ca_file(authority.cert.c_str());
    load_system_config();
    int port = 0;
    {
        openssl_server server(leaf, "-tls1_3");
        ASSERT_TRUE(server.ready());
        port = server.port;
        connect(port);
        ASSERT_TRUE(window->is_connected()) << ui.screen;
        disconnect();
    }
    EXPECT_EQ(config->get_pinned_server_key("localhost", port), openssl_key_fingerprint(leaf.cert));
    openssl_server server(renewed, "-tls1_3", port);
    ASSERT_TRUE(server.ready());
    connect(port);
    EXPECT_TRUE(window->is_connected()) << ui.screen;
    load_system_config();
    EXPECT_EQ(config->get_pinned_server_key("localhost", port), openssl_key_fingerprint(renewed.cert));
    EXPECT_NE(openssl_key_fingerprint(renewed.cert), openssl_key_fingerprint(leaf.cert));
}

} // namespace

namespace {

// A name the IPv4 lookup cannot resolve but that has an IPv6 address gets a
// text of its own; a name with no address at all stays a lookup failure.
TEST(DnsHostResolver, IPv6AddressesAreFoundWhenThereIsNoIPv4One) {
    dns_host_resolver resolver;
    std::string address;
    ASSERT_EQ(resolver.resolve_ipv6("::1", &address), 1);
    EXPECT_EQ(address, "::1");
    EXPECT_EQ(resolver.resolve_ipv6("no-such-host.invalid", &address), 0);
}

} // namespace
