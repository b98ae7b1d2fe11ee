// Sends every message as two frames, the frame description and then the
// payload, and hands received messages upwards one (description, payload)
// pair at a time.
#pragma once

#include <string>

#include "rpc/rpc_block.h"
#include "rpc/vesk_line_framer_basic.h"

class vesk_proto_framer {
  public:
    // Both frames queued: 1. The description and payload stay the caller's.
    int tx_send_block(const rpc_frameinfo &info, const void *payload, uint32_t length);
    uint32_t rx_store_framed_bytes(const void *bytes, uint32_t length);
    // Received bytes read straight into the line framer's queue (see there).
    unsigned char *rx_space(size_t length) { return failure.empty() ? line_framer.rx_space(length) : nullptr; }
    void rx_commit_space(size_t filled, size_t length);
    int rx_get_block_available();
    // Moves the held pair out; the framer waits for the next description.
    int take_block(rpc_block &out);

    // Own failure text, else the line framer's, else null.
    const char *failure_text();
    void reset();

    vesk_line_framer_basic &line() { return line_framer; }

  private:
    void add_failure(const char *text);
    int take_frame(int which);

    vesk_line_framer_basic line_framer;
    std::string failure; // empty while healthy; at most 5999 characters
    std::unique_ptr<rpc_frameinfo> rx_info;
    rpc_payload rx_payload;
    uint32_t rx_length = 0;
    bool have_payload = false;
    std::string tx_scratch;
};
