// A non-blocking TLS stream over one TCP descriptor for the test game server
// and its test clients: the TLS contexts, the handshake step, reads, and
// writes that keep what the socket did not take.
#pragma once

#include <cstddef>
#include <string>

#include "rpc/rpc_support.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// Server context: certificate and key from PEM files; without cert_file a
// self-signed certificate, kept in cache_file (certificate and key in one
// PEM file) so that clients that pin the server's key on first use still
// trust it after a restart. A null cache_file makes a fresh one each time.
// Null on failure (error set).
SSL_CTX *tls_server_context(const char *cert_file, const char *key_file, std::string &error,
                            const char *cache_file = nullptr);
// Client context as the game client uses it: cipher list
// "HIGH:@STRENGTH:!aNULL", no certificate check.
SSL_CTX *tls_client_context();

// Listening socket on 127.0.0.1; port 0 picks a free port. -1 on failure.
int tcp_listen_loopback(int port, int &bound_port);
// The same on the IPv6 loopback address ::1.
int tcp_listen_loopback6(int port, int &bound_port);
// Blocking connect to 127.0.0.1:port, then non-blocking. -1 on failure.
int tcp_connect_loopback(int port);

class tls_stream {
  public:
    tls_stream(int fd, SSL_CTX *ctx, bool server);
    ~tls_stream();
    tls_stream(const tls_stream &) = delete;
    tls_stream &operator=(const tls_stream &) = delete;

    // Runs the handshake: 1 done, 0 in progress, -1 failed.
    int handshake();
    bool connected() const { return done; }
    // Reads up to size bytes: count, 0 when nothing now, -1 closed or failed.
    long read(char *buffer, size_t size);
    void queue(const char *bytes, size_t length) { out.append(bytes, length); }
    size_t queued() const { return out.size(); }
    // Writes queued bytes: 0 ok (maybe some left), -1 failed.
    int flush();
    // poll(2) events this stream waits for.
    short wanted_events() const;
    int fd() const { return sock; }
    std::string last_error;

  private:
    int sock;
    SSL *ssl;
    bool server;
    bool done = false;
    bool want_write = false;
    rpc_util::byte_queue out;
};
