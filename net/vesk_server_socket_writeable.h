// TCP stream socket of the socket world, optionally wrapped in TLS, driven
// by the main loop tick: non-blocking connect with a 10-second deadline,
// non-blocking TLS handshake (client or accepting side), reads into the layer
// above, pooled output buffers with partial-write requeueing, and a delayed
// close that flushes first or an immediate close after a failure.
#pragma once

#include "net/vesk_server_socket.h"
#include "net/vesk_socket_buffer.h"

enum socket_connection_state {
    SOCKET_STATE_IDLE = 0,
    SOCKET_STATE_TCP_CONNECTING = 1,
    SOCKET_STATE_TLS_CONNECTING = 3,
    SOCKET_STATE_TLS_ACCEPTING = 4,
    SOCKET_STATE_CONNECTED = 9,
};

// Seconds a TCP connect may stay pending, and a delayed close may flush.
const int socket_connect_timeout_seconds = 10;
const int socket_close_flush_seconds = 10;

class vesk_server_socket_writeable : public vesk_server_socket {
  public:
    // accept_port 0 for outgoing connections; use_ssl makes a TLS connection
    // object from the client context (make_ssl_capable).
    vesk_server_socket_writeable(int accept_port, int use_ssl);
    ~vesk_server_socket_writeable() override;

    void read_fd() override;
    virtual void process_input() {}
    virtual void pulse() {}
    virtual int write(const char *text);
    virtual void do_delayed_close(const char *reason);
    virtual void do_transport_failed_close(const char *reason);
    virtual void report_connection_accepted();
    virtual void start_connection_success();
    virtual void start_connection_failed(const char *reason);
    virtual int get_latency(int *my_latency, int *my_latency_avg, int *peer_latency, int *peer_latency_avg);
    virtual const char *pending_failure() { return nullptr; }
    virtual vesk_socket_buffer *next_outgoing_buffer() { return nullptr; }
    virtual void read_connected() {}
    virtual void write_fd();

    // Names the server for the TLS server-name extension and for the trust
    // check (pins are kept per host:port). Without it the dotted quad is used.
    void set_server_name(const char *host);

    // address must be a literal IPv4 address in decimal or a literal IPv6
    // address (without brackets). 1 when the connection is under way or
    // made, 0 when it could not be started; then start_failure_reason says
    // why.
    int start_connection(const char *address, int port);
    const char *start_failure_reason() const { return start_failure; }
    // Accepting side: takes over an accepted descriptor. With server_context
    // the TLS accept runs (state tls_accepting), otherwise connected at once.
    int accept_connection(vesk_network_socket &accepted, const sockaddr_in &peer, SSL_CTX *server_context);

    void close_delayed(const char *reason);
    void transport_failed(const char *reason);

    // Reads through TLS or directly until size bytes are in, or nothing more
    // is available; returns the count, or 0. Failures become transport_failed
    // or start_connection_failed; bytes read before a failure are returned
    // first and the failure acted on at the next call.
    int read_fd_raw(char *buffer, int size);
    void check_connection();
    void mark_outqueue_empty();
    int make_ssl_capable();

    int state = SOCKET_STATE_IDLE;
    int close_guard = 0;
    vesk_socket_buffer *requeued = nullptr;

  protected:
    void connection_established();
    void start_ssl_connect();
    void ssl_try_connect();
    void ssl_try_accept();
    void report_ssl_error_line(int flags, int kind);

  private:
    // A read failure found after bytes were already taken in one call.
    struct read_failure {
        int pending = 0;
        int while_connecting = 0;
        const char *reason = nullptr;
    };
    int read_step(char *buffer, int size, read_failure *failure);
    int ssl_read_step(char *buffer, int size, read_failure *failure);
    int plain_failure(int code, read_failure *failure);
    void act_on(read_failure &failure);
    int act_on_deferred_failure();
    void requeue_outgoing_frame(vesk_socket_buffer *buffer);

    read_failure deferred;
    int connect_error = 0;
    const char *start_failure = nullptr;
    // The IPv6 peer of an outgoing connection (family AF_INET6), else unused.
    sockaddr_in6 peer_address6{};
    int connect_peer();
    char reason_text[80];
    char server_name[128] = "";
    int server_port = 0;
};
