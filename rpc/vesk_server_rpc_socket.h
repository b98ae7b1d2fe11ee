// One RPC channel stack over one TLS stream socket of the socket world:
// bytes between socket and channel, messages between channel and interface
// once per tick, the interface's pulse once per second, channel failures
// turned into socket closes, and the outcome of connecting reported exactly
// once to a connect callback.
#pragma once

#include <memory>

#include "net/vesk_server_socket_writeable.h"
#include "rpc/rpc_channel_stack.h"

class vesk_server_rpc_socket : public vesk_server_socket_writeable, public rpc_stack_transport {
  public:
    // peer is the name of the peer's key; failure null once authenticated.
    typedef void (*connect_callback)(vesk_server_rpc_socket *socket, const char *peer, const char *failure);

    // own: this side's key pair; root: the key that must have signed the
    // peer's key; mode 1 client, 2 server. In client mode the hello is
    // queued at once (it leaves after the server's acknowledgement).
    vesk_server_rpc_socket(int accept_port, const vrk::key *own, const vrk::key *root, int mode,
                           connect_callback callback);
    ~vesk_server_rpc_socket() override;

    const char *peer_name() override;
    const char *kind_name() override { return "rpc"; }
    void process_input() override;
    void pulse() override;
    int write(const char *text) override;
    void do_delayed_close(const char *reason) override;
    void do_transport_failed_close(const char *reason) override;
    void start_connection_success() override {}
    void start_connection_failed(const char *reason) override;
    int get_latency(int *my_latency, int *my_latency_avg, int *peer_latency, int *peer_latency_avg) override;
    const char *pending_failure() override;
    vesk_socket_buffer *next_outgoing_buffer() override;
    void read_connected() override;
    // A failed keepalive round closes with "rpc keepalive timeout".
    void keepalive_report(int failed, int my_latency, int my_latency_avg, int peer_latency,
                          int peer_latency_avg) override;

    // Both close paths of the socket, also as the stack's transport.
    void transport_failed(const char *reason) override { vesk_server_socket_writeable::transport_failed(reason); }
    void close_delayed(const char *reason) override { vesk_server_socket_writeable::close_delayed(reason); }

    // A new connection attempt reports its outcome again.
    void clear_status_reported() { stack.clear_status_reported(); }
    vesk_rpc_channel_interface &iface() { return stack.iface(); }
    rpc_channel_stack &channel_stack() { return stack; }

    static const int outgoing_buffer_bytes = 31996;
    // At most this much is read per tick: a flood reaches the display in
    // fewer, fuller ticks (each tick paints once), so it costs less per MB.
    static const int read_buffer_bytes = 524288;

  private:
    static void connected(void *user, rpc_channel_stack *stack, const char *peer, const char *failure);

    rpc_channel_stack stack;
    connect_callback callback;
    std::unique_ptr<char[]> read_buffer;
};
