/*
 * Drives recording_socket clients end to end over loopback. They run against an external OpenSSL
 * server for two TLS versions, and against the program's own test_server with or without a TLS
 * context. Raw vesk_socket_buffer writes are tried on socket pairs. connect_client, queue and
 * tick_until feed each test, and fields such as received, transport_failures, connect_failures and
 * requeued carry the results out. The cases pin the exact failure and close texts, check that
 * large and slow transfers arrive byte for byte, and cover delayed closes, pending connects,
 * decrypted data held inside TLS and partial writes.
 */
#include "net_test_support.h"

#include "net/peer_trust.h"
#include "net/socket_errors.h"
#include "net/ssl_context.h"
#include "net/vesk_server_socket.h"

#include <cstring>
#include <unistd.h>

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

// Parameterised by the protocol flag handed to the external OpenSSL server. The instantiation
// below runs each test with -tls1_2 and again with -tls1_3.
class StreamTls : public TrustedNetTest, public ::testing::WithParamInterface<const char *> {};

} // namespace

TEST_P(StreamTls, OpensslServerPrintsExactlyWhatWasSentAndItsRepliesArrive) {
    test_certificate cert;
    openssl_server server(cert, GetParam());
    ASSERT_TRUE(server.ready());
    recording_socket *client = connect_client(server.port, 1);
    // On failure, the first connect-failure reason is streamed, or nothing if there was none.
    ASSERT_EQ(client->connected_count, 1) << (client->connect_failures.empty() ? "" : client->connect_failures[0]);
    EXPECT_EQ(client->state, SOCKET_STATE_CONNECTED);

    // 100000 patterned bytes follow the request line, so the payload spans many TLS records.
    std::string sent = "REQUEST vesk_proto_rpc_1.0\n" + pattern_bytes(100000, 3);
    client->queue(sent);
    // unsent() reaching zero means the client has handed over everything; only then is the
    // server's output awaited at its exact length.
    ASSERT_TRUE(tick_until([&] { return client->unsent() == 0; }));
    EXPECT_EQ(server.wait_output(sent.size()), sent);

    server.send("ACK vesk_proto_rpc_1.0\n");
    // 23 is the length of the ACK line. Waiting for at least that many lets any extra bytes show
    // up as a mismatch below.
    ASSERT_TRUE(tick_until([&] { return client->received.size() >= 23; }));
    EXPECT_EQ(client->received, "ACK vesk_proto_rpc_1.0\n");
    EXPECT_TRUE(client->transport_failures.empty());
}

TEST_P(StreamTls, ServerKilledMidSessionGivesTheCloseReason) {
    test_certificate cert;
    openssl_server server(cert, GetParam());
    ASSERT_TRUE(server.ready());
    recording_socket *client = connect_client(server.port, 1);
    ASSERT_EQ(client->connected_count, 1);
    client->queue("hello\n");
    ASSERT_TRUE(tick_until([&] { return client->unsent() == 0; }));
    ASSERT_EQ(server.wait_output(6), "hello\n");
    server.send("last words before dying\n");
    ASSERT_TRUE(tick_until([&] { return client->received.size() >= 24; }));
    // The server dies without a TLS close, so the client gets "ssl close on read syscall". The 24
    // bytes it already had stay in received.
    server.kill_now();
    ASSERT_TRUE(tick_until([&] { return !client->transport_failures.empty(); }));
    EXPECT_EQ(client->transport_failures[0], "ssl close on read syscall");
    EXPECT_EQ(client->received, "last words before dying\n");
    // One more tick reaps the failed client from the world.
    tick_world();
    EXPECT_FALSE(socket_world_contains(client));
}

TEST_P(StreamTls, DataSentJustBeforeTheCloseIsDeliveredFirst) {
    SSL_CTX *ctx = server_context();
    test_server server(ctx);
    recording_socket *client = connect_client(server.port(), 1);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->state == SOCKET_STATE_CONNECTED; }));
    std::string reply = pattern_bytes(300000, 9);
    server.last()->queue(reply);
    // close_delayed comes straight after queuing. All 300000 bytes must still reach the client
    // before the TLS close, which it reports as "ssl close on read".
    server.last()->close_delayed("done");
    ASSERT_TRUE(tick_until([&] { return !client->transport_failures.empty(); }));
    EXPECT_EQ(client->received.size(), reply.size());
    // Compared inside EXPECT_TRUE so a mismatch does not print 300000 bytes.
    EXPECT_TRUE(client->received == reply);
    EXPECT_EQ(client->transport_failures[0], "ssl close on read");
}

INSTANTIATE_TEST_SUITE_P(Versions, StreamTls, ::testing::Values("-tls1_2", "-tls1_3"));

TEST_F(NetTest, ConnectionRefusedIsTheConnectFailureReason) {
    int port = free_loopback_port();
    recording_socket *client = connect_client(port, 1);
    // Nothing listens on a free loopback port. The connect ends in exactly one failure with the
    // refused text, and no connected callback.
    ASSERT_EQ(client->connect_failures.size(), 1u);
    EXPECT_EQ(client->connect_failures[0], "connection refused");
    EXPECT_EQ(client->connected_count, 0);
}

TEST_F(NetTest, PendingConnectTimesOutAfterTenSeconds) {
    manual_clock clock;
    recording_socket *client = new recording_socket(0, 1);
    // A literal address that routes nowhere is not allowed here; a pending
    // connect is made by hand instead.
    client->state = SOCKET_STATE_TCP_CONNECTING;
    // The state, deadline, descriptor and peer address are set by hand in place of
    // start_connection. Advancing the clock to exactly the deadline is enough for process_sockets
    // to fail the connect.
    client->connect_deadline = clock.seconds() + 10;
    ASSERT_EQ(client->descriptor.create(), 1);
    make_ipv4_address("127.0.0.1", free_loopback_port(), &client->peer_address);
    clock.advance_seconds(10);
    process_sockets();
    ASSERT_EQ(client->connect_failures.size(), 1u);
    EXPECT_EQ(client->connect_failures[0], "connection start timed out");
}

TEST_F(NetTest, StartConnectionRefusesBadPortsAndNonLiteralAddresses) {
    log_capture log;
    recording_socket *client = new recording_socket(0, 1);
    // Port 0 is refused before any descriptor is made: the state stays idle, fd stays -1 and the
    // log names the bad port.
    EXPECT_EQ(client->start_connection("127.0.0.1", 0), 0);
    EXPECT_EQ(client->state, SOCKET_STATE_IDLE);
    EXPECT_EQ(client->descriptor.fd, -1);
    EXPECT_NE(log.text().find("Invalid port number passed in to start_connection()"), std::string::npos);
    // Only numeric addresses pass. A host name and a malformed literal both return 0 without
    // opening a descriptor.
    EXPECT_EQ(client->start_connection("localhost", 3103), 0);
    EXPECT_EQ(client->start_connection("0177.0.0.1x", 3103), 0);
    EXPECT_EQ(client->descriptor.fd, -1);
}

TEST_F(NetTest, WritableWhileConnectPendingFinishesConnectAndWritesNothing) {
    test_server server(nullptr);
    recording_socket *client = new recording_socket(0, 0);
    client->queue("must wait for the connection");
    ASSERT_EQ(client->start_connection("127.0.0.1", server.port()), 1);
    // Straight to the write pass, as when the descriptor turns writable
    // before process_sockets ran.
    while (client->state == SOCKET_STATE_TCP_CONNECTING) {
        int asked = client->buffers_asked;
        write_sockets();
        EXPECT_EQ(client->buffers_asked, asked);
    }
    EXPECT_EQ(client->connected_count, 1);
    // taken is still 0 after the connect: the 28 queued bytes go out only in later ticks, as the
    // server's count confirms.
    EXPECT_EQ(client->taken, 0u);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->received.size() == 28; }));
}

TEST_F(NetTest, FourMegabytesThroughSmallSendBufferAndSlowReaderArriveExactly) {
    SSL_CTX *ctx = server_context();
    test_server server(ctx);
    recording_socket *client = connect_client(server.port(), 1);
    ASSERT_EQ(client->connected_count, 1);
    int small = 8192;
    // A small send buffer makes the kernel take the TLS writes in part, so buffers get held back
    // in requeued.
    setsockopt(client->descriptor.fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->state == SOCKET_STATE_CONNECTED; }));
    recording_socket *peer = server.last();
    peer->read_limit = 16000; // a slow reader: at most 16000 bytes a tick
    std::string data = pattern_bytes(4 << 20, 5);
    client->queue(data);
    int partial_writes = 0;
    EXPECT_TRUE(tick_until(
        [&] {
            // Counts the ticks on which a partly written buffer was held back. The expectation
            // below needs at least one, so the partial-write path is really exercised.
            partial_writes += client->requeued != nullptr;
            return peer->received.size() >= data.size();
        },
        200000, 0));
    EXPECT_GT(partial_writes, 0) << peer->received.size() << " " << client->taken << " " << client->state << " "
                                 << peer->state;
    EXPECT_EQ(peer->received.size(), data.size());
    EXPECT_TRUE(peer->received == data);
    EXPECT_TRUE(client->transport_failures.empty());
    EXPECT_TRUE(peer->transport_failures.empty());
}

TEST_F(NetTest, PeerResetWhileWritingIsATransportFailureNotADeadProcess) {
    SSL_CTX *ctx = server_context();
    test_server server(ctx);
    recording_socket *client = connect_client(server.port(), 1);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->state == SOCKET_STATE_CONNECTED; }));
    recording_socket *peer = server.last();
    client->queue(pattern_bytes(8 << 20, 7));
    tick_world();
    // Reset: close with unread data and a zero linger.
    linger hard{1, 0};
    setsockopt(peer->descriptor.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    peer->descriptor.close();
    peer->transport_failed("test reset");
    ASSERT_TRUE(tick_until([&] { return !client->transport_failures.empty(); }));
    const std::string &reason = client->transport_failures[0];
    // Which of the three reasons appears depends on where the client was when the reset landed: in
    // a write, in a read, or in the write poll.
    EXPECT_TRUE(reason == "write failed" || reason == "connection aborted/reset" ||
                reason == "write select exception")
        << reason;
}

TEST_F(NetTest, CloseDelayedFlushesQueuedOutputThenSendsTheTlsClose) {
    SSL_CTX *ctx = server_context();
    test_server server(ctx);
    recording_socket *client = connect_client(server.port(), 1);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->state == SOCKET_STATE_CONNECTED; }));
    recording_socket *peer = server.last();
    std::string data = pattern_bytes(200000, 11);
    client->queue(data);
    client->close_delayed("player quit");
    // The state turns idle at once while the queued output still drains. The client leaves the
    // world only after flushing, and the peer then sees the TLS close.
    EXPECT_EQ(client->state, SOCKET_STATE_IDLE);
    ASSERT_TRUE(tick_until([&] { return !socket_world_contains(client); }));
    ASSERT_TRUE(tick_until([&] { return !peer->transport_failures.empty(); }));
    EXPECT_TRUE(peer->received == data);
    EXPECT_EQ(peer->transport_failures[0], "ssl close on read");
}

TEST_F(NetTest, RecursiveCloseFromInsideACloseReactionIsDropped) {
    struct closing_socket : recording_socket {
        closing_socket() : recording_socket(0, 0) {}
        // This override calls transport_failed from inside the close reaction. That inner call
        // must be dropped: no failure is recorded, and the close time stays ten seconds after now.
        void do_delayed_close(const char *reason) override {
            recording_socket::do_delayed_close(reason);
            transport_failed("from inside");
        }
    };
    manual_clock clock;
    closing_socket *s = new closing_socket;
    s->close_delayed("outer");
    EXPECT_TRUE(s->transport_failures.empty());
    EXPECT_EQ(s->close_time, clock.seconds() + 10);
}

TEST_F(NetTest, DecryptedBytesWaitingInTlsAreReadWithoutSocketReadiness) {
    test_server server(server_context());
    recording_socket *client = connect_client(server.port(), 1);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->state == SOCKET_STATE_CONNECTED; }));
    // One record of 5000 bytes, taken 100 bytes a tick: after the first read
    // the rest sits decrypted inside TLS and the descriptor is not readable.
    client->read_limit = 100;
    std::string reply = pattern_bytes(5000, 13);
    server.last()->queue(reply);
    // 5000 bytes at 100 a tick needs 50 ticks, well under the 500 allowed. The reads must go on
    // while the descriptor itself no longer signals readiness.
    ASSERT_TRUE(tick_until([&] { return client->received.size() == reply.size(); }, 500));
    EXPECT_TRUE(client->received == reply);
}

TEST(SocketBuffer, FatalTlsErrorIsAFailureNotZeroBytesWritten) {
    ASSERT_EQ(init_ssl(), 1);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const char garbage[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
    // Non-TLS bytes wait at the other end, so the handshake started inside the write meets a fatal
    // protocol error.
    ASSERT_EQ(write(pair[1], garbage, sizeof garbage - 1), (ssize_t)(sizeof garbage - 1));
    SSL *ssl = SSL_new(vesk_ssl_client_context());
    SSL_set_fd(ssl, pair[0]);
    SSL_set_connect_state(ssl);
    vesk_network_socket socket;
    socket.fd = pair[0];
    vesk_socket_buffer *b = socket_buffer_get();
    std::memcpy(b->data, "0123456789", 10);
    b->length = 10;
    // The fatal error gives -1 and leaves sent at 0, instead of passing for zero bytes written.
    EXPECT_EQ(b->try_write(ssl, socket), -1);
    EXPECT_EQ(b->sent, 0);
    socket_buffer_put(b);
    SSL_free(ssl);
    socket.close();
    close(pair[1]);
}

TEST(SocketBuffer, PartialPlainWriteKeepsTheRestForLater) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair), 0);
    vesk_network_socket socket;
    socket.fd = pair[0];
    std::string all;
    int results[3] = {0, 0, 0};
    // Fill the pair until a buffer is only partly taken.
    for (int i = 0; i < 1000; ++i) {
        vesk_socket_buffer *b = socket_buffer_get();
        std::string chunk = pattern_bytes(30000, i);
        std::memcpy(b->data, chunk.data(), chunk.size());
        // 30000 fits in the uint16_t length field.
        b->length = (uint16_t)chunk.size();
        int r = b->try_write(nullptr, socket);
        results[r + 1]++;
        if (r == 1) {
            all += chunk;
            // Drain the peer, then the rest goes at the next attempt.
            std::string got;
            char scrap[65536];
            ssize_t n;
            // The pair is non-blocking, so each drain loop ends once nothing is left to read.
            while ((n = read(pair[1], scrap, sizeof scrap)) > 0)
                got.append(scrap, n);
            // After draining, the kept rest goes out in full, and the bytes read must equal every
            // chunk in order.
            EXPECT_EQ(b->try_write(nullptr, socket), 0);
            while ((n = read(pair[1], scrap, sizeof scrap)) > 0)
                got.append(scrap, n);
            EXPECT_TRUE(got == all);
            socket_buffer_put(b);
            break;
        }
        all += chunk;
        socket_buffer_put(b);
    }
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[2], 1);
    socket.close();
    close(pair[1]);
}

TEST_F(NetTest, OneReadableMomentTakesEveryRecordThatHasArrived) {
    test_server server(server_context());
    recording_socket *client = connect_client(server.port(), 1);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() && server.last()->state == SOCKET_STATE_CONNECTED; }));
    recording_socket *peer = server.last();
    client->read_limit = 0; // hold back while the peer sends
    std::string reply = pattern_bytes(100000, 17);
    peer->queue(reply);
    // Wait until the peer has sent everything, then 50 ms more for the records to reach the
    // client's socket. A single read_sockets must then take all 100000 bytes.
    ASSERT_TRUE(tick_until([&] { return peer->unsent() == 0 && peer->requeued == nullptr; }));
    usleep(50000);
    client->read_limit = 256 * 1024;
    read_sockets();
    EXPECT_EQ(client->received.size(), reply.size());
    EXPECT_TRUE(client->received == reply);
}
