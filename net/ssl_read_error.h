// What a TLS read that returned no bytes means. The stream socket of the
// socket world and the bounded-wait socket both ask here, so a peer's close,
// a retry and a failure are told apart the same way everywhere.
#pragma once

enum class ssl_read_verdict {
    retry,       // nothing to read now (the library wants to read or write, or a signal came)
    peer_closed, // the peer ended the stream, with or without a TLS close
    failed,      // the read failed; reason says how
    plain_error, // the failure is the socket's own error code (socket_error)
};

// Which diagnostic the stream socket writes for the case.
enum class ssl_read_notice { none, zero_read, fallthrough, unexpected };

struct ssl_read_error {
    ssl_read_verdict verdict;
    const char *reason; // the stream socket's reason text (null for retry and plain_error)
    ssl_read_notice notice;
};

// result: what SSL_read returned (0 or negative); kind: SSL_get_error of it;
// socket_error: the program's socket error code after the read;
// unexpected_eof: the library's queued error is "unexpected EOF while
// reading"; while_connecting: the TLS handshake had not finished.
ssl_read_error classify_ssl_read_error(int result, int kind, int socket_error, bool unexpected_eof,
                                       bool while_connecting);

// True when the first queued TLS library error is "unexpected EOF while
// reading" (a peer that closed the TCP stream without a TLS close).
bool ssl_error_is_unexpected_eof();
