// The pump between transport, channel and interface, and the once-only
// report of a connection attempt's outcome.
#include "rpc/rpc_channel_stack.h"

#include "core/library_code_notify.h"

// The default ignores the latency figures and closes the transport at once on a failed round.
void rpc_stack_transport::keepalive_report(int failed, int, int, int, int) {
    if (failed)
        transport_failed("rpc keepalive timeout");
}

rpc_channel_stack::rpc_channel_stack(std::unique_ptr<vesk_rpc_channel_authenticated> channel,
                                     rpc_stack_transport *transport)
    : channel_(std::move(channel)), transport(transport) {
    // Both callbacks carry this as their user pointer, so the stack must stay at one address;
    // copying is deleted.
    channel_->set_status_callback(status_trampoline, this);
    interface_.set_keepalive_callback(keepalive_trampoline, this);
}

rpc_channel_stack::~rpc_channel_stack() = default;

void rpc_channel_stack::status_trampoline(void *user, const char *failure) {
    static_cast<rpc_channel_stack *>(user)->status_handler(failure);
}

void rpc_channel_stack::keepalive_trampoline(void *user, int failed, int my, int my_avg, int peer, int peer_avg) {
    rpc_channel_stack *self = static_cast<rpc_channel_stack *>(user);
    // With no transport the keepalive report is dropped.
    if (self->transport)
        self->transport->keepalive_report(failed, my, my_avg, peer, peer_avg);
}

void rpc_channel_stack::process_input() {
    // Nothing moves either way before authentication; queued messages wait in the interface.
    if (!is_authenticated())
        return;
    rpc_block block;
    while (channel_->rx_get_block(block)) {
        if (!filter_fn || filter_fn(filter_user, block))
            interface_.rx_store_block(block);
        // Reset so that no info or payload from one block carries into the next fetch.
        block = rpc_block();
    }
    // Outgoing messages go to the channel only after every received one has been handed over.
    while (interface_.take_outgoing(block)) {
        channel_->tx_send_block(*block.info, block.payload.get(), block.length);
        block = rpc_block();
    }
}

const char *rpc_channel_stack::pending_failure() {
    // Once a failure is stored, every call returns the same text and raises no further notice.
    if (has_failure)
        return failure.c_str();
    const char *text = channel_->failure_string();
    if (text) {
        if (!has_failure) {
            failure = text;
            has_failure = true;
        }
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_RPC_SOCKET,
                             "Warning in vesk_server_rpc_socket, connect failed, reason '%s'.", failure.c_str());
        // A failure recorded before anyone listened still reaches the
        // connect callback once.
        if (!status_reported)
            status_handler(failure.c_str());
        return failure.c_str();
    }
    // A disabled interface closes the transport without storing a failure or reporting an outcome.
    if (interface_.is_disabled())
        return "channel closed";
    return nullptr;
}

void rpc_channel_stack::start_connection_failed(const char *reason) {
    // A null reason still reports, with a placeholder text, so the once-only outcome is not lost.
    status_handler(reason ? reason : "(unknown from start_connection_failed)");
}

void rpc_channel_stack::transport_closed(const char *reason) {
    if (status_reported)
        return;
    // failure_string runs the status handler itself for a lower-layer failure.
    const char *failure = channel_->failure_string();
    if (!status_reported)
        status_handler(failure ? failure : (reason ? reason : "connection closed"));
}

void rpc_channel_stack::status_handler(const char *text) {
    const char *peer = channel_->peer_name();
    // A second report is only logged; the first outcome and the stored failure stand.
    if (status_reported) {
        library_code_notifyf(
            NOTIFY_SANITY, SOURCE_VESK_SERVER_RPC_SOCKET,
            "Error in vesk_server_rpc_socket, reentry of status callback, fail string '%s', last fail "
            "string '%s', peer '%s'.",
            text ? text : "(null)", has_failure ? failure.c_str() : "(null)", peer ? peer : "(null)");
        return;
    }
    // Set before the callback runs, so a callback that closes the transport and reaches
    // transport_closed finds the outcome already reported.
    status_reported = true;
    // Only the first failure text is kept; a null text means success.
    if (text && !has_failure) {
        failure = text;
        has_failure = true;
    }
    // With a callback, the decision to close is left to it.
    if (connect_cb) {
        connect_cb(connect_user, this, peer, text);
        return;
    }
    if (has_failure) {
        library_code_notifyf(
            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_RPC_SOCKET,
            "Warning in vesk_server_rpc_socket, connect failed, reason '%s', no handler specified so "
            "closing socket.",
            failure.c_str());
        // A failure closes at once, while a success without a handler closes only after outgoing
        // bytes are flushed.
        if (transport)
            transport->transport_failed(failure.c_str());
    } else {
        library_code_notifyf(
            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_RPC_SOCKET,
            "Warning in vesk_server_rpc_socket, connect success, peer '%s', but no handler specified so "
            "closing socket.",
            peer ? peer : "(null)");
        if (transport)
            transport->close_delayed("no handler specified");
    }
}

int rpc_channel_stack::get_latency(int &my, int &my_avg, int &peer, int &peer_avg) const {
    interface_.get_latency(my, my_avg, peer, peer_avg);
    // Only this side's figures decide, so a peer-only measurement still returns 0.
    return my != 0 || my_avg != 0;
}
