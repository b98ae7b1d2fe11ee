// Frame building and the receive state machine.
#include "rpc/vesk_line_framer_basic.h"

#include <cstring>
#include <new>

#include "core/library_code_notify.h"
#include "rpc/frame_header.h"

// Oversize blocks are refused before anything is queued, so the send queue never holds part of a
// frame. A null block becomes an empty frame whatever length says. Header and payload go into one
// stretch reserved at the back of the send queue. An empty payload gets CRC 0, the same rule
// pull_payload applies on receipt.
int vesk_line_framer_basic::tx_store_data_block(const void *block, uint32_t length) {
    if (length > rpc_max_frame_size) {
        library_code_notifyf(
            NOTIFY_HARDFAIL, SOURCE_VESK_RPC_BASIC_FRAMER,
            "Error in vesk_line_framer_basic::tx_store_data_block(), data frame size %u is too large.", length);
        return 0;
    }
    if (!block)
        length = 0;
    unsigned char *out = send_queue.append_space(frame_header_size + (size_t)length);
    uint32_t crc = length ? rpc_util::crc32(block, length) : 0;
    frame_header_encode(length, crc, out);
    if (length)
        std::memcpy(out + frame_header_size, block, length);
    return 1;
}

// Input over rpc_max_frame_size is cut to that size, and only the cut length is stored and
// returned, so the caller sees fewer bytes taken than it offered.
uint32_t vesk_line_framer_basic::rx_store_framed_bytes(const void *bytes, uint32_t length) {
    if (length > rpc_max_frame_size) {
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_RPC_BASIC_FRAMER,
                             "Error in vesk_line_framer_basic::rx_store_framed_bytes(), tried to store %u bytes?",
                             length);
        length = rpc_max_frame_size;
    }
    if (state == rx_failed)
        return length; // nothing more is parsed; the bytes are discarded
    receive_queue.append(bytes, length);
    advance();
    return length;
}

unsigned char *vesk_line_framer_basic::rx_space(size_t length) {
    // A non-null result is room already counted in the receive queue; rx_commit_space must follow
    // to give back whatever was not filled.
    return state == rx_failed || length > rpc_max_frame_size ? nullptr : receive_queue.append_space(length);
}

void vesk_line_framer_basic::rx_commit_space(size_t filled, size_t length) {
    // Filled is capped at length, so reporting too much gives back nothing; e.g. room 4096 with
    // 100 filled gives back 3996 bytes. The unused room goes even after a failure, but parsing
    // only resumes while healthy.
    receive_queue.unappend(length - (filled < length ? filled : length));
    if (state != rx_failed)
        advance();
}

// Checks as far as the queued bytes allow, stopping at a ready frame so that
// frames are judged strictly one after the other.
void vesk_line_framer_basic::advance() {
    // Both steps run in the same call. With a 10-byte header and a 5-byte payload, 15 queued bytes
    // take the state from want_header to ready at once.
    if (state == rx_want_header && receive_queue.size() >= (size_t)frame_header_size)
        pull_frame_header();
    if (state == rx_want_payload && receive_queue.size() >= frame_length)
        pull_payload();
}

void vesk_line_framer_basic::pull_frame_header() {
    unsigned char header[frame_header_size];
    // The header leaves the queue before it is checked. A bad one sets rx_failed, which only
    // reset() clears, so later bytes are never parsed from a shifted position.
    receive_queue.take(header, sizeof header);
    uint16_t want = frame_header_checksum(header);
    if (frame_header_received_checksum(header) != want) {
        library_code_notifyf(
            NOTIFY_PERR, SOURCE_VESK_RPC_BASIC_FRAMER,
            "Error in vesk_line_framer_basic::rx_get_pull_frame_header(), expected header checksum of "
            "0x%02x%02x, got 0x%02x%02x instead.",
            header[8], header[9], want & 0xff, want >> 8);
        state = rx_failed;
        return;
    }
    frame_header h = frame_header_decode(header);
    // The length limit is checked before the payload is awaited, which bounds the allocation in
    // pull_payload.
    if (h.length > rpc_max_frame_size) {
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_BASIC_FRAMER,
                             "Error in vesk_line_framer_basic::rx_get_pull_frame_header(), received frame size %u "
                             "exceeds hardcoded max of %u.",
                             h.length, rpc_max_frame_size);
        state = rx_failed;
        return;
    }
    frame_length = h.length;
    frame_crc = h.payload_crc;
    state = rx_want_payload;
}

void vesk_line_framer_basic::pull_payload() {
    // At least one byte is allocated, so an empty frame still gets a buffer, and a null pointer
    // means only an allocation failure.
    rpc_payload payload(new (std::nothrow) char[frame_length ? frame_length : 1]);
    if (!payload) {
        library_code_notifyf(NOTIFY_HARDFAIL, SOURCE_VESK_RPC_BASIC_FRAMER,
                             "Error in vesk_line_framer_basic::rx_get_data_block_available(), unable to allocate "
                             "space for frame of size %u.",
                             frame_length);
        state = rx_failed;
        return;
    }
    receive_queue.take(payload.get(), frame_length);
    uint32_t crc = frame_length ? rpc_util::crc32(payload.get(), frame_length) : 0;
    if (crc != frame_crc) {
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_BASIC_FRAMER,
                             "Error in vesk_line_framer_basic::rx_get_data_block_available(), frame of size %u, "
                             "expected checksum of 0x%08x but got 0x%08x instead.",
                             frame_length, frame_crc, crc);
        state = rx_failed;
        return;
    }
    ready_payload = std::move(payload);
    state = rx_ready;
}

int vesk_line_framer_basic::rx_get_data_block_available() {
    advance();
    return state == rx_ready;
}

int vesk_line_framer_basic::rx_get_data_block(rpc_payload &payload, uint32_t &length) {
    if (!rx_get_data_block_available())
        return 0;
    // frame_length still holds the size of the frame handed over. The advance that follows readies
    // the next frame if its bytes are already queued.
    payload = std::move(ready_payload);
    length = frame_length;
    state = rx_want_header;
    advance();
    return 1;
}

void vesk_line_framer_basic::reset() {
    // This also clears a failure; unsent and unparsed bytes in both queues are lost.
    receive_queue.clear();
    send_queue.clear();
    state = rx_want_header;
    frame_length = frame_crc = 0;
    ready_payload.reset();
}
