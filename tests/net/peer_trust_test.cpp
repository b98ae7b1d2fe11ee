/*
 * Tests trust on first use of server keys: each test gets its own empty memory store. A first TLS
 * connection pins the SHA-256 of the server's public key, checked against openssl_key_fingerprint.
 * A different key later fails the connect with peer_trust_key_changed until
 * peer_trust_accept_offered_key takes it. A CA file in store.ca can vouch for a certificate that
 * names the host connected to. Servers are either openssl s_server processes or in-process
 * test_servers.
 */
#include "net_test_support.h"

#include "net/peer_trust.h"
#include "net/vesk_server_socket.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

class PeerTrust : public TrustedNetTest {
  protected:
    // Pins are keyed by host and port. The result of get_pin is ignored, and the tests expect ""
    // where no pin is kept for 127.0.0.1.
    std::string pin_for(int port) {
        std::string hex;
        store.get_pin("127.0.0.1", port, &hex);
        return hex;
    }
};

} // namespace

TEST_F(PeerTrust, FirstConnectionPinsTheServersKey) {
    test_certificate cert;
    openssl_server server(cert, "-tls1_3");
    ASSERT_TRUE(server.ready());
    recording_socket *client = connect_client(server.port, 1);
    ASSERT_EQ(client->connected_count, 1);
    std::string expected = openssl_key_fingerprint(cert.cert);
    // 64 hex characters are a full SHA-256 digest.
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(pin_for(server.port), expected);
}

TEST_F(PeerTrust, ChangedKeyIsRefusedUntilAcceptedDeliberately) {
    test_server first(server_context());
    int port = first.port();
    recording_socket *a = connect_client(port, 1);
    ASSERT_EQ(a->connected_count, 1);
    std::string pinned = pin_for(port);
    ASSERT_EQ(pinned.size(), 64u);
    // Both the client and the listener must leave the socket world so the port is free for the
    // impostor to bind.
    a->close_delayed("done");
    first.listener->close();
    ASSERT_TRUE(tick_until([&] { return !socket_world_contains(first.listener) && !socket_world_contains(a); }));

    // Same address and port, different key.
    test_server impostor(server_context(), port);
    ASSERT_EQ(impostor.port(), port);
    recording_socket *b = connect_client(port, 1);
    // The changed key is refused during the connect: no success callback, no byte taken from the
    // queue, and the stored pin unchanged.
    ASSERT_EQ(b->connect_failures.size(), 1u);
    EXPECT_EQ(b->connect_failures[0], peer_trust_key_changed);
    EXPECT_EQ(b->connected_count, 0);
    EXPECT_EQ(b->taken, 0u);
    EXPECT_EQ(pin_for(port), pinned);

    // Accepting replaces the pin with the key that was offered and refused.
    ASSERT_EQ(peer_trust_accept_offered_key("127.0.0.1", port), 1);
    EXPECT_NE(pin_for(port), pinned);
    recording_socket *c = connect_client(port, 1);
    EXPECT_EQ(c->connected_count, 1);
    EXPECT_TRUE(c->connect_failures.empty());
    // Gives 0 now that no refused key is waiting to be accepted.
    EXPECT_EQ(peer_trust_accept_offered_key("127.0.0.1", port), 0);
}

// A pin set beforehand that differs from the server's key fails the very first connection, and the
// check also holds over TLS 1.2.
TEST_F(PeerTrust, ConfiguredPinMustMatch) {
    test_certificate cert;
    openssl_server server(cert, "-tls1_2");
    ASSERT_TRUE(server.ready());
    store.set_pin("127.0.0.1", server.port, std::string(64, '0').c_str());
    recording_socket *client = connect_client(server.port, 1);
    ASSERT_EQ(client->connect_failures.size(), 1u);
    EXPECT_EQ(client->connect_failures[0], peer_trust_key_changed);
}

// A chain the CA file vouches for, for the name connected to, is trusted
// over a differing pin and becomes the pin; anything else falls back to the
// pin (trust on first use).
TEST_F(PeerTrust, CaVouchedKeyReplacesThePinOthersAreCheckedAgainstIt) {
    // Two separate certificates with the same name, so they have different keys.
    test_certificate trusted("game.example"), other("game.example");
    openssl_server good(trusted, "-tls1_3"), bad(other, "-tls1_3");
    ASSERT_TRUE(good.ready() && bad.ready());
    store.ca = trusted.cert;
    store.set_pin("game.example", good.port, std::string(64, '0').c_str());
    recording_socket *ok = new recording_socket(0, 1);
    // The server name, not the address, is the host under which the pin is kept, as get_pin below
    // shows.
    ok->set_server_name("game.example");
    ASSERT_EQ(ok->start_connection("127.0.0.1", good.port), 1);
    ASSERT_TRUE(tick_until([&] { return !ok->connect_failures.empty() || ok->connected_count; }));
    EXPECT_EQ(ok->connected_count, 1);
    std::string hex;
    ASSERT_EQ(store.get_pin("game.example", good.port, &hex), 1);
    // The vouched key has replaced the pin set beforehand.
    EXPECT_EQ(hex, openssl_key_fingerprint(trusted.cert));

    // Not vouched for and nothing pinned: trusted on first use.
    recording_socket *first = connect_client(bad.port, 1);
    EXPECT_EQ(first->connected_count, 1);
    EXPECT_EQ(pin_for(bad.port), openssl_key_fingerprint(other.cert));
}

// The CA file names game.example only, so a connection to other.example is checked against its pin
// and refused.
TEST_F(PeerTrust, CaFileVouchesOnlyForTheNameInTheCertificate) {
    test_certificate cert("game.example");
    openssl_server server(cert, "-tls1_3");
    ASSERT_TRUE(server.ready());
    store.ca = cert.cert;
    store.set_pin("other.example", server.port, std::string(64, '0').c_str());
    recording_socket *wrong = new recording_socket(0, 1);
    wrong->set_server_name("other.example");
    ASSERT_EQ(wrong->start_connection("127.0.0.1", server.port), 1);
    ASSERT_TRUE(tick_until([&] { return !wrong->connect_failures.empty() || wrong->connected_count; }));
    ASSERT_EQ(wrong->connect_failures.size(), 1u);
    EXPECT_EQ(wrong->connect_failures[0], peer_trust_key_changed);
    std::string pinned, offered;
    // Both the pinned and the offered fingerprint of the refused connection are reported.
    ASSERT_EQ(peer_trust_refused_key("other.example", server.port, &pinned, &offered), 1);
    EXPECT_EQ(pinned, std::string(64, '0'));
    EXPECT_EQ(offered, openssl_key_fingerprint(cert.cert));
    recording_socket *right = new recording_socket(0, 1);
    right->set_server_name("game.example");
    ASSERT_EQ(right->start_connection("127.0.0.1", server.port), 1);
    ASSERT_TRUE(tick_until([&] { return !right->connect_failures.empty() || right->connected_count; }));
    // The same server and CA file succeed under the name the certificate carries.
    EXPECT_EQ(right->connected_count, 1);
}

// A named connection sends that name as SNI and pins under it, not under 127.0.0.1.
TEST_F(PeerTrust, ServerNameIsSentForNamesOnly) {
    test_server server(server_context());
    recording_socket *named = new recording_socket(0, 1);
    named->set_server_name("game.example");
    ASSERT_EQ(named->start_connection("127.0.0.1", server.port()), 1);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->state == SOCKET_STATE_CONNECTED; }));
    const char *sent = SSL_get_servername(server.last()->ssl, TLSEXT_NAMETYPE_host_name);
    ASSERT_NE(sent, nullptr);
    EXPECT_STREQ(sent, "game.example");
    EXPECT_EQ(pin_for(server.port()), "");
    std::string hex;
    EXPECT_EQ(store.get_pin("game.example", server.port(), &hex), 1);

    recording_socket *literal = connect_client(server.port(), 1);
    ASSERT_EQ(literal->connected_count, 1);
    // Waits for the second accepted socket to be connected before its SSL object is read.
    ASSERT_TRUE(
        tick_until([&] { return server.accepted.size() == 2 && server.last()->state == SOCKET_STATE_CONNECTED; }));
    EXPECT_EQ(SSL_get_servername(server.last()->ssl, TLSEXT_NAMETYPE_host_name), nullptr);
}
