// Negotiation line exchange and the switch to framing mode.
#include "rpc/vesk_rpc_channel_base.h"

#include <cstring>

#include "core/library_code_notify.h"
#include "rpc/rpc_support.h"

// The only protocol name offered in the client's REQUEST and accepted by either side.
const char *const rpc_protocol_name = "vesk_proto_rpc_1.0";

// The most characters kept of one negotiation line; longer input is dropped and counts as trash.
static const size_t line_capacity = 5999;
// Room reported while the channel is live; this layer takes input of any size.
static const size_t unbounded_room = 0x7fffffff;

vesk_rpc_channel_base::vesk_rpc_channel_base(int mode) : mode(mode) { reset(); }

vesk_rpc_channel_base::~vesk_rpc_channel_base() {
    // Marking the channel destroyed makes rx_store_bytes and tx_get_bytes return 0.
    state = st_destroyed;
    framer.reset();
}

void vesk_rpc_channel_base::reset() {
    line_buffer.clear();
    line_to_send.clear();
    reply.clear();
    failure.clear();
    has_failure = false;
    framer.reset();
    if (mode == mode_client) {
        state = st_client_request_due;
        // The request is "REQUEST vesk_proto_rpc_1.0", 26 characters, which tx_get_bytes sends
        // with a line feed.
        line_to_send = std::string("REQUEST ") + rpc_protocol_name;
    } else if (mode == mode_server) {
        state = st_server_wait_request;
    } else {
        library_code_notify("vesk_rpc_channel_base created with bogus server/client flag.", NOTIFY_SANITY,
                            SOURCE_VESK_RPC_PROTO_FRAMER);
        state = st_failed;
    }
}

size_t vesk_rpc_channel_base::send_line(char *buffer, size_t size, int next_state, const char *too_small_format) {
    // The whole line and its line feed must fit into one call; e.g. the 26-character request needs
    // 27 bytes. A smaller buffer fails the channel instead of sending part of the line, and sets
    // no failure text.
    size_t need = line_to_send.size() + 1;
    if (size < need) {
        library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_RPC_PROTO_FRAMER, too_small_format, (int)need, (int)size);
        state = st_failed;
        return 0;
    }
    std::memcpy(buffer, line_to_send.data(), line_to_send.size());
    buffer[line_to_send.size()] = '\n';
    state = next_state;
    return need;
}

size_t vesk_rpc_channel_base::tx_get_bytes(char *buffer, size_t size) {
    static const char nack_small[] =
        "vesk_rpc_channel_base tx buffer needs at least %d bytes for nack send, only got %d.";
    switch (state) {
    case st_client_request_due:
        return send_line(buffer, size, st_client_wait_reply,
                         "vesk_rpc_channel_base tx buffer needs at least %d bytes for initial negotiation string, "
                         "only got %d.");
    case st_server_ack_due: {
        size_t n = send_line(buffer, size, st_framing, nack_small);
        // After the ACK line, the rest of the same buffer carries any frames already queued, so
        // the first frames follow the acknowledgement directly.
        if (state == st_framing)
            n += framer.line().tx_take_bytes(buffer + n, size - n);
        return n;
    }
    case st_server_nack_due:
        // A NACK leaves the channel failed, so it is the last thing sent.
        return send_line(buffer, size, st_failed, nack_small);
    case st_framing:
        return framer.line().tx_take_bytes(buffer, size);
    default:
        return 0;
    }
}

// Appends to the line buffer up to the first line feed. Returns the bytes
// used including the line feed; complete tells whether one was found.
size_t vesk_rpc_channel_base::collect_line(const char *bytes, size_t length, bool &complete) {
    const char *lf = static_cast<const char *>(std::memchr(bytes, '\n', length));
    // Bytes after the line feed are left to the caller. Text past line_capacity is dropped yet
    // still counted as used; e.g. with 5990 buffered, 20 bytes without a line feed add 9 and
    // return 20.
    size_t text = lf ? (size_t)(lf - bytes) : length;
    size_t room = line_capacity - line_buffer.size();
    line_buffer.append(bytes, text < room ? text : room);
    complete = lf != nullptr;
    return lf ? text + 1 : length;
}

size_t vesk_rpc_channel_base::rx_store_bytes(const char *bytes, size_t length) {
    bool complete = false;
    switch (state) {
    case st_client_request_due:
        // The client has not sent its request yet, so any bytes from the server are out of order.
        set_failure("bad server protocol - got early bytes");
        state = st_failed;
        return 0;
    case st_client_wait_reply:
    case st_server_wait_request: {
        size_t used = collect_line(bytes, length, complete);
        if (!complete) {
            // A full buffer with no line feed is trash. A client fails at once, while a server
            // queues a NACK; either way the bytes count as taken.
            if (line_buffer.size() >= line_capacity) {
                if (state == st_client_wait_reply) {
                    set_failure("bad server protocol - got lots of trash");
                    state = st_failed;
                } else {
                    set_failure("bad client protocol - got lots of trash");
                    queue_nack("bad request");
                }
            }
            return length;
        }
        // Bytes behind the line feed go to the framer before the line is judged, because a peer
        // may send frames right after its negotiation line. If the judgement fails, they are never
        // read.
        if (used < length)
            framer.rx_store_framed_bytes(bytes + used, (uint32_t)(length - used));
        if (state == st_client_wait_reply)
            judge_reply();
        else
            judge_request();
        return length;
    }
    case st_framing:
        // The framer may take fewer than length bytes when the input exceeds rpc_max_frame_size.
        return framer.rx_store_framed_bytes(bytes, (uint32_t)length);
    case st_server_nack_due:
    case st_failed:
    case st_destroyed:
        return 0;
    default:
        library_code_notify("vesk_rpc_channel_base::rx_store_bytes() should never be reached.", NOTIFY_SANITY,
                            SOURCE_VESK_RPC_PROTO_FRAMER);
        state = st_failed;
        return 0;
    }
}

void vesk_rpc_channel_base::judge_reply() {
    const char *line = line_buffer.c_str();
    // Words compare ignoring case, so "ack vesk_proto_rpc_1.0" also leads to framing. Only the
    // first argument is checked against the protocol name.
    const char *arg = rpc_util::next_arg(line);
    if (rpc_util::word_equal(line, "NACK")) {
        std::string text = "server had no matching protocols";
        if (arg)
            text += std::string(": ") + arg;
        set_failure(text.c_str());
    } else if (rpc_util::word_equal(line, "ACK")) {
        reply = line_buffer;
        if (!arg)
            set_failure("bad server ack - no args found");
        else if (rpc_util::word_equal(arg, rpc_protocol_name)) {
            state = st_framing;
            return;
        } else
            set_failure("bad server protocol - all request types invalid or unknown");
    } else if (rpc_util::word_equal(line, "REQUEST")) {
        set_failure("server sent us REQUEST instead of ack, perhaps not in server mode?");
    } else {
        set_failure("server sent us trash instead of ack");
    }
    // Every branch except the accepted ACK ends here in st_failed.
    state = st_failed;
}

void vesk_rpc_channel_base::judge_request() {
    const char *line = line_buffer.c_str();
    if (!rpc_util::word_equal(line, "REQUEST")) {
        set_failure("bad client protocol - no request found");
        queue_nack("bad request");
        return;
    }
    reply = line_buffer;
    const char *arg = rpc_util::next_arg(line);
    if (!arg) {
        set_failure("bad client protocol - no request args found");
        queue_nack("bad request args");
        return;
    }
    // Each argument word is tried in turn, so "REQUEST other vesk_proto_rpc_1.0" matches on the
    // second one.
    for (; arg; arg = rpc_util::next_arg(arg)) {
        if (rpc_util::word_equal(arg, rpc_protocol_name)) {
            // The ACK echoes the matching word as the client spelled it, cut at the first blank,
            // tab or line feed.
            size_t n = std::strcspn(arg, " \t\n");
            line_to_send = "ACK " + std::string(arg, n);
            state = st_server_ack_due;
            return;
        }
    }
    set_failure("bad client protocol - all request types invalid or unknown");
    queue_nack("no valid protocols");
}

void vesk_rpc_channel_base::queue_nack(const char *reason) {
    line_to_send = std::string("NACK ") + (reason ? reason : "(null)");
    // The NACK line goes out on the next tx_get_bytes; until then, failure_string returns null.
    state = st_server_nack_due;
}

void vesk_rpc_channel_base::set_failure(const char *reason) {
    const char *lower = framer.failure_text();
    // The framer's reason is appended to the given one. A null reason leaves any earlier text
    // unchanged.
    if (lower) {
        if (!reason)
            return;
        failure = std::string(reason) + " - " + lower;
        has_failure = true;
        return;
    }
    // A null reason with no framer failure fails the channel and sets no text.
    if (!reason) {
        library_code_notify("vesk_rpc_channel_base double null failure string?", NOTIFY_SANITY,
                            SOURCE_VESK_RPC_PROTO_FRAMER);
        state = st_failed;
        return;
    }
    // Each later call replaces the text, so the latest reason is the one kept.
    failure = reason;
    has_failure = true;
}

const char *vesk_rpc_channel_base::failure_string() {
    // The failure text shows only once the NACK has been sent and the state has become st_failed.
    if (state == st_server_nack_due)
        return nullptr;
    if (has_failure)
        return failure.c_str();
    return framer.failure_text();
}

size_t vesk_rpc_channel_base::receive_room() const {
    // Only a failed or destroyed channel reports no room.
    return state == st_failed || state == st_destroyed ? 0 : unbounded_room;
}

int vesk_rpc_channel_base::rx_get_block(rpc_block &out) {
    // Blocks are delivered only once negotiation has reached framing.
    if (state != st_framing)
        return 0;
    return framer.take_block(out);
}
