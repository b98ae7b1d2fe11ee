// The authenticated handshake in memory: success, and every fault with its
// exact failure text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rpc/rpc_memory_link.h"
#include "rpc_test_support.h"

namespace {

using vesk_rpc::vesk_rpc_channel_auth;

// A server (or client) that changes its handshake messages before sending.
class altered_channel : public vesk_rpc_channel_authenticated {
  public:
    // Passes the test root key as the trusted root for peer keys. The mode chooses client or
    // server, so the same class can alter either side's outgoing handshake.
    altered_channel(const vrk::key *own, int mode, std::function<void(vesk_rpc_channel_auth &)> alter)
        : vesk_rpc_channel_authenticated(own, &test_root_key(), mode), alter(std::move(alter)) {}
    // Called on each outgoing handshake message before it is sent. A null alter leaves every
    // message as it is, which is how the key-only tests get an unaltered peer.
    void adjust_outgoing_auth(vesk_rpc_channel_auth &msg) override {
        if (alter)
            alter(msg);
    }
    std::function<void(vesk_rpc_channel_auth &)> alter;
};

// Builds a server-mode altered channel. When own is null it uses the test server key, so a test
// can change the messages, the key, or both.
std::unique_ptr<vesk_rpc_channel_authenticated> altered_server(std::function<void(vesk_rpc_channel_auth &)> alter,
                                                               const vrk::key *own = nullptr) {
    return std::unique_ptr<vesk_rpc_channel_authenticated>(
        new altered_channel(own ? own : &test_server_key(), vesk_rpc_channel_base::mode_server, std::move(alter)));
}

// What one side's connect callback saw. calls lets a test check that the callback ran exactly
// once, even after further faults.
struct outcome {
    int calls = 0;
    std::string failure;
    std::string peer;
};

void record(void *user, rpc_channel_stack *, const char *peer, const char *failure) {
    outcome *o = static_cast<outcome *>(user);
    o->calls++;
    // Null texts become "", so a success can be checked with EXPECT_EQ against an empty string.
    o->failure = failure ? failure : "";
    o->peer = peer ? peer : "";
}

// Joins a standard client to the given server over an in-memory link and records both sides'
// callbacks. Member order matters: link is declared before the outcomes, but only their addresses
// are stored.
struct linked {
    explicit linked(std::unique_ptr<vesk_rpc_channel_authenticated> server)
        : link(client_channel(), std::move(server)) {
        link.client.set_connect_callback(record, &client);
        link.server.set_connect_callback(record, &server_side);
    }
    rpc_memory_link link;
    outcome client, server_side;
};

TEST(AuthChannel, HandshakeSucceeds) {
    linked l(server_channel());
    l.link.pump();
    EXPECT_EQ(1, l.link.client.is_authenticated());
    EXPECT_EQ(1, l.link.server.is_authenticated());
    EXPECT_EQ(1, l.client.calls);
    EXPECT_EQ("", l.client.failure);
    // Each side reports the other's key name as the peer.
    EXPECT_EQ("palvent test server", l.client.peer);
    EXPECT_EQ("palvent test client", l.server_side.peer);
    EXPECT_EQ(nullptr, l.link.client.pending_failure());
}

struct fault_case {
    const char *name;
    std::function<void(vesk_rpc_channel_auth &)> alter;
    const char *client_failure;
};

// Going by the cases below, message type 2 is the server's reply (nonce, public key, hash), type 4
// carries the verdict, and type 5 asks to close. Each fault is applied only to the server's
// message of that type, and only the client's failure text is checked.
TEST(AuthChannel, ServerFaultsFailClientWithExactText) {
    const fault_case cases[] = {
        {"15-character nonce",
         [](vesk_rpc_channel_auth &m) {
             if (m.auth_message_type() == 2)
                 m.set_server_nonce(m.server_nonce().substr(0, 15));
         },
         "Bad Server Nonce"},
        {"no nonce",
         [](vesk_rpc_channel_auth &m) {
             if (m.auth_message_type() == 2)
                 m.clear_server_nonce();
         },
         "Bad Server Nonce"},
        {"no public key",
         [](vesk_rpc_channel_auth &m) {
             if (m.auth_message_type() == 2)
                 m.clear_server_public_key();
         },
         "Bad Server Public Key"},
        {"garbled key text",
         [](vesk_rpc_channel_auth &m) {
             if (m.auth_message_type() == 2)
                 m.set_server_public_key("0:x:y:AAAA:");
         },
         "Bad Server Public Key"},
        {"bad hash",
         [](vesk_rpc_channel_auth &m) {
             // Drops the first four characters and appends four, so the length is the same but the
             // content is wrong. A length check alone would not catch this, so the hash itself
             // must be checked.
             if (m.auth_message_type() == 2)
                 m.set_server_hash(m.server_hash().substr(4) + "AAAA");
         },
         "Invalid Login"},
        {"verdict 2",
         [](vesk_rpc_channel_auth &m) {
             if (m.auth_message_type() == 4)
                 m.set_auth_verdict(2);
         },
         "Client Credentials Rejected"},
        {"close request",
         [](vesk_rpc_channel_auth &m) {
             if (m.auth_message_type() == 2) {
                 m.Clear();
                 m.set_auth_message_type(5);
             }
         },
         "Peer Requested Close"},
        {"verdict before nonce",
         [](vesk_rpc_channel_auth &m) {
             // A type 4 verdict sent in place of the type 2 message is out of order. It is refused
             // as a protocol error, not accepted as a verdict.
             if (m.auth_message_type() == 2) {
                 m.Clear();
                 m.set_auth_message_type(4);
                 m.set_auth_verdict(1);
             }
         },
         "Protocol Error"},
        {"unknown type",
         [](vesk_rpc_channel_auth &m) {
             if (m.auth_message_type() == 2)
                 m.set_auth_message_type(9);
         },
         "Protocol Error"},
    };
    // Each case uses a new link. The client must fail with one callback, and its transport end
    // must be closed with the same text as the reason.
    for (const fault_case &fc : cases) {
        linked l(altered_server(fc.alter));
        l.link.pump();
        EXPECT_EQ(0, l.link.client.is_authenticated()) << fc.name;
        EXPECT_EQ(1, l.client.calls) << fc.name;
        EXPECT_EQ(fc.client_failure, l.client.failure) << fc.name;
        EXPECT_TRUE(l.link.client_end.closed) << fc.name;
        EXPECT_EQ(fc.client_failure, l.link.client_end.close_reason) << fc.name;
    }
}

// The upper edge of the 15-character case: a 16-character nonce, left unchanged, passes. The hook
// only checks the size.
TEST(AuthChannel, SixteenCharacterNonceAccepted) {
    linked l(altered_server([](vesk_rpc_channel_auth &m) {
        if (m.auth_message_type() == 2) {
            EXPECT_EQ(16u, m.server_nonce().size());
        }
    }));
    l.link.pump();
    EXPECT_EQ(1, l.link.client.is_authenticated());
}

// After a bad server hash, the client sends a close request, so the server's own callback reports
// "Peer Requested Close".
TEST(AuthChannel, BadHashMakesClientSendClose) {
    linked l(altered_server([](vesk_rpc_channel_auth &m) {
        if (m.auth_message_type() == 2)
            m.set_server_hash("AAAA");
    }));
    l.link.pump();
    EXPECT_EQ("Invalid Login", l.client.failure);
    EXPECT_EQ("Peer Requested Close", l.server_side.failure);
}

// The server key is validly signed, but by a root the client does not trust. The client must
// refuse it at the public-key check.
TEST(AuthChannel, ForeignRootServerKeyRefused) {
    vrk::key foreign_root, foreign_server;
    ASSERT_EQ(1, vrk::generate(foreign_root, 1024, "foreign", "foreign_root"));
    ASSERT_EQ(1, vrk::generate(foreign_server, 1024, "foreign server", "fs"));
    ASSERT_EQ(1, vrk::add_signature(foreign_server, foreign_root));
    linked l(altered_server(nullptr, &foreign_server));
    l.link.pump();
    EXPECT_EQ("Bad Server Public Key", l.client.failure);
}

// Even the client's own key is refused when the server shows it as its own key.
TEST(AuthChannel, ServerShowingClientsOwnKeyRefused) {
    linked l(altered_server(nullptr, &test_client_key()));
    l.link.pump();
    EXPECT_EQ("Bad Server Public Key", l.client.failure);
}

// The reverse of the foreign-root case. A client whose key has an untrusted signature is rejected
// by the server, and the server's end closes with that reason.
TEST(AuthChannel, ClientWithForeignKeyIsRejected) {
    vrk::key foreign_root, foreign_client;
    ASSERT_EQ(1, vrk::generate(foreign_root, 1024, "foreign", "foreign_root"));
    ASSERT_EQ(1, vrk::generate(foreign_client, 1024, "foreign client", "fc"));
    ASSERT_EQ(1, vrk::add_signature(foreign_client, foreign_root));
    rpc_memory_link link(std::unique_ptr<vesk_rpc_channel_authenticated>(new vesk_rpc_channel_authenticated(
                             &foreign_client, &test_root_key(), vesk_rpc_channel_base::mode_client)),
                         server_channel());
    link.pump();
    EXPECT_EQ("Bad Client Public Key", link.server_end.close_reason);
    EXPECT_FALSE(link.client.is_authenticated());
}

// The client alters its type 3 message (its hash). The server closes with "Invalid Client
// Credentials", while the client is told "Client Credentials Rejected": each side has its own
// text.
TEST(AuthChannel, ServerRejectsBadClientHash) {
    rpc_memory_link link(std::unique_ptr<vesk_rpc_channel_authenticated>(
                             new altered_channel(&test_client_key(), vesk_rpc_channel_base::mode_client,
                                                 [](vesk_rpc_channel_auth &m) {
                                                     if (m.auth_message_type() == 3)
                                                         m.set_client_hash("AAAA");
                                                 })),
                         server_channel());
    outcome c;
    link.client.set_connect_callback(record, &c);
    link.pump();
    EXPECT_EQ("Invalid Client Credentials", link.server_end.close_reason);
    EXPECT_EQ("Client Credentials Rejected", c.failure);
}

TEST(AuthChannel, ApplicationDataBeforeAuthenticationIsProtocolError) {
    rpc_memory_link link(client_channel(), server_channel());
    outcome c;
    link.client.set_connect_callback(record, &c);
    // Let the negotiation and the hello through, then slip in a packet.
    link.move(link.client, link.server, link.server_end);
    link.move(link.server, link.client, link.client_end);
    link.move(link.client, link.server, link.server_end);
    rpc_frameinfo info;
    info.set_proto_name("vesk_client_rpc.text_block");
    info.set_rpc_service_name("text_block");
    info.set_message_kind(1);
    // Sent straight through the server's negotiation layer, which skips the auth layer, so the
    // client gets a non-auth frame while it is still authenticating.
    link.server.channel().negotiation().tx_send_block(info, "", 0);
    link.pump();
    EXPECT_EQ("Protocol Error", c.failure);
}

// Once a channel is authenticated, the layer above it may not send a frame marked as an auth
// frame. The send returns 0 and the channel fails.
TEST(AuthChannel, UpperLayerMayNotSendAuthFrames) {
    rpc_memory_link link(client_channel(), server_channel());
    link.pump();
    ASSERT_TRUE(link.client.is_authenticated());
    rpc_frameinfo info;
    info.set_auth_frame(1);
    EXPECT_EQ(0, link.client.channel().tx_send_block(info, "", 0));
    EXPECT_STREQ("Protocol Error", link.client.channel().failure_string());
}

TEST(AuthChannel, HelloIsFirstFrameAfterAck) {
    rpc_memory_link link(client_channel(), server_channel());
    // Bytes are drained and passed by hand instead of pumped, so each stage of the exchange can be
    // checked on its own.
    std::string first = link.drain(link.client);
    EXPECT_EQ("REQUEST vesk_proto_rpc_1.0\n", first);
    link.server.store_received(first.data(), first.size());
    std::string ack = link.drain(link.server);
    EXPECT_EQ("ACK vesk_proto_rpc_1.0\n", ack);
    link.client.store_received(ack.data(), ack.size());
    std::string hello = link.drain(link.client);
    vesk_proto_framer parse;
    // A separate framer decodes the client's output, which shows that the hello is a normal frame.
    parse.rx_store_framed_bytes(hello.data(), (uint32_t)hello.size());
    rpc_block b;
    ASSERT_EQ(1, parse.take_block(b));
    EXPECT_EQ(1, b.info->auth_frame());
    EXPECT_EQ("vesk_rpc.vesk_rpc_channel_auth", b.info->proto_name());
    vesk_rpc_channel_auth m;
    ASSERT_TRUE(m.ParseFromArray(b.payload.get(), (int)b.length));
    EXPECT_EQ(1, m.auth_message_type());
    // The hello carries a 16-byte client nonce. Its public key text starts with "0:" followed by
    // the client key's name.
    EXPECT_EQ(16u, m.client_nonce().size());
    EXPECT_EQ(0u, m.client_public_key().find("0:palvent test client:"));
}

// The first failure text stays. Later faults neither replace it nor call the callback again.
TEST(AuthChannel, SecondFailureKeepsFirstText) {
    rpc_memory_link link(client_channel(), altered_server([](vesk_rpc_channel_auth &m) {
                             if (m.auth_message_type() == 2)
                                 m.set_server_nonce("short");
                         }));
    outcome c;
    link.client.set_connect_callback(record, &c);
    link.pump();
    ASSERT_EQ("Bad Server Nonce", c.failure);
    // A damaged frame afterwards changes nothing.
    std::string junk(20, '\x01');
    // Junk goes straight into the framer, below the channel, after the channel has already failed.
    link.client.channel().negotiation().proto_framer().rx_store_framed_bytes(junk.data(), (uint32_t)junk.size());
    EXPECT_STREQ("Bad Server Nonce", link.client.channel().failure_string());
    EXPECT_EQ(1, c.calls);
}

// Corruption after a successful handshake closes the transport with the framer's text, but the
// connect callback, which has already reported success, is not called again.
TEST(AuthChannel, CorruptionAfterAuthenticationClosesWithoutSecondCallback) {
    linked l(server_channel());
    l.link.pump();
    ASSERT_TRUE(l.link.client.is_authenticated());
    std::string junk(20, '\x01');
    l.link.client.store_received(junk.data(), junk.size());
    l.link.pump();
    EXPECT_EQ(1, l.client.calls);
    EXPECT_EQ("receive data corruption", l.link.client_end.close_reason);
}

TEST(AuthChannel, NackReachesCallbackOnce) {
    // A server that refuses the protocol: answer the request line with NACK.
    rpc_memory_link link(client_channel(), server_channel());
    outcome c;
    link.client.set_connect_callback(record, &c);
    // Throws away the request line, so that the only reply the client sees is the injected NACK.
    link.drain(link.client);
    const char nack[] = "NACK no valid protocols\n";
    link.client.store_received(nack, sizeof nack - 1);
    link.pump();
    EXPECT_EQ(1, c.calls);
    // The text after NACK is added to the failure, and the transport close uses that same text.
    EXPECT_EQ("server had no matching protocols: no valid protocols", c.failure);
    EXPECT_EQ(c.failure, link.client_end.close_reason);
}

} // namespace
