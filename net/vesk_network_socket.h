// Thin wrapper of one stream socket descriptor. Every operation returns a
// non-negative result or one of the socket error codes (net/socket_errors.h).
#pragma once

#include <netinet/in.h>

// Once per process: makes sure a write to a dead peer cannot raise SIGPIPE.
// Returns 1.
int check_socket_stack_startup();

class vesk_network_socket {
  public:
    vesk_network_socket();

    // Stream socket (IPv4 unless family says AF_INET6), close-on-exec. 1 on
    // success, 0 on failure.
    int create(int family = AF_INET);
    int connect(const sockaddr_in &address);
    int connect(const sockaddr_in6 &address);
    // Bytes read, 0 for an orderly close, or an error code.
    int receive(void *buffer, int size);
    // Bytes written or an error code; never raises SIGPIPE.
    int send(const void *data, int length);
    void close();
    // Reads and drops what has already arrived, without waiting.
    void discard_pending_input();
    int set_blocking();
    int set_nonblocking();
    int set_nodelay();

    // Accepting side: bind to address:port (port 0 picks a free one) and
    // listen. 1 on success, otherwise an error code.
    int bind_and_listen(const sockaddr_in &address, int backlog);
    // The locally bound port in host order, or 0.
    int local_port() const;
    // Takes one waiting connection into *accepted (non-blocking,
    // close-on-exec). 1 when one was taken, otherwise an error code.
    int accept(vesk_network_socket *accepted, sockaddr_in *peer);

    // Hands the descriptor over to the caller, leaving -1 here.
    int release();
    void adopt(int descriptor);

    int fd;
};

// Waits up to timeout_ms (negative: no limit) for one descriptor. events are
// poll(2) bits; the result bits go to *revents. Returns 1 when something
// happened, 0 on time-out, or an error code.
int socket_poll_one(int fd, short events, int timeout_ms, short *revents);

// Fills an IPv4 address from a dotted quad in decimal and a port (host
// order). 1 on success, 0 when the text is not a dotted quad.
int make_ipv4_address(const char *dotted_quad, int port, sockaddr_in *out);
