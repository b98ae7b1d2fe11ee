/*
 * Tests vesk_tcp_socket, whose calls each take a wait argument. start_nonblocking_connect connects
 * and, if enable_ssl was called first, also performs the TLS handshake within that wait.
 * nonblocking_read and nonblocking_write then move data and record failures in last_read_error and
 * last_error. In each failure case shown, the descriptor ends at -1 and the state unconnected.
 * silent_listener gives a peer that never answers, and read_all gathers a reply over several
 * reads.
 */
#include "net_test_support.h"

#include "net/peer_trust.h"
#include "net/socket_errors.h"
#include "net/vesk_tcp_socket.h"

#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

sockaddr_in loopback() {
    sockaddr_in a;
    make_ipv4_address("127.0.0.1", 0, &a);
    return a;
}

// Reads until n bytes or the connection ends.
std::string read_all(vesk_tcp_socket &s, size_t n) {
    std::string got;
    char buffer[4096];
    // At most 200 reads. A negative result means the connection ended and stops the loop; a zero
    // read appends nothing.
    for (int i = 0; i < 200 && got.size() < n; ++i) {
        int r = s.nonblocking_read(buffer, sizeof buffer, 50);
        if (r < 0)
            break;
        got.append(buffer, r);
    }
    return got;
}

// A plain listener that accepts and then does nothing at all.
struct silent_listener {
    silent_listener() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback();
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        // Nothing ever calls accept or writes, so connections sit in the kernel's queue and never
        // hear a byte back.
        listen(fd, 4);
        socklen_t len = sizeof a;
        // Binding port 0 lets the system choose a free port, which is read back here.
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~silent_listener() { close(fd); }
    int fd, port;
};

class TcpSocket : public TrustedNetTest {};

} // namespace

TEST_F(TcpSocket, TlsRoundTripWithOpensslServerAndCleanEnd) {
    test_certificate cert;
    openssl_server server(cert, "-tls1_3");
    ASSERT_TRUE(server.ready());
    vesk_tcp_socket s;
    ASSERT_EQ(s.enable_ssl(), 1);
    ASSERT_EQ(s.start_nonblocking_connect(loopback(), server.port, 5000), 1) << s.last_error;
    EXPECT_EQ(s.state, vesk_tcp_socket::STATE_CONNECTED);
    EXPECT_EQ(s.nonblocking_write("GET /x\n", 7, 1000), 7);
    EXPECT_EQ(server.wait_output(7), "GET /x\n");
    server.send("reply line\n");
    EXPECT_EQ(read_all(s, 11), "reply line\n");
    char buffer[16];
    // With nothing pending, a read returns 0 rather than -1: no data is not an error.
    EXPECT_EQ(s.nonblocking_read(buffer, sizeof buffer, 10), 0);
    // A second enable_ssl on a TLS socket returns 0 and leaves ssl_wanted set.
    EXPECT_EQ(s.enable_ssl(), 0);
    EXPECT_TRUE(s.ssl_wanted);
    server.kill_now();
    int r = 0;
    for (int i = 0; i < 100 && r == 0; ++i)
        r = s.nonblocking_read(buffer, sizeof buffer, 50);
    // After the server dies the read gives -1 with last_read_error 0, an end of connection rather
    // than an error code, and the socket is closed.
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s.last_read_error, 0);
    EXPECT_EQ(s.state, vesk_tcp_socket::STATE_UNCONNECTED);
    EXPECT_EQ(s.descriptor.fd, -1);
}

TEST_F(TcpSocket, PlainConnectionRefused) {
    vesk_tcp_socket s;
    EXPECT_EQ(s.start_nonblocking_connect(loopback(), free_loopback_port(), 1000), -1);
    EXPECT_EQ(s.last_error, SOCKET_ERROR_REFUSED);
    EXPECT_EQ(s.state, vesk_tcp_socket::STATE_UNCONNECTED);
    EXPECT_EQ(s.descriptor.fd, -1);
}

TEST_F(TcpSocket, TlsHandshakeThatNeverAnswersIsBoundedByTheWait) {
    silent_listener silent;
    vesk_tcp_socket s;
    s.enable_ssl();
    auto start = std::chrono::steady_clock::now();
    // The TCP connect completes but the handshake is never answered, so only the 300 wait ends it.
    // The three-second bound shows the wait covers the handshake as well.
    EXPECT_EQ(s.start_nonblocking_connect(loopback(), silent.port, 300), -1);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(s.last_error, SOCKET_ERROR_TIMEOUT);
    EXPECT_EQ(s.state, vesk_tcp_socket::STATE_UNCONNECTED);
    EXPECT_EQ(s.descriptor.fd, -1);
    EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST_F(TcpSocket, HandshakeWithTheAcceptingSideWithinTheWait) {
    test_server server(server_context());
    vesk_tcp_socket s;
    s.enable_ssl();
    // The server side only answers when its world ticks: a zero wait ends
    // the handshake as timed out.
    EXPECT_EQ(s.start_nonblocking_connect(loopback(), server.port(), 0), -1);
    EXPECT_EQ(s.last_error, SOCKET_ERROR_TIMEOUT);
    std::thread server_ticks([] {
        for (int i = 0; i < 300; ++i) {
            tick_world();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ASSERT_EQ(s.start_nonblocking_connect(loopback(), server.port(), 5000), 1);
    server_ticks.join();
    EXPECT_EQ(s.state, vesk_tcp_socket::STATE_CONNECTED);
    s.close();
}

TEST_F(TcpSocket, ReadAndWriteRefusedWhenNotConnected) {
    vesk_tcp_socket s;
    char buffer[4];
    EXPECT_EQ(s.nonblocking_read(buffer, 4, 0), -1);
    EXPECT_EQ(s.last_read_error, SOCKET_ERROR_NOT_CONNECTED);
    EXPECT_EQ(s.nonblocking_write("x", 1, 0), -1);
    EXPECT_EQ(s.last_error, SOCKET_ERROR_NOT_CONNECTED);
    // A never-connected socket polls as unconnected.
    EXPECT_EQ(s.connection_poll(), vesk_tcp_socket::STATE_UNCONNECTED);
}

TEST_F(TcpSocket, PinnedKeyMismatchRefusesTheConnection) {
    test_certificate cert;
    openssl_server server(cert, "-tls1_2");
    ASSERT_TRUE(server.ready());
    // A pin of 64 'f' characters does not match the server's key, so the handshake is refused as a
    // changed key and the descriptor closed.
    store.set_pin("127.0.0.1", server.port, std::string(64, 'f').c_str());
    vesk_tcp_socket s;
    s.enable_ssl();
    EXPECT_EQ(s.start_nonblocking_connect(loopback(), server.port, 5000), -1);
    EXPECT_EQ(s.trust_failure, peer_trust_key_changed);
    EXPECT_EQ(s.descriptor.fd, -1);
}

TEST_F(TcpSocket, ConnectThatNothingAnswersTimesOut) {
    // A listener whose accept queue is full drops further connection
    // attempts, so the third connect gets no answer at all.
    silent_listener full;
    listen(full.fd, 0);
    vesk_tcp_socket filler[2];
    for (vesk_tcp_socket &f : filler)
        f.start_nonblocking_connect(loopback(), full.port, 200);
    vesk_tcp_socket s;
    EXPECT_EQ(s.start_nonblocking_connect(loopback(), full.port, 300), -1);
    EXPECT_EQ(s.last_error, SOCKET_ERROR_TIMEOUT);
    EXPECT_EQ(s.state, vesk_tcp_socket::STATE_UNCONNECTED);
    EXPECT_EQ(s.descriptor.fd, -1);
    for (vesk_tcp_socket &f : filler)
        f.close();
}
