// Bounded-wait TCP socket with optional TLS.
#include "net/vesk_tcp_socket.h"

#include "net/ssl_read_error.h"

#include "core/library_code_notify.h"
#include "net/peer_trust.h"
#include "net/socket_errors.h"
#include "net/ssl_context.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Uses the steady clock, so deadlines are not moved by wall-clock changes.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds left until deadline (negative deadline: no limit, -1).
int remaining(int64_t deadline) {
    // -1 is passed on to socket_poll_one, which takes a negative timeout as no limit.
    if (deadline < 0)
        return -1;
    int64_t left = deadline - now_ms();
    // A deadline already passed gives 0, so poll only checks and does not wait. For example,
    // deadline 1000 and now 1200 give 0.
    return left > 0 ? (int)left : 0;
}

// Waits for events; 1 ready, 0 nothing within the wait, else an error code.
// Interrupted waits are resumed with what is left of the wait.
int wait_for(int fd, short events, int wait_ms, short *revents) {
    // The deadline is fixed once, so a wait resumed after an interruption gets only the rest. With
    // 500 ms asked and an interruption at 300 ms, the next poll waits about 200 ms.
    int64_t deadline = wait_ms < 0 ? -1 : now_ms() + wait_ms;
    for (;;) {
        int r = socket_poll_one(fd, events, remaining(deadline), revents);
        if (r != SOCKET_ERROR_INTERRUPTED)
            return r;
    }
}

} // namespace

vesk_tcp_socket::vesk_tcp_socket() { std::memset(&peer_address, 0, sizeof peer_address); }

// An open descriptor here is notified but still closed. The TLS object is freed after the
// descriptor.
vesk_tcp_socket::~vesk_tcp_socket() {
    if (descriptor.fd != -1)
        library_code_notify("Error in ~vesk_tcp_socket(), socket not closed.", NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
    descriptor.close();
    if (ssl)
        SSL_free(ssl);
}

// Only records the wish for TLS; tls_begin makes the TLS object once TCP is connected. A repeated
// call is notified but still returns 1.
int vesk_tcp_socket::enable_ssl() {
    if (state != STATE_UNCONNECTED) {
        library_code_notify("Error in vesk_tcp_socket::enable_ssl(), socket not in unconnected state.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
        return 0;
    }
    if (ssl_wanted)
        library_code_notify("Error in vesk_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
    ssl_wanted = 1;
    return 1;
}

// Frees any existing TLS object, so the next connect runs without TLS.
int vesk_tcp_socket::disable_ssl() {
    if (state != STATE_UNCONNECTED) {
        library_code_notify("Error in vesk_tcp_socket::disable_ssl(), socket not in unconnected state.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
        return 0;
    }
    ssl_wanted = 0;
    if (ssl)
        SSL_free(ssl);
    ssl = nullptr;
    return 1;
}

void vesk_tcp_socket::set_server_name(const char *host) {
    std::snprintf(server_name, sizeof server_name, "%s", host ? host : "");
}

void vesk_tcp_socket::close() {
    // Resetting the state lets start_nonblocking_connect run again. The TLS object is kept until
    // tls_begin, disable_ssl or the destructor frees it.
    state = STATE_UNCONNECTED;
    descriptor.close();
}

// Stores code in the given field (last_error or last_read_error), closes, and returns -1, so
// callers can return its result directly.
int vesk_tcp_socket::fail(int code, int *field) {
    *field = code;
    close();
    return -1;
}

void vesk_tcp_socket::report_ssl_error_line(int kind) {
    char text[256];
    library_code_notifyf(NOTIFY_INFO, SOURCE_VESK_SOCKET, "%s - err code %d.", ssl_error_text(text, sizeof text),
                         kind);
}

int vesk_tcp_socket::pending_connect_error() {
    int error = 0;
    socklen_t len = sizeof error;
    // If SO_ERROR cannot be read or reports nothing, a reset is used, so an error or hang-up event
    // never looks like success.
    if (getsockopt(descriptor.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error == 0)
        return SOCKET_ERROR_RESET;
    return socket_error_from_errno(error);
}

// Returns 1 when connected, or -1 with last_error set. Because tls_step is called with
// may_stay_pending 0, this call never leaves a connect pending.
int vesk_tcp_socket::start_nonblocking_connect(const sockaddr_in &address, int port, int wait_ms) {
    if (state == STATE_TCP_CONNECTING || state == STATE_TLS_HANDSHAKING) {
        last_error = SOCKET_ERROR_IN_PROGRESS;
        return -1;
    }
    if (state == STATE_CONNECTED) {
        last_error = SOCKET_ERROR_IS_CONNECTED;
        return -1;
    }
    // A descriptor left open while unconnected is notified and closed before a new one is created.
    if (descriptor.fd != -1) {
        library_code_notify("Error in vesk_tcp_socket::start_nonblocking_connect(), socket not closed.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
        descriptor.close();
    }
    // Cleared so that the result of an earlier connection's trust check does not carry over.
    trust_failure = nullptr;
    // One deadline covers both the TCP connect and the TLS handshake. With 5000 ms, a TCP connect
    // taking 1200 ms leaves the handshake about 3800 ms.
    int64_t deadline = wait_ms < 0 ? -1 : now_ms() + wait_ms;
    if (!descriptor.create()) {
        library_code_notify("Error in vesk_tcp_socket::start_nonblocking_connect(), unable to create new socket?",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
        last_error = SOCKET_ERROR_NO_DESCRIPTORS;
        return -1;
    }
    state = STATE_TCP_CONNECTING;
    peer_address = address;
    // Only the host comes from the caller's address; the family and port are set here, with the
    // port put into network order.
    peer_address.sin_family = AF_INET;
    peer_address.sin_port = htons((uint16_t)port);
    server_port = port;
    descriptor.set_nonblocking();
    int r = descriptor.connect(peer_address);
    // A result of 0 or is-connected means the connect finished at once. A retryable error or
    // "already" means the connect is under way, and writability signals its end.
    if (r != 0 && r != SOCKET_ERROR_IS_CONNECTED) {
        if (!socket_error_is_retryable(r) && r != SOCKET_ERROR_ALREADY)
            return fail(r, &last_error);
        short ev = 0;
        int w = wait_for(descriptor.fd, POLLOUT, remaining(deadline), &ev);
        if (w == 0)
            return fail(SOCKET_ERROR_TIMEOUT, &last_error);
        if (w < 0)
            return fail(w, &last_error);
        // Writability together with an error or hang-up means the connect failed; the reason is
        // read from SO_ERROR.
        if (ev & (POLLERR | POLLHUP))
            return fail(pending_connect_error(), &last_error);
    }
    return tls_step(remaining(deadline), 0);
}

// Advances a pending connect or handshake by one step without waiting, and returns the resulting
// state for the caller to compare. A retryable poll error keeps the connect pending; any other
// poll error closes the socket with last_error set.
int vesk_tcp_socket::connection_poll() {
    if (state == STATE_TCP_CONNECTING) {
        short ev = 0;
        int w = socket_poll_one(descriptor.fd, POLLOUT, 0, &ev);
        if (w < 0) {
            last_error = w;
            if (!socket_error_is_retryable(w))
                close();
        } else if (ev & (POLLERR | POLLHUP)) {
            fail(pending_connect_error(), &last_error);
        } else if (ev & POLLOUT) {
            tls_step(0, 1);
        }
    } else if (state == STATE_TLS_HANDSHAKING) {
        tls_step(0, 1);
    }
    return state;
}

// Returns 0 on any failure, which tls_step turns into a reset failure. Each connect gets a fresh
// TLS object, and the previous one is freed first.
int vesk_tcp_socket::tls_begin() {
    if (state != STATE_TCP_CONNECTING) {
        library_code_notify("Error in vesk_tcp_socket::ssl_try_connect(), socket not in connecting state.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
        return 0;
    }
    if (ssl)
        SSL_free(ssl);
    SSL_CTX *ctx = init_ssl() ? vesk_ssl_client_context() : nullptr;
    ssl = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl) {
        library_code_notify("Unable to allocate SSL struct in vesk_tcp_socket::ssl_try_connect(), did you run "
                            "vesk_ssl_network_startup()?",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
        report_ssl_error_line(0);
        return 0;
    }
    if (SSL_set_cipher_list(ssl, vesk_ssl_cipher_list) != 1) {
        library_code_notify("Error in vesk_tcp_socket::ssl_try_connect(), unable to set cipher list?",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
        return 0;
    }
    if (SSL_set_fd(ssl, descriptor.fd) != 1) {
        library_code_notify("Error in vesk_tcp_socket::ssl_try_connect(), set_fd failed?", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_SOCKET);
        return 0;
    }
    SSL_set_connect_state(ssl);
    char address[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer_address.sin_addr, address, sizeof address);
    // Without a name set, the peer's dotted quad is used both for the server-name extension and as
    // the trust key.
    if (!server_name[0])
        std::snprintf(server_name, sizeof server_name, "%s", address);
    peer_trust_set_server_name(ssl, server_name);
    state = STATE_TLS_HANDSHAKING;
    return 1;
}

// Runs the handshake without blocking the descriptor, waiting in poll for
// what the library wants, for at most wait_ms in all.
int vesk_tcp_socket::tls_step(int wait_ms, int may_stay_pending) {
    // Without TLS, a finished TCP connect is the whole connection.
    if (state == STATE_TCP_CONNECTING && !ssl_wanted) {
        state = STATE_CONNECTED;
        return 1;
    }
    // tls_begin runs only on the first step. Later calls, made in the handshaking state, resume
    // SSL_connect on the existing object.
    if (state == STATE_TCP_CONNECTING && !tls_begin())
        return fail(SOCKET_ERROR_RESET, &last_error);
    int64_t deadline = wait_ms < 0 ? -1 : now_ms() + wait_ms;
    for (;;) {
        ERR_clear_error();
        errno = 0;
        int r = SSL_connect(ssl);
        if (r > 0) {
            // A finished handshake still fails when the trust check objects. The reason is left in
            // trust_failure, and last_error is set to reset.
            trust_failure = peer_trust_check(ssl, server_name, server_port);
            if (trust_failure)
                return fail(SOCKET_ERROR_RESET, &last_error);
            state = STATE_CONNECTED;
            return 1;
        }
        int kind = SSL_get_error(ssl, r);
        // Waits for the direction the library asks for, then retries SSL_connect; the shared
        // deadline bounds all of these waits together.
        if (r < 0 && (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE)) {
            short ev = 0;
            int w = wait_for(descriptor.fd, kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, remaining(deadline), &ev);
            if (w > 0)
                continue;
            // connection_poll passes 0 ms with may_stay_pending set, so the handshake simply stays
            // pending until its next poll.
            if (w == 0 && may_stay_pending)
                return 0;
            return fail(w == 0 ? SOCKET_ERROR_TIMEOUT : w, &last_error);
        }
        // Every outcome other than success or want-read/want-write ends as a reset. r == 0 is the
        // protocol-shutdown case.
        if (r == 0)
            library_code_notify("Warning in vesk_tcp_socket::ssl_retry_connect(), SSL connect failed due to protocol "
                                "issue.",
                                NOTIFY_PWARN, SOURCE_VESK_SOCKET);
        else if (kind == SSL_ERROR_ZERO_RETURN)
            library_code_notify("Controlled ssl close in vesk_tcp_socket::ssl_retry_connect(), bailing.",
                                NOTIFY_PWARN, SOURCE_VESK_SOCKET);
        else {
            library_code_notify("SSL connect failed in vesk_tcp_socket::ssl_retry_connect().", NOTIFY_PWARN,
                                SOURCE_VESK_SOCKET);
            report_ssl_error_line(kind);
        }
        return fail(SOCKET_ERROR_RESET, &last_error);
    }
}

// Returns a byte count, 0 for "try later", or -1 after closing. An orderly peer close leaves
// last_read_error 0, which distinguishes it from a real error code.
int vesk_tcp_socket::read_step(void *buffer, int size) {
    if (!ssl) {
        int n = descriptor.receive(buffer, size);
        if (n > 0)
            return n;
        if (n == 0)
            return fail(0, &last_read_error);
        if (socket_error_is_retryable(n))
            return 0;
        return fail(n, &last_read_error);
    }
    // The error queue and errno are cleared so that SSL_get_error and last_socket_error reflect
    // only this read.
    ERR_clear_error();
    errno = 0;
    int n = SSL_read(ssl, buffer, size);
    if (n > 0)
        return n;
    int kind = SSL_get_error(ssl, n);
    int code = last_socket_error();
    ssl_read_error what = classify_ssl_read_error(n, kind, code, ssl_error_is_unexpected_eof(), false);
    // Peer close clears the error queue and stores 0. A plain socket error stores its code unless
    // it is retryable. Anything else is notified and treated as a reset.
    if (what.verdict == ssl_read_verdict::retry)
        return 0;
    if (what.verdict == ssl_read_verdict::peer_closed) {
        ERR_clear_error();
        return fail(0, &last_read_error);
    }
    if (what.verdict == ssl_read_verdict::plain_error)
        return socket_error_is_retryable(code) ? 0 : fail(code, &last_read_error);
    library_code_notify("Unexpected ssl close in vesk_tcp_socket::nonblocking_read().", NOTIFY_PWARN,
                        SOURCE_VESK_SOCKET);
    report_ssl_error_line(kind);
    return fail(SOCKET_ERROR_RESET, &last_read_error);
}

// Returns -1 when not connected or on failure, 0 when nothing arrived within wait_ms, or else the
// bytes read.
int vesk_tcp_socket::nonblocking_read(void *buffer, int size, int wait_ms) {
    if (state != STATE_CONNECTED) {
        last_read_error = SOCKET_ERROR_NOT_CONNECTED;
        return -1;
    }
    if (!buffer || size < 1)
        return 0;
    // The TLS library may already hold decrypted bytes that poll cannot see on the descriptor, so
    // a read is tried before waiting.
    if (ssl) {
        int n = read_step(buffer, size);
        if (n != 0)
            return n;
    }
    short ev = 0;
    int w = wait_for(descriptor.fd, POLLIN | POLLPRI, wait_ms, &ev);
    if (w == 0)
        return 0;
    if (w < 0)
        return socket_error_is_retryable(w) ? 0 : fail(w, &last_read_error);
    // Urgent data (POLLPRI) is treated as a reset.
    if (ev & POLLPRI)
        return fail(SOCKET_ERROR_RESET, &last_read_error);
    return read_step(buffer, size);
}

// Makes one bounded wait for writability and then one send, which may be partial. It returns 0
// when writing is not possible yet, and -1 after closing.
int vesk_tcp_socket::nonblocking_write(const void *data, int length, int wait_ms) {
    if (state != STATE_CONNECTED) {
        last_error = SOCKET_ERROR_NOT_CONNECTED;
        return -1;
    }
    if (!data || length <= 0)
        return 0;
    short ev = 0;
    int w = wait_for(descriptor.fd, POLLOUT, wait_ms, &ev);
    if (w == 0)
        return 0;
    if (w < 0)
        return socket_error_is_retryable(w) ? 0 : fail(w, &last_error);
    if (ev & POLLERR)
        return fail(SOCKET_ERROR_RESET, &last_error);
    // A result without writability, such as a hang-up alone, gives 0 and leaves the socket open.
    if (!(ev & POLLOUT))
        return 0;
    if (!ssl) {
        int n = descriptor.send(data, length);
        if (n >= 0)
            return n;
        return socket_error_is_retryable(n) ? 0 : fail(n, &last_error);
    }
    ERR_clear_error();
    int n = SSL_write(ssl, data, length);
    if (n > 0)
        return n;
    int kind = SSL_get_error(ssl, n);
    if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE)
        return 0;
    // The peer closed TLS cleanly; last_error becomes 0, as with a plain orderly close.
    if (kind == SSL_ERROR_ZERO_RETURN) {
        library_code_notify("Clean SSL shutdown in vesk_tcp_socket::nonblocking_write().", NOTIFY_INFO,
                            SOURCE_VESK_SOCKET);
        return fail(0, &last_error);
    }
    library_code_notify("Unexpected ssl close in vesk_tcp_socket::nonblocking_write().", NOTIFY_PWARN,
                        SOURCE_VESK_SOCKET);
    report_ssl_error_line(kind);
    return fail(SOCKET_ERROR_RESET, &last_error);
}
