// One pooled outgoing block of a stream socket and its write step.
#pragma once

#include "net/vesk_network_socket.h"

#include <cstdint>
#include <openssl/ssl.h>

struct vesk_socket_buffer {
    // Bytes of the data area; the RPC socket fills at most 31996 of them.
    static const int data_capacity = 32000;

    vesk_socket_buffer *next;
    uint16_t length;
    uint16_t sent;
    char data[data_capacity];

    // 0 when the buffer has been sent completely, 1 when bytes remain (the
    // caller keeps the buffer), -1 on failure.
    int try_write(SSL *ssl, vesk_network_socket &socket);
};

// The "vesk_socket_buffer" pool: blocks are cleared (length and sent 0) when
// handed out and kept for reuse when given back. GUI thread only.
vesk_socket_buffer *socket_buffer_get();
void socket_buffer_put(vesk_socket_buffer *buffer);
