// Stream socket: outgoing connect, TLS handshake on both sides, and taking
// over an accepted connection.
#include "net/vesk_server_socket_writeable.h"

#include "core/library_code_notify.h"
#include "net/net_clock.h"
#include "net/peer_trust.h"
#include "net/socket_errors.h"
#include "net/ssl_context.h"

#include <arpa/inet.h>
#include <cstring>
#include <openssl/err.h>

int vesk_server_socket_writeable::start_connection(const char *dotted_quad, int port) {
    // dotted_quad: an IPv4 address, or an IPv6 one.
    state = SOCKET_STATE_IDLE;
    start_failure = nullptr;
    // A port of zero or below is refused before any address is parsed or any descriptor is
    // touched, so an earlier descriptor survives this failure.
    if (port <= 0) {
        start_failure = "invalid port";
        library_code_notify("Invalid port number passed in to start_connection()", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_SERVER_SOCKET);
        return 0;
    }
    sockaddr_in address{};
    sockaddr_in6 address6{};
    int family = AF_INET;
    if (dotted_quad && std::strchr(dotted_quad, ':') && inet_pton(AF_INET6, dotted_quad, &address6.sin6_addr) == 1) {
        family = AF_INET6;
        address6.sin6_family = AF_INET6;
        address6.sin6_port = htons((uint16_t)port);
    } else if (!make_ipv4_address(dotted_quad, port, &address)) {
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                             "Error in start_connection(), '%s' is not a dotted quad address.",
                             dotted_quad ? dotted_quad : "(null)");
        start_failure = "not an IP address";
        return 0;
    }
    // Any descriptor left from an earlier start is closed first, because create only stores the
    // new descriptor and does not close an old one.
    descriptor.close();
    if (!descriptor.create(family)) {
        start_failure = socket_error_name(last_socket_error());
        library_code_notify("Error allocating socket in start_connection()", NOTIFY_HARDFAIL,
                            SOURCE_VESK_SERVER_SOCKET);
        library_code_notify("This is a critical error, please notify coder!", NOTIFY_HARDFAIL,
                            SOURCE_VESK_SERVER_SOCKET);
        return 0;
    }
    descriptor.set_nodelay();
    set_peer_address_text(dotted_quad);
    server_port = port;
    if (!descriptor.set_nonblocking())
        library_code_notify("Warning, unable to set non-blocking flag on new connecting socket.", NOTIFY_PWARN,
                            SOURCE_VESK_SERVER_SOCKET);
    // Both addresses are stored. On the IPv4 path address6 stays zeroed (family 0), and
    // connect_peer tests exactly that family field to choose which address to dial.
    peer_address = address;
    peer_address6 = address6;
    // The state is set before the first connect. The paths from here (connection_established,
    // start_ssl_connect, or a later check_connection through read_fd/write_fd) dispatch on it.
    state = SOCKET_STATE_TCP_CONNECTING;
    connect_error = 0;
    // A zero deadline makes the next check_connection report at once, because the current time is
    // always at least 0. Only the still-under-way branch below moves the deadline forward.
    connect_deadline = 0;
    int r = connect_peer();
    if (r == 0 || r == SOCKET_ERROR_IS_CONNECTED) {
        connection_established();
        return 1;
    }
    // A retryable code or "already" means the connect is still running. With a 10-second timeout
    // and a current time of 1000, the deadline becomes 1010. The world's read_fd/write_fd then
    // call check_connection until success, a hard error, or that deadline.
    if (socket_error_is_retryable(r) || r == SOCKET_ERROR_ALREADY) {
        connect_deadline = net_now_seconds() + socket_connect_timeout_seconds;
        return 1;
    }
    // The next check_connection reports the failure with its own text,
    // unless the caller gives the socket up first.
    connect_error = r;
    start_failure = socket_error_name(r);
    return 0;
}

// This repeats the connect on the pending descriptor each time it is called in TCP_CONNECTING.
// Success moves on through connection_established, and a non-retryable code ends the start with
// that code's name. A retryable code or "already" leaves everything as it is for the next call.
void vesk_server_socket_writeable::check_connection() {
    if (net_now_seconds() >= connect_deadline) {
        // A code kept by start_connection wins over the generic timeout text. This is how a
        // refused first connect is reported on the first check.
        start_connection_failed(connect_error ? socket_error_name(connect_error) : "connection start timed out");
        return;
    }
    int r = connect_peer();
    if (r == 0 || r == SOCKET_ERROR_IS_CONNECTED)
        connection_established();
    else if (!socket_error_is_retryable(r) && r != SOCKET_ERROR_ALREADY)
        start_connection_failed(socket_error_name(r));
}

int vesk_server_socket_writeable::connect_peer() {
    if (peer_address6.sin6_family == AF_INET6)
        return descriptor.connect(peer_address6);
    return descriptor.connect(peer_address);
}

// With a TLS object attached, finishing TCP only begins the client handshake, and success is
// reported later by ssl_try_connect. Without one, the socket is connected and success is reported
// now.
void vesk_server_socket_writeable::connection_established() {
    if (ssl) {
        start_ssl_connect();
        return;
    }
    state = SOCKET_STATE_CONNECTED;
    start_connection_success();
}

void vesk_server_socket_writeable::start_ssl_connect() {
    // The state is set before the checks, so even the failure paths below run with the state at
    // TLS_CONNECTING.
    state = SOCKET_STATE_TLS_CONNECTING;
    if (!ssl) {
        library_code_notify("Error in vesk_server_socket_writeable::start_ssl_connect(), no ssl context?",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        start_connection_failed("no ssl context?");
        return;
    }
    // SSL_clear resets the object for a new session on this socket. No handshake bytes move here;
    // ssl_try_connect drives them when the descriptor is next readable or writable.
    SSL_clear(ssl);
    if (SSL_set_cipher_list(ssl, vesk_ssl_cipher_list) != 1) {
        library_code_notify("Error in start_ssl_connect, unable to set cipher list?", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_SERVER_SOCKET);
        start_connection_failed("ssl cipher list failure");
        return;
    }
    if (SSL_set_fd(ssl, descriptor.fd) != 1) {
        library_code_notify("Error in vesk_server_socket_writeable::start_ssl_connect(), set_fd failed?",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        // If the descriptor cannot be bound, the TLS object is freed and the pointer cleared, so
        // later paths see a socket without TLS.
        SSL_free(ssl);
        ssl = nullptr;
        start_connection_failed("ssl set fd failed");
        return;
    }
    SSL_set_connect_state(ssl);
    // An explicit server_name takes precedence; when it is empty, the peer's address text is used.
    // This is the same choice that peer_trust_check makes after the handshake.
    peer_trust_set_server_name(ssl, server_name[0] ? server_name : peer_address_text);
}

void vesk_server_socket_writeable::ssl_try_connect() {
    ERR_clear_error();
    int r = SSL_connect(ssl);
    if (r > 0) {
        // Only a socket that was in a connecting state goes through the trust check. From any
        // other state, the finished handshake is reported as an accepted connection instead.
        int was_connecting = state == SOCKET_STATE_TLS_CONNECTING || state == SOCKET_STATE_TCP_CONNECTING;
        state = SOCKET_STATE_CONNECTED;
        if (!was_connecting) {
            report_connection_accepted();
            return;
        }
        const char *distrust = peer_trust_check(ssl, server_name[0] ? server_name : peer_address_text, server_port);
        if (distrust) {
            // An untrusted server never gets a byte of ours.
            start_connection_failed(distrust);
            transport_failed(distrust);
            return;
        }
        start_connection_success();
        return;
    }
    int kind = SSL_get_error(ssl, r);
    // A negative result with WANT_READ/WANT_WRITE means the handshake is waiting on the socket.
    // Returning leaves the state at TLS_CONNECTING, so the next readable or writable moment tries
    // again.
    if ((kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) && r < 0)
        return;
    // ZERO_RETURN means the peer sent a TLS close before the handshake finished.
    if (kind == SSL_ERROR_ZERO_RETURN) {
        start_connection_failed("controlled close on connect");
        return;
    }
    library_code_notify("Unexpected ssl close in vesk_server_socket_writeable::ssl_try_connect(), bailing.",
                        NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET);
    report_ssl_error_line(NOTIFY_PWARN, kind);
    start_connection_failed("unexpected ssl close");
}

// This takes over the accepted descriptor, leaving the wrapper passed in without one, and records
// the peer. Without a server context the socket is connected at once. With one, a new server-mode
// TLS object is attached and ssl_try_accept drives the handshake. It returns 0 only when that
// object cannot be made or bound.
int vesk_server_socket_writeable::accept_connection(vesk_network_socket &accepted, const sockaddr_in &peer,
                                                    SSL_CTX *server_context) {
    descriptor.adopt(accepted.release());
    descriptor.set_nonblocking();
    descriptor.set_nodelay();
    peer_address = peer;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    set_peer_address_text(text);
    if (!server_context) {
        state = SOCKET_STATE_CONNECTED;
        report_connection_accepted();
        return 1;
    }
    // Any TLS object from earlier use of this socket is freed before a new one replaces it.
    if (ssl)
        SSL_free(ssl);
    ssl = SSL_new(server_context);
    if (!ssl || SSL_set_fd(ssl, descriptor.fd) != 1) {
        library_code_notify("Error in vesk_server_socket_writeable::accept_connection(), no ssl context?",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        transport_failed("no ssl context?");
        return 0;
    }
    SSL_set_accept_state(ssl);
    state = SOCKET_STATE_TLS_ACCEPTING;
    return 1;
}

// Each call takes one step of the server handshake. On success the connection is reported as
// accepted. A negative WANT_READ/WANT_WRITE waits for the next readiness. Anything else is logged
// with the library's error line and fails the transport.
void vesk_server_socket_writeable::ssl_try_accept() {
    ERR_clear_error();
    int r = SSL_accept(ssl);
    if (r > 0) {
        state = SOCKET_STATE_CONNECTED;
        report_connection_accepted();
        return;
    }
    int kind = SSL_get_error(ssl, r);
    if ((kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) && r < 0)
        return;
    library_code_notify("Unexpected ssl close in vesk_server_socket_writeable::ssl_try_accept(), bailing.",
                        NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET);
    report_ssl_error_line(NOTIFY_PWARN, kind);
    transport_failed("ssl accept failed");
}
