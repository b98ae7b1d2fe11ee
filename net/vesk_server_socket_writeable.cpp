// Stream socket of the socket world: connecting, TLS handshake, reading,
// writing and closing.
#include "net/vesk_server_socket_writeable.h"

#include "core/library_code_notify.h"
#include "net/net_clock.h"
#include "net/peer_trust.h"
#include "net/socket_errors.h"
#include "net/ssl_context.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <openssl/err.h>

vesk_server_socket_writeable::vesk_server_socket_writeable(int port, int use_ssl)
    : vesk_server_socket(SOCKET_KIND_WRITEABLE) {
    accept_port = port;
    reason_text[0] = 0;
    if (use_ssl)
        make_ssl_capable();
}

vesk_server_socket_writeable::~vesk_server_socket_writeable() {
    socket_buffer_put(requeued);
    requeued = nullptr;
}

int vesk_server_socket_writeable::make_ssl_capable() {
    if (ssl) {
        library_code_notify("Error in vesk_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        return 1;
    }
    SSL_CTX *ctx = init_ssl() ? vesk_ssl_client_context() : nullptr;
    ssl = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl) {
        library_code_notify("Unable to allocate SSL struct in vesk_server_socket_writeable::make_ssl_capable()!",
                            NOTIFY_HARDFAIL, SOURCE_VESK_SERVER_SOCKET);
        return 0;
    }
    return 1;
}

void vesk_server_socket_writeable::set_server_name(const char *host) {
    std::snprintf(server_name, sizeof server_name, "%s", host ? host : "");
}

int vesk_server_socket_writeable::write(const char *) { return 0; }

void vesk_server_socket_writeable::report_connection_accepted() {
    library_code_notifyf(NOTIFY_DEBUG, SOURCE_VESK_SERVER_SOCKET, "Connection accepted from '%s' on port %d.",
                         peer_address_text, accept_port);
}

void vesk_server_socket_writeable::start_connection_success() {
    library_code_notify("Error in vesk_server_socket_writeable::start_connection_success(), no handler defined.",
                        NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
}

void vesk_server_socket_writeable::start_connection_failed(const char *) {
    library_code_notify("Error in vesk_server_socket_writeable::start_connection_failed(), no handler defined.",
                        NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
}

int vesk_server_socket_writeable::get_latency(int *a, int *b, int *c, int *d) {
    for (int *p : {a, b, c, d})
        if (p)
            *p = 0;
    return 0;
}

void vesk_server_socket_writeable::report_ssl_error_line(int flags, int kind) {
    char text[256];
    library_code_notifyf(flags, SOURCE_VESK_SSL, "%s - from ip '%s', accept port %d, err code %d.",
                         ssl_error_text(text, sizeof text), peer_address_text, accept_port, kind);
}

// ---- connecting -----------------------------------------------------------

int vesk_server_socket_writeable::start_connection(const char *dotted_quad, int port) {
    state = SOCKET_STATE_IDLE;
    if (port <= 0) {
        library_code_notify("Invalid port number passed in to start_connection()", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_SERVER_SOCKET);
        return 0;
    }
    sockaddr_in address;
    if (!make_ipv4_address(dotted_quad, port, &address)) {
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                             "Error in start_connection(), '%s' is not a dotted quad address.",
                             dotted_quad ? dotted_quad : "(null)");
        return 0;
    }
    descriptor.close();
    if (!descriptor.create()) {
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
    peer_address = address;
    state = SOCKET_STATE_TCP_CONNECTING;
    connect_error = 0;
    connect_deadline = 0;
    int r = descriptor.connect(peer_address);
    if (r == 0 || r == SOCKET_ERROR_IS_CONNECTED) {
        connection_established();
        return 1;
    }
    if (socket_error_is_retryable(r) || r == SOCKET_ERROR_ALREADY) {
        connect_deadline = net_now_seconds() + socket_connect_timeout_seconds;
        return 1;
    }
    // The next check_connection reports the failure with its own text.
    connect_error = r;
    return 0;
}

void vesk_server_socket_writeable::check_connection() {
    if (net_now_seconds() >= connect_deadline) {
        start_connection_failed(connect_error ? socket_error_name(connect_error) : "connection start timed out");
        return;
    }
    int r = descriptor.connect(peer_address);
    if (r == 0 || r == SOCKET_ERROR_IS_CONNECTED)
        connection_established();
    else if (!socket_error_is_retryable(r) && r != SOCKET_ERROR_ALREADY)
        start_connection_failed(socket_error_name(r));
}

void vesk_server_socket_writeable::connection_established() {
    if (ssl) {
        start_ssl_connect();
        return;
    }
    state = SOCKET_STATE_CONNECTED;
    start_connection_success();
}

void vesk_server_socket_writeable::start_ssl_connect() {
    state = SOCKET_STATE_TLS_CONNECTING;
    if (!ssl) {
        library_code_notify("Error in vesk_server_socket_writeable::start_ssl_connect(), no ssl context?",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        start_connection_failed("no ssl context?");
        return;
    }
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
        SSL_free(ssl);
        ssl = nullptr;
        start_connection_failed("ssl set fd failed");
        return;
    }
    SSL_set_connect_state(ssl);
    peer_trust_set_server_name(ssl, server_name[0] ? server_name : peer_address_text);
}

void vesk_server_socket_writeable::ssl_try_connect() {
    ERR_clear_error();
    int r = SSL_connect(ssl);
    if (r > 0) {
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
    if ((kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) && r < 0)
        return;
    if (kind == SSL_ERROR_ZERO_RETURN) {
        start_connection_failed("controlled close on connect");
        return;
    }
    library_code_notify("Unexpected ssl close in vesk_server_socket_writeable::ssl_try_connect(), bailing.",
                        NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET);
    report_ssl_error_line(NOTIFY_PWARN, kind);
    start_connection_failed("unexpected ssl close");
}

// ---- accepting ------------------------------------------------------------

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

// ---- reading --------------------------------------------------------------

void vesk_server_socket_writeable::read_fd() {
    if (close_time)
        return;
    if (act_on_deferred_failure())
        return;
    switch (state) {
    case SOCKET_STATE_TCP_CONNECTING:
        check_connection();
        break;
    case SOCKET_STATE_TLS_CONNECTING:
        ssl_try_connect();
        break;
    case SOCKET_STATE_TLS_ACCEPTING:
        ssl_try_accept();
        break;
    case SOCKET_STATE_CONNECTED:
        read_connected();
        break;
    default:
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                             "Error in read_fd(), read on unconnected socket?  Socket state %d.", state);
    }
}

int vesk_server_socket_writeable::read_fd_raw(char *buffer, int size) {
    if (act_on_deferred_failure())
        return 0;
    // One TLS read yields at most one record, so keep reading until the
    // buffer is full or nothing more is there; a failure after some bytes
    // waits until those bytes have reached the layer above.
    int total = 0;
    while (total < size) {
        read_failure failure;
        int n = read_step(buffer + total, size - total, &failure);
        if (n > 0) {
            total += n;
            continue;
        }
        if (n < 0) {
            if (total > 0)
                deferred = failure;
            else
                act_on(failure);
        }
        break;
    }
    return total;
}

int vesk_server_socket_writeable::read_step(char *buffer, int size, read_failure *failure) {
    if (ssl)
        return ssl_read_step(buffer, size, failure);
    int n = descriptor.receive(buffer, size);
    if (n > 0)
        return n;
    if (n == 0) {
        failure->pending = 1;
        failure->reason = "read fail";
        return -1;
    }
    return plain_failure(n, failure);
}

int vesk_server_socket_writeable::plain_failure(int code, read_failure *failure) {
    if (socket_error_is_retryable(code))
        return 0;
    failure->pending = 1;
    if (code == SOCKET_ERROR_UNKNOWN) {
        library_code_notify("Unknown failure, non-ssl read in vesk_server_socket_writeable::read_fd_raw()",
                            NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET);
        failure->reason = "unknown read failure, non-ssl";
    } else {
        std::snprintf(reason_text, sizeof reason_text, "%s (ret %d)", socket_error_name(code), code);
        failure->reason = reason_text;
    }
    return -1;
}

namespace {

// The TLS library of this build reports a peer that closed the TCP stream
// without a TLS close as a protocol error; it is the same event as a zero
// read with a system error.
bool is_unexpected_eof() {
    unsigned long e = ERR_peek_error();
    return ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

} // namespace

int vesk_server_socket_writeable::ssl_read_step(char *buffer, int size, read_failure *failure) {
    ERR_clear_error();
    errno = 0;
    int n = SSL_read(ssl, buffer, size);
    if (n > 0)
        return n;
    int kind = SSL_get_error(ssl, n);
    int code = last_socket_error();
    failure->pending = 1;
    failure->while_connecting = state == SOCKET_STATE_TLS_CONNECTING;
    if (kind == SSL_ERROR_SSL && is_unexpected_eof()) {
        ERR_clear_error();
        failure->reason = "ssl close on read syscall";
        return -1;
    }
    if (n == 0) {
        if (kind == SSL_ERROR_ZERO_RETURN) {
            failure->reason = "ssl close on read";
        } else if (kind == SSL_ERROR_SYSCALL) {
            failure->reason = "ssl close on read syscall";
        } else {
            library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET,
                                 "Warning - vesk_server_socket_writeable::read_fd_raw() zero read, ssl err %d, vesk "
                                 "err %d.",
                                 kind, code);
            failure->reason = "ssl zero read fail";
        }
        return -1;
    }
    switch (kind) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        failure->pending = 0;
        return 0;
    case SSL_ERROR_SYSCALL:
        if (code == SOCKET_ERROR_INTERRUPTED) {
            failure->pending = 0;
            return 0;
        }
        failure->reason = failure->while_connecting ? "unknown read failure, ssl syscall" : socket_error_name(code);
        return -1;
    case SSL_ERROR_NONE:
    case SSL_ERROR_ZERO_RETURN:
        if (code == SOCKET_ERROR_NONE) {
            library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET,
                                 "Warning - vesk_server_socket_writeable::read_fd_raw() fallthrough, ssl err %d, "
                                 "vesk err %d.",
                                 kind, code);
            failure->reason = "ssl2 read fail";
            return -1;
        }
        return plain_failure(code, failure);
    default:
        library_code_notify("Unexpected ssl close fail in vesk_server_socket_writeable::read_fd_raw(), bailing.",
                            NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET);
        report_ssl_error_line(NOTIFY_PWARN, kind);
        failure->reason = "unknown read failure, ssl other";
        return -1;
    }
}

void vesk_server_socket_writeable::act_on(read_failure &failure) {
    if (!failure.pending)
        return;
    failure.pending = 0;
    if (failure.while_connecting)
        start_connection_failed(failure.reason);
    else
        transport_failed(failure.reason);
}

int vesk_server_socket_writeable::act_on_deferred_failure() {
    if (!deferred.pending)
        return 0;
    read_failure failure = deferred;
    deferred = read_failure();
    act_on(failure);
    return 1;
}

// ---- writing --------------------------------------------------------------

void vesk_server_socket_writeable::write_fd() {
    if (act_on_deferred_failure())
        return;
    const char *failure = pending_failure();
    if (failure) {
        transport_failed(failure);
        return;
    }
    switch (state) {
    case SOCKET_STATE_TCP_CONNECTING:
        // Writable while the connect is pending: finish the connect, write
        // nothing yet.
        check_connection();
        return;
    case SOCKET_STATE_TLS_CONNECTING:
        ssl_try_connect();
        return;
    case SOCKET_STATE_TLS_ACCEPTING:
        ssl_try_accept();
        return;
    default:
        break;
    }
    for (;;) {
        vesk_socket_buffer *buffer = requeued;
        requeued = nullptr;
        if (!buffer)
            buffer = next_outgoing_buffer();
        if (!buffer) {
            mark_outqueue_empty();
            return;
        }
        int r = buffer->try_write(ssl, descriptor);
        if (r < 0) {
            socket_buffer_put(buffer);
            transport_failed("write failed");
            return;
        }
        if (r == 1) {
            requeue_outgoing_frame(buffer);
            return;
        }
        socket_buffer_put(buffer);
    }
}

void vesk_server_socket_writeable::requeue_outgoing_frame(vesk_socket_buffer *buffer) {
    if (requeued) {
        library_code_notify(
            "Error in vesk_server_socket_writeable::requeue_outgoing_frame(), requeued_packet was not null?",
            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        socket_buffer_put(buffer);
        return;
    }
    requeued = buffer;
}

void vesk_server_socket_writeable::mark_outqueue_empty() {
    int64_t now = net_now_seconds();
    if (close_time <= now)
        return;
    if (ssl) {
        ERR_clear_error();
        errno = 0;
        int r = SSL_shutdown(ssl);
        if (r < 0) {
            int kind = SSL_get_error(ssl, r);
            if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE)
                return;
            if (kind == SSL_ERROR_SYSCALL) {
                int code = last_socket_error();
                if (code != SOCKET_ERROR_TIMEOUT && code != SOCKET_ERROR_RESET && code != SOCKET_ERROR_BROKEN_PIPE) {
                    char text[256];
                    library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_SSL,
                                         "Ssl syscall error in vesk_server_socket_writeable::mark_outqueue_empty(), "
                                         "error string '%s'.",
                                         ssl_error_text(text, sizeof text));
                }
            } else if (kind != SSL_ERROR_NONE && kind != SSL_ERROR_SSL && kind != SSL_ERROR_ZERO_RETURN) {
                library_code_notify("Unknown ssl error in vesk_server_socket_writeable::mark_outqueue_empty(), bailing.",
                                    NOTIFY_PWARN, SOURCE_VESK_SSL);
            }
        }
        ERR_clear_error();
        SSL_clear(ssl);
    }
    close_time = now;
}

// ---- closing --------------------------------------------------------------

void vesk_server_socket_writeable::close_delayed(const char *reason) {
    if (close_guard)
        return;
    close_guard = 1;
    do_delayed_close(reason);
    close_guard = 0;
}

void vesk_server_socket_writeable::transport_failed(const char *reason) {
    library_code_notifyf(NOTIFY_DEBUG, SOURCE_VESK_SERVER_SOCKET, "transport_failed('%s') on '%s'.",
                         reason ? reason : "", peer_address_text);
    if (close_guard)
        return;
    close_guard = 1;
    do_transport_failed_close(reason);
    close_guard = 0;
}

void vesk_server_socket_writeable::do_delayed_close(const char *) {
    int64_t later = net_now_seconds() + socket_close_flush_seconds;
    if (!(close_time && close_time < later))
        close_time = later;
    state = SOCKET_STATE_IDLE;
}

void vesk_server_socket_writeable::do_transport_failed_close(const char *) {
    close_time = net_now_seconds();
    state = SOCKET_STATE_IDLE;
}
