// The RPC socket in the socket world against the test game server over
// loopback TLS.
#include <gtest/gtest.h>

#include <string>

#include "core/vesk_time.h"
#include "net/ssl_context.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/vesk_server_rpc_socket.h"
#include "rpc_test_support.h"
#include "testserver_process.h"

namespace {

// A global, because on_connect is a plain function with no user pointer; SetUp resets it for each
// test.
struct connect_log {
    int calls = 0;
    std::string peer, failure;
} outcome;

// Null peer or failure strings are stored as empty strings.
void on_connect(vesk_server_rpc_socket *, const char *peer, const char *failure) {
    outcome.calls++;
    outcome.peer = peer ? peer : "";
    outcome.failure = failure ? failure : "";
}

class text_collector : public vesk_rpc_channel_packet_handler<vesk_client_rpc::text_block> {
  public:
    explicit text_collector(std::string &all) : vesk_rpc_channel_packet_handler("text_block"), all(all) {}
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::text_block &m) override {
        // Texts are appended, so a test searches the whole stream for a phrase.
        all += m.text();
    }
    std::string &all;
};

class RpcSocket : public ::testing::Test {
  protected:
    void SetUp() override {
        outcome = connect_log();
        // SSL must be set up before any socket is made.
        ASSERT_EQ(1, init_ssl());
    }
    void TearDown() override {
        // Sockets are destroyed before the server stops.
        destroy_all_sockets();
        server.stop();
    }
    bool start(const std::string &scenario_text) {
        // The scenario text goes to a temp file whose path is passed to the server.
        std::string path = temp_dir() + "/s.txt";
        write_file(path, scenario_text);
        return server.start({"--scenario", path});
    }
    vesk_server_rpc_socket *connect() {
        auto *s = new vesk_server_rpc_socket(0, &test_client_key(), &test_root_key(), 1, on_connect);
        s->clear_status_reported();
        EXPECT_EQ(1, s->start_connection("127.0.0.1", server.port));
        return s;
    }
    // World passes as the main loop tick runs them, until done or timeout.
    template <class F> bool ticks_until(F done, int timeout_ms = 5000) {
        return run_socket_world_until(done, timeout_ms);
    }
    testserver_process server;
};

TEST_F(RpcSocket, AuthenticatesExchangesAndCloses) {
    // The server sends a greeting once connected and answers "ping me" with "pong".
    ASSERT_TRUE(start("text \"hello from the server\\n\"\non \"ping me\" text \"pong\\n\"\n"));
    vesk_server_rpc_socket *s = connect();
    std::string text;
    s->iface().register_packet_handler(new text_collector(text));
    ASSERT_TRUE(ticks_until([] { return outcome.calls > 0; }));
    EXPECT_EQ("", outcome.failure);
    EXPECT_EQ("palvent test server", outcome.peer);
    EXPECT_STREQ("palvent test server", s->peer_name());
    EXPECT_STREQ("rpc", s->kind_name());
    ASSERT_TRUE(ticks_until([&] { return text.find("hello from the server") != std::string::npos; }));
    vesk_client_rpc::text_block cmd;
    cmd.set_text("ping me\n");
    ASSERT_EQ(1, s->iface().tx_send_packet("text_block", cmd));
    ASSERT_TRUE(ticks_until([&] { return text.find("pong") != std::string::npos; }));

    // Keepalive: the 30th pulse sends the ping; the server answers. An
    // answer read in the millisecond the ping left measures nothing (a
    // round trip of 0 ms is taken for a clock fault), so a later ping (at
    // most 33 pulses on) may have to measure it.
    auto measured = [&] {
        int a, b, c, d;
        return s->get_latency(&a, &b, &c, &d) != 0;
    };
    for (int i = 0; i < 30; i++)
        s->pulse();
    // Up to three more pings follow, each 33 pulses on. The first two waits are 2000 ms and the
    // last 5000 ms.
    for (int ping = 1; ping < 4 && !ticks_until(measured, ping < 3 ? 2000 : 5000); ping++)
        for (int i = 0; i < 33; i++)
            s->pulse();
    ASSERT_TRUE(measured());
    // The server must have logged the ping it received.
    EXPECT_TRUE(server.wait_for("RECV transaction rpc/ping", 2000));

    s->close_delayed("test done");
    // After close_delayed, sends are refused, and closing does not call on_connect a second time.
    EXPECT_EQ(0, s->iface().tx_send_packet("text_block", cmd));
    ASSERT_TRUE(ticks_until([&] { return !socket_world_contains(s); }));
    EXPECT_EQ(1, outcome.calls);
}

TEST_F(RpcSocket, NackReportsOnceAndCloses) {
    // The server's nack text ends up in the failure after a fixed prefix.
    ASSERT_TRUE(start("handshake nack \"no valid protocols\"\n"));
    vesk_server_rpc_socket *s = connect();
    ASSERT_TRUE(ticks_until([&] { return !socket_world_contains(s); }));
    EXPECT_EQ(1, outcome.calls);
    EXPECT_EQ("server had no matching protocols: no valid protocols", outcome.failure);
}

TEST_F(RpcSocket, ForeignRootRefused) {
    // The server presents a key signed by a different root, which the client refuses.
    ASSERT_TRUE(start("handshake foreign_root\n"));
    vesk_server_rpc_socket *s = connect();
    ASSERT_TRUE(ticks_until([&] { return !socket_world_contains(s); }));
    EXPECT_EQ(1, outcome.calls);
    EXPECT_EQ("Bad Server Public Key", outcome.failure);
}

TEST_F(RpcSocket, DamagedFrameAfterAuthenticationClosesWithoutSecondReport) {
    // Authentication succeeds and is reported once with no failure. The damaged header that
    // follows closes the socket without a second report.
    ASSERT_TRUE(start("text \"x\"\nfault header\n"));
    vesk_server_rpc_socket *s = connect();
    ASSERT_TRUE(ticks_until([&] { return !socket_world_contains(s); }));
    EXPECT_EQ(1, outcome.calls);
    EXPECT_EQ("", outcome.failure);
}

TEST_F(RpcSocket, NothingListeningReportsConnectFailure) {
    ASSERT_TRUE(start("text \"x\"\n"));
    // The port is kept and the server stopped, so nothing listens on it when the socket connects.
    int port = server.port;
    server.stop();
    auto *s = new vesk_server_rpc_socket(0, &test_client_key(), &test_root_key(), 1, on_connect);
    s->start_connection("127.0.0.1", port);
    ASSERT_TRUE(ticks_until([&] { return outcome.calls > 0; }));
    EXPECT_NE("", outcome.failure);
    // transport_failed removes the socket from the world after the failure has been reported.
    s->transport_failed(nullptr);
    ticks_until([&] { return !socket_world_contains(s); });
}

TEST_F(RpcSocket, WriteIsRefused) {
    auto *s = new vesk_server_rpc_socket(0, &test_client_key(), &test_root_key(), 1, on_connect);
    // write() returns 0; the socket is then ended with transport_failed without ever connecting.
    EXPECT_EQ(0, s->write("text"));
    s->transport_failed("done");
}

} // namespace
