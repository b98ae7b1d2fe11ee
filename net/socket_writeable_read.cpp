// Stream socket: reading through TLS or directly, with failures turned into
// the fixed reason texts and never a received byte dropped.
#include "net/vesk_server_socket_writeable.h"

#include "core/library_code_notify.h"
#include "net/socket_errors.h"
#include "net/ssl_read_error.h"

#include <cerrno>
#include <cstdio>
#include <openssl/err.h>

void vesk_server_socket_writeable::read_fd() {
    // A nonzero close_time means a close is under way, so no reads are started.
    if (close_time)
        return;
    // A failure held back by read_fd_raw is reported before any new read. The bytes that came
    // before it have already gone up in an earlier pass.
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
    // An idle or unknown state only produces a diagnostic; nothing is read.
    default:
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                             "Error in read_fd(), read on unconnected socket?  Socket state %d.", state);
    }
}

// Returns the byte count, or 0 when nothing arrived or a failure was acted on. For example, with
// size 1000, a first step of 600 bytes, and then a peer close, it returns 600 and keeps the close
// in deferred. The next read_fd, read_fd_raw or write_fd reports that close.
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
        // A step result of 0 means nothing more is there now, and the loop stops without a
        // failure.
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

// Returns a byte count above 0, or 0 when nothing can be read now, or -1 after filling *failure.
int vesk_server_socket_writeable::read_step(char *buffer, int size, read_failure *failure) {
    if (ssl)
        return ssl_read_step(buffer, size, failure);
    int n = descriptor.receive(buffer, size);
    if (n > 0)
        return n;
    // A plain recv of 0 is the peer's orderly TCP close.
    if (n == 0) {
        failure->pending = 1;
        failure->reason = "read fail";
        return -1;
    }
    return plain_failure(n, failure);
}

// Retryable codes give 0 so the caller simply tries later. Every other code marks the failure. The
// formatted reason points into the socket's own reason_text, so the next formatted failure
// overwrites it.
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

int vesk_server_socket_writeable::ssl_read_step(char *buffer, int size, read_failure *failure) {
    // The error queue and errno are cleared first, so the classification sees only what this
    // SSL_read left behind.
    ERR_clear_error();
    errno = 0;
    int n = SSL_read(ssl, buffer, size);
    if (n > 0)
        return n;
    int kind = SSL_get_error(ssl, n);
    int code = last_socket_error();
    ssl_read_error what = classify_ssl_read_error(n, kind, code, ssl_error_is_unexpected_eof(),
                                                  state == SOCKET_STATE_TLS_CONNECTING);
    switch (what.notice) {
    case ssl_read_notice::zero_read:
        library_code_notifyf(
            NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET,
            "Warning - vesk_server_socket_writeable::read_fd_raw() zero read, ssl err %d, vesk err %d.", kind, code);
        break;
    case ssl_read_notice::fallthrough:
        library_code_notifyf(
            NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET,
            "Warning - vesk_server_socket_writeable::read_fd_raw() fallthrough, ssl err %d, vesk err %d.", kind,
            code);
        break;
    case ssl_read_notice::unexpected:
        library_code_notify("Unexpected ssl close fail in vesk_server_socket_writeable::read_fd_raw(), bailing.",
                            NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET);
        report_ssl_error_line(NOTIFY_PWARN, kind);
        break;
    case ssl_read_notice::none:
        break;
    }
    // The queue is emptied again so that errors from this read do not reach the classification of
    // a later TLS call.
    ERR_clear_error();
    switch (what.verdict) {
    case ssl_read_verdict::retry:
        return 0;
    case ssl_read_verdict::plain_error:
        // For plain_error the socket's own code decides, through the same retry rule as a non-TLS
        // read. A failure during the handshake is still routed to start_connection_failed.
        failure->while_connecting = state == SOCKET_STATE_TLS_CONNECTING;
        return plain_failure(code, failure);
    case ssl_read_verdict::peer_closed:
    case ssl_read_verdict::failed:
        break;
    }
    failure->pending = 1;
    failure->while_connecting = state == SOCKET_STATE_TLS_CONNECTING;
    failure->reason = what.reason;
    return -1;
}

// Pending is cleared before the callback runs, so a failure is acted on at most once even if the
// callback reaches a read path again.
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
    // The deferred failure is copied and reset before acting, so deferred is already empty when
    // the callback runs. The return of 1 tells read_fd, read_fd_raw and write_fd to stop this
    // pass.
    read_failure failure = deferred;
    deferred = read_failure();
    act_on(failure);
    return 1;
}
