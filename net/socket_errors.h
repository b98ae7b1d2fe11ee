// The program's own negative socket error codes with their fixed texts, and
// the mapping of the system's errno values onto them.
#pragma once

enum socket_error_code {
    SOCKET_ERROR_NONE = -2,
    SOCKET_ERROR_UNKNOWN = -1,
    SOCKET_ERROR_UNINITIALIZED = -10,
    SOCKET_ERROR_BAD_ARGUMENT = -11,
    SOCKET_ERROR_FAULT = -12,
    SOCKET_ERROR_NO_DESCRIPTORS = -13,
    SOCKET_ERROR_NO_BUFFERS = -14,
    SOCKET_ERROR_MESSAGE_SIZE = -15,
    SOCKET_ERROR_ADDRESS_IN_USE = -16,
    SOCKET_ERROR_BROKEN_PIPE = -20,
    SOCKET_ERROR_RESET = -21,
    SOCKET_ERROR_HOST_DOWN = -22,
    SOCKET_ERROR_HOST_UNREACHABLE = -23,
    SOCKET_ERROR_NETWORK_DOWN = -24,
    SOCKET_ERROR_NETWORK_UNREACHABLE = -25,
    SOCKET_ERROR_NETWORK_RESET = -26,
    SOCKET_ERROR_WOULD_BLOCK = -30,
    SOCKET_ERROR_IN_PROGRESS = -31,
    SOCKET_ERROR_INTERRUPTED = -32,
    SOCKET_ERROR_REFUSED = -40,
    SOCKET_ERROR_TIMEOUT = -41,
    SOCKET_ERROR_ALREADY = -42,
    SOCKET_ERROR_IS_CONNECTED = -43,
    SOCKET_ERROR_NOT_CONNECTED = -44,
};

// Fixed text of a code; "unknown error" for anything not in the table.
const char *socket_error_name(int code);

// 1 when the operation may simply be tried again later (would block, in
// progress, interrupted, no error).
int socket_error_is_retryable(int code);

// Maps one errno value onto the program's codes.
int socket_error_from_errno(int error_number);

// The code of the calling thread's current errno.
int last_socket_error();
