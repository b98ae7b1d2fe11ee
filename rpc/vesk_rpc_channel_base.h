// Lowest layer of an RPC channel stack: the one-line protocol negotiation
// ("REQUEST vesk_proto_rpc_1.0" / "ACK ..." / "NACK ...") and, once agreed,
// framing mode through the proto framer it owns. Serves client and server.
#pragma once

#include <cstddef>
#include <string>

#include "rpc/vesk_proto_framer.h"

extern const char *const rpc_protocol_name; // "vesk_proto_rpc_1.0"

class vesk_rpc_channel_base {
  public:
    enum { mode_client = 1, mode_server = 2 };
    enum {
        st_client_request_due = 0,
        st_server_wait_request = 1,
        st_server_ack_due = 2,
        st_server_nack_due = 3,
        st_client_wait_reply = 4,
        st_failed = 5,
        st_framing = 6,
        st_destroyed = 7,
    };

    explicit vesk_rpc_channel_base(int mode);
    ~vesk_rpc_channel_base();
    void reset();

    size_t tx_get_bytes(char *buffer, size_t size);
    size_t rx_store_bytes(const char *bytes, size_t length);
    // While framing, room for received bytes to be read into in place (null
    // otherwise: rx_store_bytes then); rx_commit_space says how many came.
    char *rx_space(size_t length) {
        return state == st_framing ? reinterpret_cast<char *>(framer.rx_space(length)) : nullptr;
    }
    void rx_commit_space(size_t filled, size_t length) { framer.rx_commit_space(filled, length); }
    size_t receive_room() const;
    int rx_get_block(rpc_block &out);
    int rx_get_block_available() { return state == st_framing && framer.rx_get_block_available(); }
    const char *failure_string();
    void set_failure(const char *reason);
    void queue_nack(const char *reason);

    int tx_send_block(const rpc_frameinfo &info, const void *payload, uint32_t length) {
        return framer.tx_send_block(info, payload, length);
    }
    int get_state() const { return state; }
    int get_mode() const { return mode; }
    const std::string &reply_line() const { return reply; }
    vesk_proto_framer &proto_framer() { return framer; }

  private:
    size_t collect_line(const char *bytes, size_t length, bool &complete);
    void judge_reply();
    void judge_request();
    size_t send_line(char *buffer, size_t size, int next_state, const char *too_small_format);

    int mode;
    int state = st_failed;
    std::string line_to_send;
    std::string reply;
    std::string failure;
    bool has_failure = false;
    std::string line_buffer; // the peer's negotiation line, at most 5999 characters
    vesk_proto_framer framer;
};
