// The one classifier of failed TLS reads, case by case.
#include "net/socket_errors.h"
#include "net/ssl_read_error.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <string>

namespace {

// The rows show which inputs decide. A -1 with SSL_ERROR_SYSCALL is a retry on an interrupted
// call, a reset named "connection aborted/reset" once connected, and a generic failure while
// connecting. SSL_ERROR_SSL is a close when eof is set, but a failure with the unexpected notice
// when it is not.
TEST(SslReadError, EveryKindOfFailedRead) {
    using v = ssl_read_verdict;
    using n = ssl_read_notice;
    // Inputs first: the read's return value, the TLS error kind, the socket error code, the eof
    // flag and whether the connection is still being made. Then the verdict, reason text and
    // notice expected for them.
    const struct {
        int result, kind, socket_error;
        bool eof, connecting;
        v verdict;
        const char *reason;
        n notice;
    } cases[] = {
        {-1, SSL_ERROR_WANT_READ, SOCKET_ERROR_WOULD_BLOCK, false, false, v::retry, nullptr, n::none},
        {-1, SSL_ERROR_WANT_WRITE, SOCKET_ERROR_NONE, false, true, v::retry, nullptr, n::none},
        {0, SSL_ERROR_ZERO_RETURN, SOCKET_ERROR_NONE, false, false, v::peer_closed, "ssl close on read", n::none},
        {0, SSL_ERROR_SYSCALL, SOCKET_ERROR_NONE, false, false, v::peer_closed, "ssl close on read syscall", n::none},
        // A peer gone without a TLS close, as this library reports it, and
        // as a system-call failure without an error: both are a close.
        {-1, SSL_ERROR_SSL, SOCKET_ERROR_NONE, true, false, v::peer_closed, "ssl close on read syscall", n::none},
        {-1, SSL_ERROR_SYSCALL, SOCKET_ERROR_NONE, false, false, v::peer_closed, "ssl close on read syscall",
         n::none},
        {0, SSL_ERROR_SSL, SOCKET_ERROR_NONE, false, false, v::failed, "ssl zero read fail", n::zero_read},
        {-1, SSL_ERROR_SYSCALL, SOCKET_ERROR_INTERRUPTED, false, false, v::retry, nullptr, n::none},
        {-1, SSL_ERROR_SYSCALL, SOCKET_ERROR_RESET, false, false, v::failed, "connection aborted/reset", n::none},
        {-1, SSL_ERROR_SYSCALL, SOCKET_ERROR_RESET, false, true, v::failed, "unknown read failure, ssl syscall",
         n::none},
        {-1, SSL_ERROR_NONE, SOCKET_ERROR_NONE, false, false, v::failed, "ssl2 read fail", n::fallthrough},
        {-1, SSL_ERROR_ZERO_RETURN, SOCKET_ERROR_RESET, false, false, v::plain_error, nullptr, n::none},
        {-1, SSL_ERROR_SSL, SOCKET_ERROR_NONE, false, false, v::failed, "unknown read failure, ssl other",
         n::unexpected},
    };
    // A -1 with SSL_ERROR_ZERO_RETURN and a reset error comes back as plain_error with no reason,
    // leaving the socket error to be reported as is.
    for (const auto &c : cases) {
        ssl_read_error e = classify_ssl_read_error(c.result, c.kind, c.socket_error, c.eof, c.connecting);
        // The row's inputs are spelled out so a failing expectation can be matched to its case.
        std::string where = "result " + std::to_string(c.result) + " kind " + std::to_string(c.kind) + " error " +
                            std::to_string(c.socket_error) + (c.eof ? " eof" : "") +
                            (c.connecting ? " connecting" : "");
        EXPECT_EQ(e.verdict, c.verdict) << where;
        // EXPECT_STREQ also treats two null pointers as equal, which the retry and plain_error
        // rows rely on.
        EXPECT_STREQ(e.reason, c.reason) << where;
        EXPECT_EQ(e.notice, c.notice) << where;
    }
}

} // namespace
