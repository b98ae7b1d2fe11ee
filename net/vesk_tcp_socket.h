// TCP client connection, optionally with TLS, outside the socket world: every
// call waits in poll(2) for at most the given milliseconds (negative: no
// limit) and returns what happened. For code that may wait, such as the HTTP
// client on its worker thread. Belongs to the thread that made it.
#pragma once

#include "net/vesk_network_socket.h"

#include <netinet/in.h>
#include <openssl/ssl.h>

class vesk_tcp_socket {
  public:
    enum {
        STATE_UNCONNECTED = 1,
        STATE_TCP_CONNECTING = 2,
        STATE_TLS_HANDSHAKING = 4,
        STATE_CONNECTED = 8,
    };

    vesk_tcp_socket();
    ~vesk_tcp_socket();
    vesk_tcp_socket(const vesk_tcp_socket &) = delete;
    vesk_tcp_socket &operator=(const vesk_tcp_socket &) = delete;

    int enable_ssl();
    int disable_ssl();
    // Host name for the TLS server-name extension and the trust check.
    void set_server_name(const char *host);

    // 1 connected (TLS finished where wanted), 0 TLS not finished (only from
    // connection_poll), -1 failed with the code in last_error. The TLS
    // handshake shares the same wait.
    int start_nonblocking_connect(const sockaddr_in &address, int port, int wait_ms);
    // Advances a pending connect or handshake without waiting; the state.
    int connection_poll();
    // Bytes read, 0 for nothing within the wait, -1 when the connection has
    // ended (last_read_error 0 for an orderly close).
    int nonblocking_read(void *buffer, int size, int wait_ms);
    // Bytes written, 0 for nothing within the wait, -1 when the connection
    // has ended.
    int nonblocking_write(const void *data, int length, int wait_ms);
    void close();

    SSL *ssl = nullptr;
    int ssl_wanted = 0;
    vesk_network_socket descriptor;
    sockaddr_in peer_address;
    int state = STATE_UNCONNECTED;
    int last_read_error = 0;
    int last_error = 0;
    // Why the server was not trusted, or null.
    const char *trust_failure = nullptr;

  private:
    int fail(int code, int *field);
    int tls_step(int wait_ms, int may_stay_pending);
    int tls_begin();
    int read_step(void *buffer, int size);
    int pending_connect_error();
    void report_ssl_error_line(int kind);

    char server_name[128] = "";
    int server_port = 0;
};
