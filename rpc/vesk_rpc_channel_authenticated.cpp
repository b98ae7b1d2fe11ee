// The three-way handshake, both sides.
#include "rpc/vesk_rpc_channel_authenticated.h"

#include <cstring>

#include "core/library_code_notify.h"
#include "rpc/rpc_support.h"

using vesk_rpc::vesk_rpc_channel_auth;

// Proto name carried by every handshake frame; handle_auth_packet rejects auth frames that carry
// any other name.
static const char *const auth_type_name = "vesk_rpc.vesk_rpc_channel_auth";
// Nonce symbols this side keeps, and the least nonce length taken from the peer. The 17-byte nonce
// array holds these 16 plus a terminator.
static const size_t nonce_length = 16;
// Upper bound on a serialized handshake message, checked in send_oob_auth_proto.
static const size_t max_auth_size = 8192;

// Handshake message codes. Only 1 to 5 are accepted, and 1 to 4 index the state tables in
// handle_auth_packet.
enum { msg_hello = 1, msg_server_nonce = 2, msg_client_hash = 3, msg_verdict = 4, msg_close = 5 };

static void report(const char *text, int flags = NOTIFY_PERR) {
    library_code_notify(text, flags, SOURCE_VESK_RPC_AUTH_CHANNEL);
}

vesk_rpc_channel_authenticated::vesk_rpc_channel_authenticated(const vrk::key *own, const vrk::key *root, int mode)
    : mode(mode), base(mode), own_key(own), root_key(root) {
    // For a client, reset queues the hello at once, so construction already leaves outgoing bytes.
    reset();
}

// The nonce is wiped so it does not linger in freed memory.
vesk_rpc_channel_authenticated::~vesk_rpc_channel_authenticated() { std::memset(nonce, 0, sizeof nonce); }

void vesk_rpc_channel_authenticated::reset() {
    // The negotiation layer is reset too, so the whole channel starts over. An application block
    // that was still held is dropped.
    base.reset();
    failure.clear();
    has_failure = false;
    peer_key.reset();
    waiting = rpc_block();
    has_waiting = false;
    std::memset(nonce, 0, sizeof nonce);
    if (mode == vesk_rpc_channel_base::mode_client) {
        vesk_rpc_channel_auth hello;
        std::string public_text;
        // The hello needs a fresh nonce and this side's public key text. A missing own key, a
        // failing generator or a failed export fails the handshake before anything is sent.
        if (!draw_nonce() || !own_key || !vrk::export_public_key_text(*own_key, public_text)) {
            state = auth_client_wait_nonce;
            general_auth_failure("Internal Error");
            return;
        }
        hello.set_auth_message_type(msg_hello);
        hello.set_client_nonce(nonce);
        hello.set_client_public_key(public_text);
        // The state is set before sending, because a send failure sets auth_failed inside
        // send_oob_auth_proto, and setting the state afterwards would overwrite it.
        state = auth_client_wait_nonce;
        send_oob_auth_proto(hello);
    } else if (mode == vesk_rpc_channel_base::mode_server) {
        state = auth_server_wait_hello;
    } else {
        report("vesk_rpc_channel_authenticated created with bogus server/client flag.", NOTIFY_SANITY);
        state = auth_failed;
    }
}

int vesk_rpc_channel_authenticated::draw_nonce() {
    char symbols[32];
    // 32 symbols are drawn and only the first 16 kept. The terminator lets the nonce be used as
    // text in signing and in the messages.
    if (!rpc_util::random_symbols(symbols, sizeof symbols))
        return 0;
    std::memcpy(nonce, symbols, nonce_length);
    nonce[nonce_length] = 0;
    return 1;
}

int vesk_rpc_channel_authenticated::send_oob_auth_proto(vesk_rpc_channel_auth &msg) {
    // The hook runs before the size check, so anything it changes is checked too.
    adjust_outgoing_auth(msg);
    size_t size = msg.ByteSizeLong();
    if (size > max_auth_size) {
        library_code_notifyf(
            NOTIFY_SANITY, SOURCE_VESK_RPC_AUTH_CHANNEL,
            "Error in vesk_rpc_channel_authenticated::send_oob_auth_proto(), proto frame size %d is too "
            "large.",
            (int)size);
        general_auth_failure("Internal Error");
        return 0;
    }
    std::string bytes;
    if (!msg.SerializeToString(&bytes)) {
        report("Error in vesk_rpc_channel_authenticated::send_oob_auth_proto(), proto serialize failed?",
               NOTIFY_SANITY);
        general_auth_failure("Internal Error");
        return 0;
    }
    rpc_frameinfo info;
    // auth_frame = 1 marks handshake traffic. rx_get_block_available handles such frames here, and
    // tx_send_block refuses them from the upper layer.
    info.set_auth_frame(1);
    info.set_proto_name(auth_type_name);
    return base.tx_send_block(info, bytes.data(), (uint32_t)bytes.size());
}

size_t vesk_rpc_channel_authenticated::rx_store_bytes(const char *bytes, size_t length) {
    size_t n = base.rx_store_bytes(bytes, length);
    // Until authenticated, each arrival drives the handshake, so replies get queued without the
    // upper layer polling. Afterwards, blocks wait until rx_get_block_available is called.
    if (state != auth_data)
        pump_handshake();
    return n;
}

void vesk_rpc_channel_authenticated::rx_commit_space(size_t filled, size_t length) {
    base.rx_commit_space(filled, length);
    if (state != auth_data)
        pump_handshake();
}

// Runs every complete handshake message; an application message stops the
// loop and waits for the upper layer.
void vesk_rpc_channel_authenticated::pump_handshake() { rx_get_block_available(); }

int vesk_rpc_channel_authenticated::rx_get_block_available() {
    if (has_failure)
        return 0;
    // One application block is held at a time, and no further frames are consumed while it is
    // held.
    if (has_waiting)
        return 1;
    // A handler may record a failure, which ends the loop.
    while (!has_failure) {
        rpc_block block;
        if (!base.rx_get_block(block))
            return 0;
        // Handshake frames are handled in every state. In auth_data, any of them other than close
        // fails as out of state.
        if (block.info->auth_frame() == 1) {
            handle_auth_packet(block);
            continue;
        }
        // An application frame that arrives before authentication fails the channel instead of
        // being held.
        if (state != auth_data) {
            report("Error in vesk_rpc_channel_authenticated::rx_get_block_available(), got data frame in non-data "
                   "mode?");
            general_auth_failure("Protocol Error");
            return 0;
        }
        waiting = std::move(block);
        has_waiting = true;
        return 1;
    }
    return 0;
}

int vesk_rpc_channel_authenticated::rx_get_block(rpc_block &out) {
    if (!rx_get_block_available())
        return 0;
    out = std::move(waiting);
    has_waiting = false;
    return 1;
}

int vesk_rpc_channel_authenticated::tx_send_block(const rpc_frameinfo &info, const void *payload, uint32_t length) {
    // Sending before authentication returns 0 without recording a failure.
    if (state != auth_data)
        return 0;
    if (info.auth_frame() == 1) {
        report("vesk_rpc_channel_authenticated upper layer attempted to send frame owned by us", NOTIFY_SANITY);
        general_auth_failure("Protocol Error");
        return 0;
    }
    return base.tx_send_block(info, payload, length);
}

void vesk_rpc_channel_authenticated::handle_auth_packet(const rpc_block &block) {
    const std::string &type = block.info->proto_name();
    if (type != auth_type_name) {
        report(("Error in vesk_rpc_channel_authenticated::handle_auth_packet(), expected proto type " +
                std::string(auth_type_name) + ", got type " + type + ".")
                   .c_str());
        general_auth_failure("Protocol Error");
        return;
    }
    vesk_rpc_channel_auth msg;
    int type_code = 0;
    // A parse failure leaves type_code at 0, so it fails the range check just as an unknown code
    // does.
    if (msg.ParseFromArray(block.payload.get(), (int)block.length))
        type_code = msg.auth_message_type();
    if (type_code < msg_hello || type_code > msg_close) {
        report("Error in vesk_rpc_channel_authenticated::handle_auth_packet(), parse failed.");
        general_auth_failure("Protocol Error");
        return;
    }
    static const char *const wrong_state[] = {
        nullptr,
        "Error in vesk_rpc_channel_authenticated::handle_auth_packet(), not in cnonce wait state.",
        "Error in vesk_rpc_channel_authenticated::handle_auth_packet(), not in snonce wait state.",
        "Error in vesk_rpc_channel_authenticated::handle_auth_packet(), not in hash wait state.",
        "Error in vesk_rpc_channel_authenticated::handle_auth_packet(), not in verdict wait state.",
    };
    static const int wanted_state[] = {0, auth_server_wait_hello, auth_client_wait_nonce, auth_server_wait_hash,
                                       auth_client_wait_verdict};
    // Close is handled before the table lookup, because both tables only have entries for codes 0
    // to 4. Close fails the channel in any state.
    if (type_code == msg_close) {
        general_auth_failure("Peer Requested Close");
        return;
    }
    // Each message is accepted only in the one state that expects it. A repeated or reordered
    // message, e.g. a second hello, is a protocol error.
    if (state != wanted_state[type_code]) {
        report(wrong_state[type_code]);
        general_auth_failure("Protocol Error");
        return;
    }
    switch (type_code) {
    case msg_hello:
        server_handle_hello(msg);
        break;
    case msg_server_nonce:
        client_handle_server_nonce(msg);
        break;
    case msg_client_hash:
        server_handle_hash(msg);
        break;
    case msg_verdict:
        client_handle_verdict(msg);
        break;
    }
}

// Parses the peer's public key text and checks its root signature. The
// parsed key stays as the peer key even when the check fails.
int vesk_rpc_channel_authenticated::accept_peer_key(const std::string &text) {
    // A fresh key object replaces any earlier peer key before parsing. A null root key fails every
    // check.
    peer_key.reset(new vrk::key);
    if (!vrk::import_public_key_text(*peer_key, text.c_str()))
        return 0;
    if (!root_key || !vrk::verify_signed_by(*peer_key, *root_key))
        return 0;
    return 1;
}

void vesk_rpc_channel_authenticated::client_handle_server_nonce(const vesk_rpc_channel_auth &msg) {
    // The server nonce must have at least 16 characters; longer ones are accepted.
    if (msg.server_nonce().size() < nonce_length) {
        general_auth_failure("Bad Server Nonce");
        return;
    }
    if (msg.server_public_key().empty() || !accept_peer_key(msg.server_public_key())) {
        general_auth_failure("Bad Server Public Key");
        return;
    }
    // A server that shows our own key is not a server we trust.
    if (own_key && vrk::same_public_key(*peer_key, *own_key)) {
        general_auth_failure("Bad Server Public Key");
        return;
    }
    // server_hash must be the server's signature over the nonce this client sent in its hello. On
    // a mismatch, a close is queued before failing so the server learns of the rejection.
    if (!vrk::verify_text_signature(*peer_key, nonce, msg.server_hash().c_str())) {
        vesk_rpc_channel_auth close;
        close.set_auth_message_type(msg_close);
        send_oob_auth_proto(close);
        general_auth_failure("Invalid Login");
        return;
    }
    std::string hash;
    // The client proves its own key by signing the server's nonce as text.
    if (!own_key || !vrk::sign_text(*own_key, msg.server_nonce().c_str(), hash)) {
        general_auth_failure("Internal Error");
        return;
    }
    vesk_rpc_channel_auth reply;
    reply.set_auth_message_type(msg_client_hash);
    reply.set_client_hash(hash);
    // The state moves before the send, so that a failing send's auth_failed is the state that
    // remains.
    state = auth_client_wait_verdict;
    send_oob_auth_proto(reply);
}

void vesk_rpc_channel_authenticated::client_handle_verdict(const vesk_rpc_channel_auth &msg) {
    // Any verdict other than 1 counts as a rejection.
    if (msg.auth_verdict() == 1) {
        state = auth_data;
        // The null text tells the owner, once, that the channel is authenticated.
        notify(nullptr);
        return;
    }
    report("vesk_rpc_channel_authenticated::client_handle_auth_failure(), server rejected us.");
    general_auth_failure("Client Credentials Rejected");
}

void vesk_rpc_channel_authenticated::server_handle_hello(const vesk_rpc_channel_auth &msg) {
    // These are the same checks the client makes on the server nonce and key.
    if (msg.client_nonce().size() < nonce_length) {
        general_auth_failure("Bad Client Nonce");
        return;
    }
    if (msg.client_public_key().empty() || !accept_peer_key(msg.client_public_key())) {
        general_auth_failure("Bad Client Public Key");
        return;
    }
    std::string hash, public_text;
    // The server signs the client's nonce, exports its own key and then draws its own nonce, which
    // server_handle_hash checks later. Any of these failing is an internal error.
    if (!own_key || !vrk::sign_text(*own_key, msg.client_nonce().c_str(), hash) ||
        !vrk::export_public_key_text(*own_key, public_text) || !draw_nonce()) {
        general_auth_failure("Internal Error");
        return;
    }
    vesk_rpc_channel_auth reply;
    reply.set_auth_message_type(msg_server_nonce);
    reply.set_server_nonce(nonce);
    reply.set_server_hash(hash);
    reply.set_server_public_key(public_text);
    // As on the client, the state is set before sending so that a send failure is not overwritten.
    state = auth_server_wait_hash;
    send_oob_auth_proto(reply);
}

void vesk_rpc_channel_authenticated::server_handle_hash(const vesk_rpc_channel_auth &msg) {
    vesk_rpc_channel_auth verdict;
    verdict.set_auth_message_type(msg_verdict);
    // peer_key is set here, because auth_server_wait_hash is only reached after accept_peer_key
    // succeeded in server_handle_hello. client_hash must be the client's signature over this
    // server's nonce.
    if (vrk::verify_text_signature(*peer_key, nonce, msg.client_hash().c_str())) {
        state = auth_data;
        verdict.set_auth_verdict(1);
        send_oob_auth_proto(verdict);
        notify(nullptr);
        return;
    }
    report("Error in vesk_rpc_channel_authenticated::try_finish_3way_handshake(), bad hash compare.");
    // Verdict 2 is queued before the failure is recorded, so the client receives an explicit
    // rejection.
    verdict.set_auth_verdict(2);
    send_oob_auth_proto(verdict);
    general_auth_failure("Invalid Client Credentials");
}

void vesk_rpc_channel_authenticated::notify(const char *text) {
    if (status_cb)
        status_cb(status_user, text);
}

void vesk_rpc_channel_authenticated::general_auth_failure(const char *reason) {
    // The nonce is wiped and peer_key dropped, so peer_name returns null after any failure.
    std::memset(nonce, 0, sizeof nonce);
    peer_key.reset();
    state = auth_failed;
    // The first reason wins. A later one is only logged, and the owner is told the original text
    // again.
    if (has_failure) {
        library_code_notifyf(
            NOTIFY_SANITY, SOURCE_VESK_RPC_AUTH_CHANNEL,
            "vesk_rpc_channel_authenticated::general_auth_failure(), already got failure reason '%s', "
            "new fail string '%s'.",
            failure.c_str(), reason ? reason : "(null)");
        notify(failure.c_str());
        return;
    }
    const char *lower = base.failure_string();
    // The negotiation layer's reason is appended; e.g. "Protocol Error" over "receive data
    // corruption" gives "Protocol Error - receive data corruption". A null reason takes the lower
    // text alone.
    if (lower)
        failure = reason ? std::string(reason) + " - " + lower : std::string(lower);
    else if (!reason) {
        report("vesk_rpc_channel_authenticated double null failure string?", NOTIFY_SANITY);
        failure = "internal failure - double null(?)";
    } else
        failure = reason;
    has_failure = true;
    notify(failure.c_str());
}

const char *vesk_rpc_channel_authenticated::failure_string() {
    if (has_failure)
        return failure.c_str();
    // A failure below that this layer has not yet recorded is adopted here. The null reason makes
    // the lower text the whole text, and the status callback fires.
    if (base.failure_string()) {
        general_auth_failure(nullptr);
        return failure.c_str();
    }
    return nullptr;
}
