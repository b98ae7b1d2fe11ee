/*
 * Checks the socket-error helpers against fixed tables. socket_error_name turns a program code
 * into its text. socket_error_from_errno folds system errno values into those codes.
 * socket_error_is_retryable picks out the codes that mean wait and try again. Each row is checked
 * on its own, and the failing input is streamed after the assertion so a mismatch names its row.
 */
#include "net/socket_errors.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

TEST(SocketErrors, EveryCodeHasItsFixedText) {
    // Rows -3, 0, 7 and -45 fall in gaps between or beyond the defined codes, and each must give
    // the same text as -1.
    const struct {
        int code;
        const char *text;
    } table[] = {
        {-2, "no error"},
        {-1, "unknown error"},
        {-10, "network socket subsystem uninitialized"},
        {-11, "bad function argument"},
        {-12, "address/segmentation fault"},
        {-13, "out of file descriptors"},
        {-14, "oom or buffer space"},
        {-15, "data too big for operation"},
        {-16, "address in use"},
        {-20, "broken network pipe"},
        {-21, "connection aborted/reset"},
        {-22, "remote host down"},
        {-23, "remote host unreachable"},
        {-24, "network down"},
        {-25, "network unreachable"},
        {-26, "network was reset"},
        {-30, "would block"},
        {-31, "in progress"},
        {-32, "interrupted"},
        {-40, "connection refused"},
        {-41, "timeout"},
        {-42, "already done"},
        {-43, "already is connected"},
        {-44, "is not connected"},
        {-3, "unknown error"},
        {0, "unknown error"},
        {7, "unknown error"},
        {-45, "unknown error"},
    };
    // Each name is wrapped in std::string so EXPECT_EQ compares text rather than pointers.
    for (const auto &row : table)
        EXPECT_EQ(std::string(socket_error_name(row.code)), row.text) << row.code;
}

TEST(SocketErrors, ErrnoValuesMapOntoTheProgramsCodes) {
    // Several errno values fold into one code. EBADF, EINVAL and ENOTSOCK all become -11, EPIPE
    // and ESHUTDOWN both become -20, and EAGAIN and EWOULDBLOCK both become -30. Errno 0 maps to
    // -2, the no-error code, while unlisted values such as ENOENT, EACCES or 99999 map to -1.
    const struct {
        int error_number;
        int code;
    } table[] = {
        {0, -2},           {EBADF, -11},        {EINVAL, -11},
        {ENOTSOCK, -11},   {EFAULT, -12},       {EMFILE, -13},
        {ENOBUFS, -14},    {EMSGSIZE, -15},     {EADDRINUSE, -16},
        {ESHUTDOWN, -20},  {EPIPE, -20},        {ECONNABORTED, -21},
        {ECONNRESET, -21}, {EHOSTDOWN, -22},    {EHOSTUNREACH, -23},
        {ENETDOWN, -24},   {ENETUNREACH, -25},  {ENETRESET, -26},
        {EAGAIN, -30},     {EWOULDBLOCK, -30},  {EINPROGRESS, -31},
        {EINTR, -32},      {ECONNREFUSED, -40}, {ETIMEDOUT, -41},
        {EALREADY, -42},   {EISCONN, -43},      {ENOTCONN, -44},
        {ENOENT, -1},      {EACCES, -1},        {99999, -1},
    };
    for (const auto &row : table)
        EXPECT_EQ(socket_error_from_errno(row.error_number), row.code) << row.error_number;
    // last_socket_error takes no argument, so errno is set just before the call and must come back
    // as -40, the code the table gives ECONNREFUSED.
    errno = ECONNREFUSED;
    EXPECT_EQ(last_socket_error(), -40);
}

TEST(SocketErrors, OnlyWaitingConditionsAreRetryable) {
    // The sweep covers -50 to 0, so every defined code and every gap between them is tried. Only
    // -30, -31, -32 (would block, in progress, interrupted) and -2 (no error) may count as
    // retryable. The result is compared as != 0 because any non-zero value means yes.
    for (int code = -50; code <= 0; ++code) {
        bool expected = code == -30 || code == -31 || code == -32 || code == -2;
        EXPECT_EQ(socket_error_is_retryable(code) != 0, expected) << code;
    }
}
