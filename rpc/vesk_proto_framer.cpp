// Message pairs over the line framer.
#include "rpc/vesk_proto_framer.h"

#include "core/library_code_notify.h"

// Cap on the accumulated failure text, enforced in add_failure.
static const size_t failure_capacity = 5999;

void vesk_proto_framer::add_failure(const char *text) {
    // Texts accumulate, e.g. a prefix and then the line framer's reason; anything past 5999
    // characters is cut.
    failure.append(text);
    if (failure.size() > failure_capacity)
        failure.resize(failure_capacity);
}

int vesk_proto_framer::tx_send_block(const rpc_frameinfo &info, const void *payload, uint32_t length) {
    // Both sizes are checked before either frame is queued, so an oversize payload or description
    // leaves the send queue untouched.
    if (length > rpc_max_frame_size) {
        library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_RPC_PROTO_FRAMER,
                             "Error in vesk_proto_framer::tx_send_block(), data frame size %d is too large.",
                             (int)length);
        return 0;
    }
    size_t info_size = info.ByteSizeLong();
    if (info_size > rpc_max_frame_size) {
        library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_RPC_PROTO_FRAMER,
                             "Error in vesk_proto_framer::tx_send_block(), proto frame size %d is too large.",
                             (int)info_size);
        return 0;
    }
    // tx_scratch is reused between calls as the serialization buffer. An empty description skips
    // serialization and goes out as an empty frame.
    tx_scratch.resize(info_size);
    if (info_size && !info.SerializeToArray(&tx_scratch[0], (int)info_size)) {
        library_code_notify("Error in vesk_proto_framer::tx_send_block(), proto serialize failed?", NOTIFY_SANITY,
                            SOURCE_VESK_RPC_PROTO_FRAMER);
        return 0;
    }
    // The description frame goes first, because take_frame(1) on the receiving side expects it
    // ahead of its payload.
    if (!line_framer.tx_store_data_block(tx_scratch.data(), (uint32_t)info_size))
        return 0;
    if (!line_framer.tx_store_data_block(payload, length)) {
        add_failure("can't store data to framer - ");
        const char *lower = line_framer.failure_text();
        add_failure(lower ? lower : "(null)");
        library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_RPC_PROTO_FRAMER,
                             "Error in vesk_proto_framer::tx_send_block() 1, %s", failure.c_str());
        return 0;
    }
    return 1;
}

uint32_t vesk_proto_framer::rx_store_framed_bytes(const void *bytes, uint32_t length) {
    // The line framer's failure is copied up only while this layer has none, so it is reported
    // once and the first reason is kept.
    uint32_t stored = line_framer.rx_store_framed_bytes(bytes, length);
    const char *lower = line_framer.failure_text();
    if (lower && failure.empty()) {
        add_failure(lower);
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_PROTO_FRAMER,
                             "Error in vesk_proto_framer::rx_store_framed_bytes(), lower layer failed - %s", lower);
    }
    return stored;
}

void vesk_proto_framer::rx_commit_space(size_t filled, size_t length) {
    line_framer.rx_commit_space(filled, length);
    const char *lower = line_framer.failure_text();
    if (lower && failure.empty()) {
        add_failure(lower);
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_PROTO_FRAMER,
                             "Error in vesk_proto_framer::rx_commit_space(), lower layer failed - %s", lower);
    }
}

// Takes the next frame as description (which 1) or payload (which 2).
// Returns 1 when taken, 0 when waiting or failed.
int vesk_proto_framer::take_frame(int which) {
    // Not available means either still waiting for bytes or failed. Only failure, told apart by
    // failure_text, records a failure.
    if (!line_framer.rx_get_data_block_available()) {
        const char *lower = line_framer.failure_text();
        if (!lower)
            return 0;
        add_failure(which == 1 ? "block unframer failure 1 - " : "block unframer failure 2 - ");
        add_failure(lower);
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_PROTO_FRAMER,
                             "Error in vesk_proto_framer::rx_get_block_available() %d, %s", which, failure.c_str());
        return 0;
    }
    rpc_payload data;
    uint32_t length = 0;
    // The result is not checked because availability was just confirmed.
    line_framer.rx_get_data_block(data, length);
    if (which == 2) {
        // The payload is kept raw. have_payload marks it held, since a zero-length payload still
        // counts as a payload.
        rx_payload = std::move(data);
        rx_length = length;
        have_payload = true;
        return 1;
    }
    std::unique_ptr<rpc_frameinfo> info(new rpc_frameinfo);
    // The raw frame is consumed whether or not it parses. A parse failure sets failure, so
    // rx_get_block_available stays 0 until reset().
    if (!info->ParseFromArray(data.get(), (int)length)) {
        add_failure("proto parse failed");
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_PROTO_FRAMER,
                             "Error in vesk_proto_framer::rx_get_block_available(), %s", failure.c_str());
        return 0;
    }
    rx_info = std::move(info);
    return 1;
}

int vesk_proto_framer::rx_get_block_available() {
    // Any recorded failure blocks delivery until reset.
    if (!failure.empty())
        return 0;
    // The description comes first, then the payload, and each is taken only once. A call after
    // half a pair resumes where the last one stopped, and a complete pair is held without
    // consuming further frames.
    if (!rx_info && !take_frame(1))
        return 0;
    if (!have_payload && !take_frame(2))
        return 0;
    return 1;
}

int vesk_proto_framer::take_block(rpc_block &out) {
    if (!rx_get_block_available())
        return 0;
    // Moving rx_info out leaves it null, so the next rx_get_block_available waits for a new
    // description frame.
    out.info = std::move(rx_info);
    out.payload = std::move(rx_payload);
    out.length = rx_length;
    rx_length = 0;
    have_payload = false;
    return 1;
}

const char *vesk_proto_framer::failure_text() {
    if (!failure.empty())
        return failure.c_str();
    // Reaching the line framer's text here means it failed without rx_store_framed_bytes or
    // rx_commit_space having copied it up, which is reported as a hard failure.
    const char *lower = line_framer.failure_text();
    if (lower)
        library_code_notifyf(
            NOTIFY_HARDFAIL, SOURCE_VESK_RPC_PROTO_FRAMER,
            "Error in vesk_proto_framer(), no failure reason set, but underlying framer failed with '%s'.", lower);
    return lower;
}

void vesk_proto_framer::reset() {
    line_framer.reset();
    failure.clear();
    rx_info.reset();
    rx_payload.reset();
    rx_length = 0;
    have_payload = false;
}
