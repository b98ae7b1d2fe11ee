// The authenticated layer of an RPC channel: a three-way RSA challenge and
// response over the framed channel, in which each side proves its key and
// shows a root signature on it, before any application message may pass.
// Handshake messages travel in frames marked auth_frame = 1 and never reach
// the layers above.
#pragma once

#include <memory>
#include <string>

#include "rpc/proto/vesk_rpc.pb.h"
#include "rpc/vesk_rpc_channel_base.h"
#include "rpc/vrk_key.h"

class vesk_rpc_channel_authenticated {
  public:
    enum {
        auth_reset = 0,
        auth_server_wait_hello = 1,
        auth_client_wait_nonce = 2,
        auth_server_wait_hash = 3,
        auth_client_wait_verdict = 4,
        auth_data = 5,
        auth_failed = 6,
    };
    // Called once with null when authenticated, and with the text whenever a
    // failure is recorded.
    typedef void (*status_callback)(void *user, const char *failure);

    // own: this side's key pair (not owned; may be null, which fails the
    // handshake); root: the key that must have signed the peer's key.
    vesk_rpc_channel_authenticated(const vrk::key *own, const vrk::key *root, int mode);
    virtual ~vesk_rpc_channel_authenticated();
    void reset();

    void set_status_callback(status_callback callback, void *user) {
        status_cb = callback;
        status_user = user;
    }

    size_t receive_room() const { return base.receive_room(); }
    size_t rx_store_bytes(const char *bytes, size_t length);
    char *rx_space(size_t length) { return base.rx_space(length); }
    void rx_commit_space(size_t filled, size_t length);
    size_t tx_get_bytes(char *buffer, size_t size) { return base.tx_get_bytes(buffer, size); }

    int rx_get_block_available();
    int rx_get_block(rpc_block &out);
    int tx_send_block(const rpc_frameinfo &info, const void *payload, uint32_t length);

    const char *failure_string();
    const char *peer_name() const { return peer_key ? peer_key->name.c_str() : nullptr; }
    int get_state() const { return state; }
    int get_mode() const { return mode; }
    vesk_rpc_channel_base &negotiation() { return base; }
    const char *own_nonce() const { return nonce; }

  protected:
    // Seam for a test peer: may change a handshake message before it leaves.
    virtual void adjust_outgoing_auth(vesk_rpc::vesk_rpc_channel_auth &) {}

  private:
    int send_oob_auth_proto(vesk_rpc::vesk_rpc_channel_auth &msg);
    void handle_auth_packet(const rpc_block &block);
    void client_handle_server_nonce(const vesk_rpc::vesk_rpc_channel_auth &msg);
    void client_handle_verdict(const vesk_rpc::vesk_rpc_channel_auth &msg);
    void server_handle_hello(const vesk_rpc::vesk_rpc_channel_auth &msg);
    void server_handle_hash(const vesk_rpc::vesk_rpc_channel_auth &msg);
    int accept_peer_key(const std::string &text);
    int draw_nonce();
    void general_auth_failure(const char *reason);
    void notify(const char *failure);
    void pump_handshake();

    int mode;
    int state = auth_reset;
    std::string failure;
    bool has_failure = false;
    vesk_rpc_channel_base base;
    rpc_block waiting;
    bool has_waiting = false;
    status_callback status_cb = nullptr;
    void *status_user = nullptr;
    char nonce[17] = {0};
    std::unique_ptr<vrk::key> peer_key;
    const vrk::key *own_key;
    const vrk::key *root_key;
};
