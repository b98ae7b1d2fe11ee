// The RPC socket: a channel stack on a TLS stream socket.
#include "rpc/vesk_server_rpc_socket.h"

#include "core/library_code_notify.h"

// The base gets accept_port and 1; the stack owns a new authenticated channel and uses this socket
// as its transport.
vesk_server_rpc_socket::vesk_server_rpc_socket(int accept_port, const vrk::key *own, const vrk::key *root, int mode,
                                               connect_callback callback)
    : vesk_server_socket_writeable(accept_port, 1),
      stack(std::unique_ptr<vesk_rpc_channel_authenticated>(new vesk_rpc_channel_authenticated(own, root, mode)),
            this),
      callback(callback) {
    // Without a callback nothing is registered, so connected never runs with a null callback.
    if (callback)
        stack.set_connect_callback(connected, this);
}

vesk_server_rpc_socket::~vesk_server_rpc_socket() = default;

// user is the socket registered in the constructor, so the cast gives it back.
void vesk_server_rpc_socket::connected(void *user, rpc_channel_stack *, const char *peer, const char *failure) {
    vesk_server_rpc_socket *self = static_cast<vesk_server_rpc_socket *>(user);
    self->callback(self, peer, failure);
}

const char *vesk_server_rpc_socket::peer_name() { return stack.peer_name(); }

void vesk_server_rpc_socket::process_input() { stack.process_input(); }

// Once a close is pending (close_time set), the stack gets no more pulses.
void vesk_server_rpc_socket::pulse() {
    if (!close_time)
        stack.pulse();
}

// Outgoing bytes leave only through next_outgoing_buffer; a text written here is reported and
// dropped.
int vesk_server_rpc_socket::write(const char *text) {
    library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_SERVER_RPC_SOCKET,
                         "Error in vesk_server_rpc_socket, write() should never be called.  String '%s'.",
                         text ? text : "(null)");
    return 0;
}

// The stack is disabled before the base starts closing, so it makes no more traffic during the
// delay.
void vesk_server_rpc_socket::do_delayed_close(const char *reason) {
    stack.disable();
    vesk_server_socket_writeable::do_delayed_close(reason);
}

// The stack learns the reason before it is disabled.
void vesk_server_rpc_socket::do_transport_failed_close(const char *reason) {
    stack.transport_closed(reason);
    stack.disable();
    vesk_server_socket_writeable::do_transport_failed_close(reason);
}

void vesk_server_rpc_socket::start_connection_failed(const char *reason) { stack.start_connection_failed(reason); }

// Any out-pointer may be null; the stack's return value, which says whether latencies are known,
// passes through.
int vesk_server_rpc_socket::get_latency(int *my, int *my_avg, int *peer, int *peer_avg) {
    int a, b, c, d;
    int has = stack.get_latency(a, b, c, d);
    if (my)
        *my = a;
    if (my_avg)
        *my_avg = b;
    if (peer)
        *peer = c;
    if (peer_avg)
        *peer_avg = d;
    return has;
}

const char *vesk_server_rpc_socket::pending_failure() { return stack.pending_failure(); }

// A buffer with nothing to fill goes back to the pool. The length fits its 16 bits because a fill
// is at most outgoing_buffer_bytes (31996).
vesk_socket_buffer *vesk_server_rpc_socket::next_outgoing_buffer() {
    vesk_socket_buffer *buffer = socket_buffer_get();
    if (!buffer)
        return nullptr;
    size_t n = stack.fill_outgoing(buffer->data, outgoing_buffer_bytes);
    if (n == 0) {
        socket_buffer_put(buffer);
        return nullptr;
    }
    buffer->length = (uint16_t)n;
    buffer->sent = 0;
    return buffer;
}

void vesk_server_rpc_socket::read_connected() {
    size_t room = stack.receive_room();
    if (room == 0)
        return;
    // The read takes the smaller of the room and read_buffer_bytes: room 100000 reads 100000, room
    // 2000000 reads 524288.
    int want = room < (size_t)read_buffer_bytes ? (int)room : read_buffer_bytes;
    // Once framing, the bytes go straight into the framer's queue.
    if (char *space = stack.receive_space(size_t(want))) {
        const int n = read_fd_raw(space, want);
        // An error or end of stream commits 0 of the want bytes reserved.
        stack.commit_received(n > 0 ? size_t(n) : 0, size_t(want));
        return;
    }
    // The copy buffer is made on first use and then kept.
    if (!read_buffer)
        read_buffer.reset(new char[read_buffer_bytes]);
    int n = read_fd_raw(read_buffer.get(), want);
    if (n > 0)
        stack.store_received(read_buffer.get(), (size_t)n);
}

void vesk_server_rpc_socket::keepalive_report(int failed, int, int, int, int) {
    if (failed)
        transport_failed("rpc keepalive timeout");
}
