// Socket error codes: fixed texts and the errno mapping.
#include "net/socket_errors.h"

#include <cerrno>

namespace {

// Fixed texts, found by a linear search in socket_error_name.
struct error_text {
    int code;
    const char *text;
};

const error_text error_texts[] = {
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
};

// One errno value and the program's code for it; several errno values may share a code.
struct errno_mapping {
    int error_number;
    int code;
};

// EPIPE is what a write to a socket whose peer has gone gives here; it is the
// same condition as a shut-down connection.
const errno_mapping errno_mappings[] = {
    {0, -2},
    {EBADF, -11},
    {EINVAL, -11},
    {ENOTSOCK, -11},
    {EFAULT, -12},
    {EMFILE, -13},
    {ENFILE, -13},
    {ENOBUFS, -14},
    {ENOMEM, -14},
    {EMSGSIZE, -15},
    {EADDRINUSE, -16},
    {ESHUTDOWN, -20},
    {EPIPE, -20},
    {ECONNABORTED, -21},
    {ECONNRESET, -21},
    {EHOSTDOWN, -22},
    {EHOSTUNREACH, -23},
    {ENETDOWN, -24},
    {ENETUNREACH, -25},
    {ENETRESET, -26},
    {EWOULDBLOCK, -30},
    {EAGAIN, -30},
    {EINPROGRESS, -31},
    {EINTR, -32},
    {ECONNREFUSED, -40},
    {ETIMEDOUT, -41},
    {EALREADY, -42},
    {EISCONN, -43},
    {ENOTCONN, -44},
};

} // namespace

// Codes missing from the table get the same text as SOCKET_ERROR_UNKNOWN.
const char *socket_error_name(int code) {
    for (const error_text &e : error_texts)
        if (e.code == code)
            return e.text;
    return "unknown error";
}

// SOCKET_ERROR_NONE counts as retryable, so a call that reported no error is treated like one that
// would block.
int socket_error_is_retryable(int code) {
    return code == SOCKET_ERROR_WOULD_BLOCK || code == SOCKET_ERROR_IN_PROGRESS || code == SOCKET_ERROR_INTERRUPTED ||
           code == SOCKET_ERROR_NONE;
}

// The first match wins, which matters where two errno names share a value, as EAGAIN and
// EWOULDBLOCK may; both map to -30 anyway. errno 0 gives SOCKET_ERROR_NONE, and anything unlisted
// gives SOCKET_ERROR_UNKNOWN.
int socket_error_from_errno(int error_number) {
    for (const errno_mapping &m : errno_mappings)
        if (m.error_number == error_number)
            return m.code;
    return SOCKET_ERROR_UNKNOWN;
}

// Reads errno, so it must run before any other call that may change it.
int last_socket_error() { return socket_error_from_errno(errno); }
