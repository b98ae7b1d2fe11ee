// What a program sees of one RPC connection: packets and transactions
// addressed by service name, handlers registered by service name, and the
// "rpc/ping" keepalive that measures the round trip. It never touches the
// network: the socket moves its outgoing queue into the channel and hands it
// every received application message.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "rpc/proto/vesk_server_rpc.pb.h"
#include "rpc/vesk_rpc_channel_handlers.h"
#include "rpc/vesk_rpc_channel_transaction.h"

class vesk_rpc_channel_interface {
  public:
    typedef void (*keepalive_callback)(void *user, int failed, int my_latency, int my_latency_avg, int peer_latency,
                                       int peer_latency_avg);

    vesk_rpc_channel_interface();
    ~vesk_rpc_channel_interface();
    vesk_rpc_channel_interface(const vesk_rpc_channel_interface &) = delete;
    vesk_rpc_channel_interface &operator=(const vesk_rpc_channel_interface &) = delete;

    // Take ownership; 0 (and the handler destroyed) on a null or duplicate name.
    int register_packet_handler(vesk_rpc_channel_packet_handler_base *handler);
    int register_transaction_handler(vesk_rpc_channel_transaction_handler_base *handler);

    int tx_send_packet(const char *service, const google::protobuf::MessageLite &message);
    // A payload already in wire form, with its full type name (the test
    // server builds messages from the service table this way).
    int tx_send_encoded_packet(const char *service, const std::string &type_name, const std::string &bytes);
    int tx_own_and_send_transaction(vesk_rpc_channel_transaction_private_base *transaction);
    void send_transaction_response(const rpc_frameinfo &request, const google::protobuf::MessageLite &response);
    void send_transaction_failure_response(const rpc_frameinfo &request, int code, const char *text);

    // Every received application message; the caller keeps the block.
    int rx_store_block(const rpc_block &block);

    int has_outgoing() const { return !outgoing.empty(); }
    int take_outgoing(rpc_block &out);
    size_t outgoing_count() const { return outgoing.size(); }

    void pulse();
    void disable();
    int is_disabled() const { return disabled; }
    void get_latency(int &my, int &my_avg, int &peer, int &peer_avg) const;
    void set_keepalive_callback(keepalive_callback callback, void *user) {
        keepalive_cb = callback;
        keepalive_user = user;
    }
    int keepalive_countdown() const { return countdown; }
    size_t pending_count() const { return pending.size(); }

    int my_latency = 0, my_latency_avg = 0, peer_latency = 0, peer_latency_avg = 0;

  private:
    typedef vesk_rpc_channel_transaction_cb_1arg<vesk_server_rpc::keepalive_info, vesk_server_rpc::keepalive_info,
                                                 vesk_rpc_channel_interface *>
        ping_transaction;

    int serialize_checked(const char *method, const char *service, const google::protobuf::MessageLite &message,
                          rpc_payload &payload, uint32_t &size);
    void queue(std::unique_ptr<rpc_frameinfo> info, rpc_payload payload, uint32_t length);
    int handle_received_packet(const rpc_block &block);
    int handle_received_transaction(const rpc_block &block);
    int handle_transaction_response(const rpc_block &block);
    void send_ping();
    static void update_my_latency(ping_transaction *transaction, vesk_rpc_channel_interface *self);

    std::deque<rpc_block> outgoing;
    std::vector<std::unique_ptr<vesk_rpc_channel_transaction_private_base>> pending; // newest last
    std::vector<std::unique_ptr<vesk_rpc_channel_packet_handler_base>> packet_handlers;
    std::vector<std::unique_ptr<vesk_rpc_channel_transaction_handler_base>> transaction_handlers;
    int64_t last_ping_ms = 0;
    int countdown = 30;
    keepalive_callback keepalive_cb = nullptr;
    void *keepalive_user = nullptr;
    int disabled = 0;
};

// Next number of the process-wide transaction counter (the first is 1).
uint32_t rpc_next_transaction_id();

template <class Req, class Resp>
void vesk_rpc_channel_transaction_handler<Req, Resp>::handle(vesk_rpc_channel_interface *iface,
                                                             const rpc_frameinfo &info, const char *payload,
                                                             uint32_t length) {
    Req request;
    // A request that fails the check is not answered; the requester times out.
    if (!rpc_try_extract_proto("vesk_rpc_channel_transaction_handler", expected_type, info, payload, length, request))
        return;
    Resp response;
    int error_code = 0;
    std::string error_text;
    do_transaction(iface, info, request, response, error_code, error_text);
    if (error_code != 0)
        iface->send_transaction_failure_response(info, error_code, error_text.empty() ? nullptr : error_text.c_str());
    else
        iface->send_transaction_response(info, response);
}
