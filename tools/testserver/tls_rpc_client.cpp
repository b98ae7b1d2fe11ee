// Loopback TLS client with a channel stack.
#include "tls_rpc_client.h"

#include <poll.h>

tls_rpc_client::tls_rpc_client(int port, SSL_CTX *ctx, std::unique_ptr<vesk_rpc_channel_authenticated> channel)
    : stack_(new rpc_channel_stack(std::move(channel), this)), buffer(262144) {
    // Registered first, so any start_connection_failed call below already has the callback in
    // place.
    stack_->set_connect_callback(connected, this);
    int fd = tcp_connect_loopback(port);
    if (fd < 0) {
        // Marks the client closed and disables the stack; stream stays null, so tick() returns at
        // once from then on.
        transport_failed("connect failed");
        stack_->start_connection_failed("connect failed");
        return;
    }
    stream.reset(new tls_stream(fd, ctx, false));
}

tls_rpc_client::~tls_rpc_client() = default;

void tls_rpc_client::connected(void *user, rpc_channel_stack *, const char *, const char *failure) {
    tls_rpc_client *self = static_cast<tls_rpc_client *>(user);
    self->connect_calls++;
    // A null failure is stored as an empty string.
    self->connect_failure = failure ? failure : "";
}

void tls_rpc_client::transport_failed(const char *reason) {
    // Only the first reason is kept; later failures leave close_reason as it was.
    if (!closed)
        close_reason = reason ? reason : "";
    closed = true;
    stack_->disable();
}

void tls_rpc_client::keepalive_report(int failed, int my, int my_avg, int peer, int peer_avg) {
    if (failed)
        keepalive_failures++;
    else
        keepalive_successes++;
    rpc_stack_transport::keepalive_report(failed, my, my_avg, peer, peer_avg);
}

void tls_rpc_client::tick(int wait_ms) {
    if (closed || !stream)
        return;
    pollfd p{stream->fd(), stream->wanted_events(), 0};
    // The poll result is ignored: the handshake and read below return 0 when they would block, so
    // running them on a timeout is harmless.
    poll(&p, 1, wait_ms);
    if (!stream->connected()) {
        int r = stream->handshake();
        // A failed handshake is reported to the stack as a connection failure before the transport
        // is closed; 0 means still in progress, retried next tick.
        if (r < 0) {
            stack_->start_connection_failed("unexpected ssl close");
            transport_failed("unexpected ssl close");
        }
        if (r <= 0)
            return;
    }
    for (;;) {
        // Reads only as much as the stack can take; with no room, the rest waits in the socket and
        // TLS buffers until a later tick.
        size_t room = stack_->receive_room();
        if (room == 0)
            break;
        // Each read is capped by the smaller of room and the buffer, e.g. room 1000000 reads at
        // most 262144 bytes.
        long n = stream->read(buffer.data(), room < buffer.size() ? room : buffer.size());
        if (n < 0) {
            // What arrived before the close is still delivered.
            stack_->process_input();
            transport_failed("ssl close on read");
            return;
        }
        if (n == 0)
            break;
        stack_->store_received(buffer.data(), (size_t)n);
    }
    stack_->process_input();
    // A failure the stack raised while processing input closes the transport before anything is
    // written.
    if (const char *failure = stack_->pending_failure()) {
        transport_failed(failure);
        return;
    }
    size_t n;
    // Outgoing data is taken in chunks of at most 31996 bytes and copied into the stream's queue;
    // flush() writes what the socket accepts and keeps the rest for the next tick.
    while ((n = stack_->fill_outgoing(buffer.data(), 31996)) > 0)
        stream->queue(buffer.data(), n);
    if (stream->flush() < 0)
        transport_failed("write failed");
}
