// One whole RPC channel stack (authenticated channel with its negotiation
// layer and framers, plus the channel interface) and the pump that joins it
// to a byte transport. The socket of the socket world and the test game
// server both carry their connections through this class; it knows nothing
// of descriptors or TLS.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "rpc/vesk_rpc_channel_authenticated.h"
#include "rpc/vesk_rpc_channel_interface.h"

// What the stack asks of the transport that carries it.
class rpc_stack_transport {
  public:
    virtual ~rpc_stack_transport() = default;
    // Close at once / after flushing.
    virtual void transport_failed(const char *reason) = 0;
    virtual void close_delayed(const char *reason) = 0;
    // One keepalive round ended; the default closes on the first failure.
    virtual void keepalive_report(int failed, int my_latency, int my_latency_avg, int peer_latency,
                                  int peer_latency_avg);
};

class rpc_channel_stack {
  public:
    // Called exactly once per connection attempt: authenticated (failure
    // null) or failed with the reason.
    typedef void (*connect_callback)(void *user, rpc_channel_stack *stack, const char *peer, const char *failure);

    rpc_channel_stack(std::unique_ptr<vesk_rpc_channel_authenticated> channel, rpc_stack_transport *transport);
    ~rpc_channel_stack();
    rpc_channel_stack(const rpc_channel_stack &) = delete;
    rpc_channel_stack &operator=(const rpc_channel_stack &) = delete;

    void set_connect_callback(connect_callback callback, void *user) {
        connect_cb = callback;
        connect_user = user;
    }
    void clear_status_reported() { status_reported = false; }
    // Sees every received application message before the interface; a 0
    // result drops it (the test server logs traffic and ignores pings).
    typedef int (*receive_filter)(void *user, const rpc_block &block);
    void set_receive_filter(receive_filter filter, void *user) {
        filter_fn = filter;
        filter_user = user;
    }

    vesk_rpc_channel_interface &iface() { return interface_; }
    vesk_rpc_channel_authenticated &channel() { return *channel_; }
    const char *peer_name() const { return channel_->peer_name(); }
    int is_authenticated() const { return channel_->get_state() == vesk_rpc_channel_authenticated::auth_data; }

    // Per tick: received messages to the interface, queued messages to the
    // channel, both only once authenticated.
    void process_input();
    size_t receive_room() const { return channel_->receive_room(); }
    void store_received(const char *bytes, size_t length) { channel_->rx_store_bytes(bytes, length); }
    // Room to read received bytes into in place, or null (store_received
    // then); commit_received says how many of it were filled.
    char *receive_space(size_t length) { return channel_->rx_space(length); }
    void commit_received(size_t filled, size_t length) { channel_->rx_commit_space(filled, length); }
    // Outgoing bytes (negotiation line, then frames), at most size.
    size_t fill_outgoing(char *buffer, size_t size) { return channel_->tx_get_bytes(buffer, size); }
    // The failure that should close the transport, or null.
    const char *pending_failure();
    void pulse() { interface_.pulse(); }
    void disable() { interface_.disable(); }
    // Non-zero when a round trip has been measured.
    int get_latency(int &my, int &my_avg, int &peer, int &peer_avg) const;
    // A connect failure of the transport (TCP or TLS) reaches the same
    // once-only report as a channel failure.
    void start_connection_failed(const char *reason);
    // The transport closed at once. An attempt whose outcome was not yet
    // reported reports the channel's failure, or else this reason.
    void transport_closed(const char *reason);
    bool outcome_reported() const { return status_reported; }
    const char *stored_failure() const { return has_failure ? failure.c_str() : nullptr; }

  private:
    static void status_trampoline(void *user, const char *failure);
    static void keepalive_trampoline(void *user, int failed, int my, int my_avg, int peer, int peer_avg);
    void status_handler(const char *failure);

    vesk_rpc_channel_interface interface_;
    std::unique_ptr<vesk_rpc_channel_authenticated> channel_;
    rpc_stack_transport *transport;
    connect_callback connect_cb = nullptr;
    void *connect_user = nullptr;
    bool status_reported = false;
    receive_filter filter_fn = nullptr;
    void *filter_user = nullptr;
    std::string failure;
    bool has_failure = false;
};
