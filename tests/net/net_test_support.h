// Helpers of the network tests (time moves through tests/core/manual_clock.h): a world tick, a recording
// stream socket, an in-process TLS server and an openssl s_server process on
// 127.0.0.1.
#pragma once

#include "net/peer_trust.h"
#include "tests/core/manual_clock.h"
#include "net/vesk_listen_socket.h"
#include "net/vesk_server_socket_writeable.h"

#include <deque>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// One main loop tick of the socket world (read, process, pulse, write).
void tick_world();
// Ticks until done() or max_ticks, sleeping pause_ms between ticks. true if
// done.
bool tick_until(const std::function<bool()> &done, int max_ticks = 5000, int pause_ms = 1);

// A stream socket that records what happens to it and sends what it is given.
class recording_socket : public vesk_server_socket_writeable {
  public:
    recording_socket(int accept_port, int use_ssl) : vesk_server_socket_writeable(accept_port, use_ssl) {}

    void read_connected() override;
    vesk_socket_buffer *next_outgoing_buffer() override;
    void start_connection_success() override { connected_count++; }
    void start_connection_failed(const char *reason) override;
    void report_connection_accepted() override { accepted_count++; }
    void do_transport_failed_close(const char *reason) override;
    void do_delayed_close(const char *reason) override;

    void queue(const std::string &bytes) { outgoing.append(bytes); }
    size_t unsent() const { return outgoing.size() - taken; }

    std::string received;
    std::string outgoing;
    size_t taken = 0;
    int read_limit = 256 * 1024; // bytes taken per readable moment
    int connected_count = 0;
    int accepted_count = 0;
    int buffers_asked = 0;
    std::vector<std::string> connect_failures;
    std::vector<std::string> transport_failures;
    std::vector<std::string> delayed_closes;
};

// Accepting side for tests: a listening socket on 127.0.0.1 whose accepted
// connections are recording sockets (kept in accepted).
struct test_server {
    explicit test_server(SSL_CTX *context, int port = 0);
    ~test_server();
    int port() const { return listener->port(); }
    recording_socket *last() { return accepted.empty() ? nullptr : accepted.back(); }

    SSL_CTX *context;
    vesk_listen_socket *listener;
    std::vector<recording_socket *> accepted;
};

// Certificate and key files made with the openssl tool in a temp folder:
// self-signed, or (with an authority) a leaf signed by it.
struct test_certificate {
    explicit test_certificate(const char *common_name = "localhost");
    test_certificate(const char *common_name, const test_certificate &authority);
    ~test_certificate();
    std::string dir, cert, key;
};

// A small certificate authority made with the openssl tool.
struct test_authority : test_certificate {
    test_authority();
};

// openssl s_server on 127.0.0.1:port, quiet: it prints exactly the bytes it
// receives and sends what is written to its standard input.
struct openssl_server {
    // port 0 picks a free one; ipv6 listens on [::1] instead of 127.0.0.1.
    openssl_server(const test_certificate &cert, const char *tls_version_flag, int wanted_port = 0,
                   bool ipv6 = false);
    ~openssl_server();
    bool ready() const { return pid > 0 && port > 0; }
    void send(const std::string &text);
    std::string output() const;
    // Waits up to 5 s until the output holds at least n bytes.
    std::string wait_output(size_t n) const;
    void kill_now();

    pid_t pid = -1;
    int port = 0;
    int stdin_fd = -1;
    std::string out_file;
};

// A free TCP port on 127.0.0.1 (nothing listens on it afterwards).
int free_loopback_port();
// n bytes of a fixed pseudo-random pattern.
std::string pattern_bytes(size_t n, unsigned seed = 1);
// SHA-256 of a certificate's public key in DER, lower-case hex, computed by
// the openssl tool (not by the code under test); "" on failure.
std::string openssl_key_fingerprint(const std::string &cert_file);

#include <gtest/gtest.h>

// Every network test: TLS started, the world emptied afterwards, server
// contexts freed after the sockets that used them.
class NetTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    SSL_CTX *server_context(const char *cert_file = nullptr, const char *key_file = nullptr);
    // Connects a recording client to 127.0.0.1:port and ticks until it is
    // connected or failed.
    recording_socket *connect_client(int port, int use_ssl);

    std::vector<SSL_CTX *> contexts;
};

// A network test whose sockets check the server's key against a trust
// store of its own, empty at the start.
class TrustedNetTest : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        set_peer_trust_store(&store);
    }
    void TearDown() override {
        NetTest::TearDown();
        set_peer_trust_store(nullptr);
    }
    vesk_memory_trust_store store;
};

// Sends the library's reports to a temporary log file while it lives.
struct log_capture {
    log_capture();
    ~log_capture();
    std::string text() const;
    std::string file;
};
