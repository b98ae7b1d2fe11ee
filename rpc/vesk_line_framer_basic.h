// Cuts a byte stream into CRC-checked frames and builds frames from blocks.
// A frame is a 10-byte header (see frame_header.h) and up to 4,000,000
// payload bytes; a bad header or payload fails the receive side for good.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rpc/rpc_block.h"
#include "rpc/rpc_support.h"

class vesk_line_framer_basic {
  public:
    enum rx_state { rx_failed = 0, rx_want_header = 1, rx_want_payload = 2, rx_ready = 3 };

    // Appends one frame to the send queue; a null block is an empty frame.
    int tx_store_data_block(const void *block, uint32_t length);
    uint32_t rx_store_framed_bytes(const void *bytes, uint32_t length);
    // The same without a copy: room for up to length bytes at the back of the
    // receive queue for a reader to fill in place (null once failed), then
    // how many it filled of that room.
    unsigned char *rx_space(size_t length);
    void rx_commit_space(size_t filled, size_t length);
    int rx_get_data_block_available();
    // Hands over the ready payload (null when none is ready).
    int rx_get_data_block(rpc_payload &payload, uint32_t &length);

    size_t tx_take_bytes(void *out, size_t size) { return send_queue.take(out, size); }
    int tx_empty() const { return send_queue.empty(); }
    size_t tx_pending() const { return send_queue.size(); }
    size_t rx_pending() const { return receive_queue.size(); }

    // "receive data corruption" once failed, else null.
    const char *failure_text() const { return state == rx_failed ? "receive data corruption" : nullptr; }
    int receive_state() const { return state; }
    void reset();

  private:
    void advance();
    void pull_frame_header();
    void pull_payload();

    rpc_util::byte_queue receive_queue;
    rpc_util::byte_queue send_queue;
    int state = rx_want_header;
    uint32_t frame_length = 0;
    uint32_t frame_crc = 0;
    rpc_payload ready_payload;
};
