// Stream socket: draining pooled output buffers and the TLS close once the
// output is empty.
#include "net/vesk_server_socket_writeable.h"

#include "core/library_code_notify.h"
#include "net/net_clock.h"
#include "net/socket_errors.h"
#include "net/ssl_context.h"

#include <cerrno>
#include <openssl/err.h>

void vesk_server_socket_writeable::write_fd() {
    if (act_on_deferred_failure())
        return;
    // After any deferred read failure, a failure reported by pending_failure also ends the pass
    // before any bytes are written.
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
    // A partly written buffer kept in requeued always goes out before a new one is taken, which
    // keeps the bytes in order. A try_write result below 0 fails the transport. A result of 1
    // means a partial write, so the buffer is kept and the pass waits for writability. Any other
    // result returns the sent buffer to the pool and continues.
    for (;;) {
        vesk_socket_buffer *buffer = requeued;
        requeued = nullptr;
        if (!buffer)
            buffer = next_outgoing_buffer();
        if (!buffer) {
            // An empty queue is the point where a delayed close may send its TLS close.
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
    // Only one partial buffer can be held. A second one goes back to the pool with a diagnostic
    // rather than replacing the first.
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
    // This proceeds only when close_time lies in the future (a delayed close). A close_time of 0
    // or in the past returns at once. With close_time = now + 5 it sends the TLS close and then
    // sets close_time to now.
    if (close_time <= now)
        return;
    if (ssl) {
        ERR_clear_error();
        errno = 0;
        int r = SSL_shutdown(ssl);
        if (r < 0) {
            int kind = SSL_get_error(ssl, r);
            // Returning here leaves close_time in the future, so the shutdown is tried again on
            // the next pass that empties the queue.
            if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE)
                return;
            if (kind == SSL_ERROR_SYSCALL) {
                int code = last_socket_error();
                // A timeout, reset or broken pipe is expected when the peer has already gone, so
                // those codes are not logged.
                if (code != SOCKET_ERROR_TIMEOUT && code != SOCKET_ERROR_RESET && code != SOCKET_ERROR_BROKEN_PIPE) {
                    char text[256];
                    library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_SSL,
                                         "Ssl syscall error in vesk_server_socket_writeable::mark_outqueue_empty(), "
                                         "error string '%s'.",
                                         ssl_error_text(text, sizeof text));
                }
            } else if (kind != SSL_ERROR_NONE && kind != SSL_ERROR_SSL && kind != SSL_ERROR_ZERO_RETURN) {
                library_code_notify(
                    "Unknown ssl error in vesk_server_socket_writeable::mark_outqueue_empty(), bailing.",
                    NOTIFY_PWARN, SOURCE_VESK_SSL);
            }
        }
        ERR_clear_error();
        SSL_clear(ssl);
    }
    close_time = now;
}
