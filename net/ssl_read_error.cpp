// Classifying failed TLS reads.
#include "net/ssl_read_error.h"

#include "net/socket_errors.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

bool ssl_error_is_unexpected_eof() {
    unsigned long e = ERR_peek_error();
    return ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

ssl_read_error classify_ssl_read_error(int result, int kind, int socket_error, bool unexpected_eof,
                                       bool while_connecting) {
    using v = ssl_read_verdict;
    using n = ssl_read_notice;
    // The TLS library of this build reports a peer that closed the TCP
    // stream without a TLS close as a protocol error; it is the same event
    // as a system-call failure without an error.
    if ((kind == SSL_ERROR_SSL && unexpected_eof) ||
        (kind == SSL_ERROR_SYSCALL && (result == 0 || socket_error == SOCKET_ERROR_NONE)))
        return {v::peer_closed, "ssl close on read syscall", n::none};
    if (result == 0) {
        if (kind == SSL_ERROR_ZERO_RETURN)
            return {v::peer_closed, "ssl close on read", n::none};
        return {v::failed, "ssl zero read fail", n::zero_read};
    }
    switch (kind) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return {v::retry, nullptr, n::none};
    case SSL_ERROR_SYSCALL:
        if (socket_error == SOCKET_ERROR_INTERRUPTED)
            return {v::retry, nullptr, n::none};
        return {v::failed, while_connecting ? "unknown read failure, ssl syscall" : socket_error_name(socket_error),
                n::none};
    case SSL_ERROR_NONE:
    case SSL_ERROR_ZERO_RETURN:
        if (socket_error == SOCKET_ERROR_NONE)
            return {v::failed, "ssl2 read fail", n::fallthrough};
        return {v::plain_error, nullptr, n::none};
    default:
        return {v::failed, "unknown read failure, ssl other", n::unexpected};
    }
}
