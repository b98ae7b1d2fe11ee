// Pooled outgoing blocks and their partial-write step.
#include "net/vesk_socket_buffer.h"

#include "core/library_code_notify.h"
#include "core/vesk_bulk_pool.h"
#include "net/socket_errors.h"

#include <cerrno>
#include <openssl/err.h>

namespace {

vesk_typed_pool<vesk_socket_buffer> socket_buffer_pool("vesk_socket_buffer", VESK_POOL_CHUNK_SOCKET_BUFFER);

// One write of the unsent rest: bytes written (0 or more) or an error code.
int write_rest(vesk_socket_buffer *b, SSL *ssl, vesk_network_socket &socket) {
    int rest = b->length - b->sent;
    if (!ssl)
        return socket.send(b->data + b->sent, rest);
    ERR_clear_error();
    errno = 0;
    int n = SSL_write(ssl, b->data + b->sent, rest);
    if (n > 0)
        return n;
    // A fatal TLS error is a failure, never "0 bytes written": only the
    // library's want-read/want-write means try again later.
    switch (SSL_get_error(ssl, n)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return 0;
    case SSL_ERROR_SYSCALL: {
        int code = last_socket_error();
        return (code == SOCKET_ERROR_NONE) ? SOCKET_ERROR_BROKEN_PIPE : code;
    }
    default:
        return SOCKET_ERROR_RESET;
    }
}

} // namespace

int vesk_socket_buffer::try_write(SSL *ssl, vesk_network_socket &socket) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (sent >= length) {
            library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                                 "Error in vesk_socket_buffer::try_write(), data size was zero?  xlen was %d.",
                                 (int)length);
            return 0;
        }
        int n = write_rest(this, ssl, socket);
        if (n >= 0) {
            sent = (uint16_t)(sent + n);
            return sent >= length ? 0 : 1;
        }
        switch (n) {
        case SOCKET_ERROR_TIMEOUT:
        case SOCKET_ERROR_HOST_UNREACHABLE:
        case SOCKET_ERROR_RESET:
        case SOCKET_ERROR_BROKEN_PIPE:
            return -1;
        case SOCKET_ERROR_INTERRUPTED:
            continue;
        case SOCKET_ERROR_WOULD_BLOCK:
            return 1;
        default:
            library_code_notifyf(
                NOTIFY_PWARN, SOURCE_VESK_SERVER_SOCKET,
                "Error in vesk_socket_buffer::try_write(), write failed with vesk_network_socket error code %d.", n);
            return -1;
        }
    }
    return -1;
}

vesk_socket_buffer *socket_buffer_get() {
    // Raw storage: the 32000-byte data area needs no clearing, only the header.
    vesk_socket_buffer *b = static_cast<vesk_socket_buffer *>(vesk_bulk_take(socket_buffer_pool.raw()));
    b->next = nullptr;
    b->length = 0;
    b->sent = 0;
    return b;
}

void socket_buffer_put(vesk_socket_buffer *buffer) {
    if (buffer)
        vesk_bulk_give(socket_buffer_pool.raw(), buffer);
}
