// Packets, transactions, handler dispatch and the keepalive.
#include "rpc/vesk_rpc_channel_interface.h"

#include <cstring>

#include "core/library_code_notify.h"
#include "core/vesk_time.h"
#include "rpc/rpc_support.h"

using vesk_server_rpc::keepalive_info;

// Numbers written into message_kind on send and switched on in rx_store_block, so both peers must
// use the same values; responses and failures both go to the pending-transaction lookup.
enum { kind_packet = 1, kind_request = 2, kind_response = 3, kind_failure = 4 };

// Shared by every interface in the process and starting at 0, so the first id handed out is 1 and
// ids do not repeat across channels until the uint32_t wraps.
static uint32_t transaction_counter = 0;

uint32_t rpc_next_transaction_id() { return ++transaction_counter; }

static void report(int flags, const std::string &text) {
    library_code_notify(text.c_str(), flags, SOURCE_VESK_RPC_CHANNEL_INTERFACE);
}

namespace {

// Answers the peer's pings with our last measured latency.
class rpc_channel_keepalive_service : public vesk_rpc_channel_transaction_handler<keepalive_info, keepalive_info> {
  public:
    // "rpc/ping" is the same service name send_ping uses, so each interface answers the keepalive
    // its peer sends.
    explicit rpc_channel_keepalive_service(vesk_rpc_channel_interface *owner)
        : vesk_rpc_channel_transaction_handler("rpc/ping"), owner(owner) {}
    void do_transaction(vesk_rpc_channel_interface *, const rpc_frameinfo &, const keepalive_info &,
                        keepalive_info &response, int &, std::string &) override {
        // The error code is left at 0, so handle() sends a normal response; the latency in the
        // peer's request is not read.
        response.set_latency_ms(owner->my_latency);
    }

  private:
    vesk_rpc_channel_interface *owner;
};

} // namespace

vesk_rpc_channel_interface::vesk_rpc_channel_interface() {
    // Registered first, so a later handler named "rpc/ping" is rejected as a duplicate by
    // register_handler.
    register_transaction_handler(new rpc_channel_keepalive_service(this));
}

vesk_rpc_channel_interface::~vesk_rpc_channel_interface() = default;

template <class H>
static int register_handler(std::vector<std::unique_ptr<H>> &list, H *handler, const char *method) {
    // Ownership is taken before any check, so a rejected handler is destroyed on every early
    // return; on success it is moved into the list.
    std::unique_ptr<H> owned(handler);
    // has_name is false only when the handler was built with a null service; an empty service name
    // passes this check.
    if (!handler || !handler->has_name) {
        report(NOTIFY_SANITY,
               std::string("Error in vesk_rpc_channel_interface::") + method + "(), null service name?");
        return 0;
    }
    // Uses the same rpc_util::word_equal test as dispatch, so a name that would reach an existing
    // handler is refused.
    for (const auto &h : list)
        if (rpc_util::word_equal(h->service_name.c_str(), handler->service_name.c_str())) {
            report(NOTIFY_SANITY, std::string("Error in vesk_rpc_channel_interface::") + method +
                                      "(), duplicate service name '" + handler->service_name + "'.");
            return 0;
        }
    list.push_back(std::move(owned));
    return 1;
}

int vesk_rpc_channel_interface::register_packet_handler(vesk_rpc_channel_packet_handler_base *handler) {
    return register_handler(packet_handlers, handler, "register_packet_handler");
}

int vesk_rpc_channel_interface::register_transaction_handler(vesk_rpc_channel_transaction_handler_base *handler) {
    return register_handler(transaction_handlers, handler, "register_transaction_handler");
}

int vesk_rpc_channel_interface::serialize_checked(const char *method, const char *service,
                                                  const google::protobuf::MessageLite &message, rpc_payload &payload,
                                                  uint32_t &size) {
    std::string prefix = std::string("vesk_rpc_channel_interface::") + method + "(), service '" + service + "', ";
    if (disabled) {
        report(NOTIFY_SOFTFAIL, "Warning in " + prefix + "interface is disabled.");
        return 0;
    }
    // ByteSizeLong caches the sizes that SerializeWithCachedSizesToArray relies on, so it must run
    // first.
    size_t n = message.ByteSizeLong();
    if (n > rpc_max_frame_size) {
        report(NOTIFY_SANITY, "Error in " + prefix + "proto frame size " + std::to_string(n) + " is too large.");
        return 0;
    }
    payload = make_payload((uint32_t)n);
    // An empty message (n == 0) skips serialization and goes out as a zero-length payload.
    if (n && !message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t *>(payload.get()))) {
        report(NOTIFY_SANITY, "Error in " + prefix + "proto serialize failed?");
        return 0;
    }
    size = (uint32_t)n;
    return 1;
}

// Appends to the back while take_outgoing pops from the front, so frames leave in the order they
// were queued.
void vesk_rpc_channel_interface::queue(std::unique_ptr<rpc_frameinfo> info, rpc_payload payload, uint32_t length) {
    outgoing.emplace_back();
    rpc_block &b = outgoing.back();
    b.info = std::move(info);
    b.payload = std::move(payload);
    b.length = length;
}

int vesk_rpc_channel_interface::tx_send_packet(const char *service, const google::protobuf::MessageLite &message) {
    // A null service is sent as an empty service name.
    if (!service)
        service = "";
    rpc_payload payload;
    uint32_t size = 0;
    if (!serialize_checked("tx_send_packet", service, message, payload, size))
        return 0;
    std::unique_ptr<rpc_frameinfo> info(new rpc_frameinfo);
    info->set_proto_name(message.GetTypeName());
    info->set_rpc_service_name(service);
    info->set_message_kind(kind_packet);
    queue(std::move(info), std::move(payload), size);
    return 1;
}

int vesk_rpc_channel_interface::tx_send_encoded_packet(const char *service, const std::string &type_name,
                                                       const std::string &bytes) {
    if (!service)
        service = "";
    // The prefix names tx_send_packet, so reports read the same as for a serialized packet.
    std::string prefix = std::string("vesk_rpc_channel_interface::tx_send_packet(), service '") + service + "', ";
    if (disabled) {
        report(NOTIFY_SOFTFAIL, "Warning in " + prefix + "interface is disabled.");
        return 0;
    }
    if (bytes.size() > rpc_max_frame_size) {
        report(NOTIFY_SANITY,
               "Error in " + prefix + "proto frame size " + std::to_string(bytes.size()) + " is too large.");
        return 0;
    }
    // type_name is written into the frame as given; nothing here checks that the bytes match it.
    rpc_payload payload = make_payload((uint32_t)bytes.size());
    if (!bytes.empty())
        std::memcpy(payload.get(), bytes.data(), bytes.size());
    std::unique_ptr<rpc_frameinfo> info(new rpc_frameinfo);
    info->set_proto_name(type_name);
    info->set_rpc_service_name(service);
    info->set_message_kind(kind_packet);
    queue(std::move(info), std::move(payload), (uint32_t)bytes.size());
    return 1;
}

int vesk_rpc_channel_interface::tx_own_and_send_transaction(vesk_rpc_channel_transaction_private_base *transaction) {
    // Taken before the null check; if serialize_checked refuses, the transaction is destroyed here
    // without handle_response or handle_timeout running.
    std::unique_ptr<vesk_rpc_channel_transaction_private_base> owned(transaction);
    if (!transaction)
        return 0;
    rpc_payload payload;
    uint32_t size = 0;
    const google::protobuf::MessageLite &request = transaction->request_message();
    if (!serialize_checked("tx_own_and_send_transaction", transaction->service_name.c_str(), request, payload, size))
        return 0;
    // The id is assigned only after serialization succeeds, so refused sends use up no ids.
    transaction->transaction_id = rpc_next_transaction_id();
    std::unique_ptr<rpc_frameinfo> info(new rpc_frameinfo);
    info->set_proto_name(request.GetTypeName());
    info->set_rpc_service_name(transaction->service_name);
    info->set_message_kind(kind_request);
    info->set_transaction_id(transaction->transaction_id);
    info->set_timeout_ms(transaction->timeout_ms);
    queue(std::move(info), std::move(payload), size);
    // It stays pending until a response or failure with its id arrives, pulse times it out, or
    // disable runs.
    pending.push_back(std::move(owned));
    return 1;
}

void vesk_rpc_channel_interface::send_transaction_response(const rpc_frameinfo &request,
                                                           const google::protobuf::MessageLite &response) {
    // When the response cannot be sent, the requester still gets a failure frame: code 2 for an
    // oversized frame, code 1 for a failed serialize.
    size_t n = response.ByteSizeLong();
    if (n > rpc_max_frame_size) {
        std::string text = "Error in vesk_rpc_channel_interface::send_transaction_response(), proto frame size " +
                           std::to_string(n) + " is too large.";
        report(NOTIFY_SANITY, text);
        send_transaction_failure_response(request, 2, text.c_str());
        return;
    }
    rpc_payload payload = make_payload((uint32_t)n);
    if (n && !response.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t *>(payload.get()))) {
        const char *text =
            "Error in vesk_rpc_channel_interface::send_transaction_response(), proto serialize failed?";
        report(NOTIFY_SANITY, text);
        send_transaction_failure_response(request, 1, text);
        return;
    }
    std::unique_ptr<rpc_frameinfo> info(new rpc_frameinfo);
    info->set_proto_name(response.GetTypeName());
    // No service name is set; the requester matches the reply by transaction_id alone.
    info->set_message_kind(kind_response);
    info->set_transaction_id(request.transaction_id());
    queue(std::move(info), std::move(payload), (uint32_t)n);
}

void vesk_rpc_channel_interface::send_transaction_failure_response(const rpc_frameinfo &request, int code,
                                                                   const char *text) {
    // Code 0 would not signal failure, so it is forced to 1; the text is replaced only when it is
    // null.
    if (code == 0) {
        report(NOTIFY_SANITY,
               "Error in vesk_rpc_channel_interface::send_transaction_failure_response(), no failure code set.");
        code = 1;
        if (!text)
            text = "(caller did not specify an error code)";
    }
    std::unique_ptr<rpc_frameinfo> info(new rpc_frameinfo);
    info->set_message_kind(kind_failure);
    info->set_transaction_id(request.transaction_id());
    info->set_error_code(code);
    if (text)
        info->set_failure_message(text);
    // Failure frames carry no payload; the code and message travel in the frame info.
    queue(std::move(info), nullptr, 0);
}

int vesk_rpc_channel_interface::rx_store_block(const rpc_block &block) {
    switch (block.info->message_kind()) {
    case kind_packet:
        return handle_received_packet(block);
    case kind_request:
        return handle_received_transaction(block);
    case kind_response:
    case kind_failure:
        return handle_transaction_response(block);
    // An unknown kind is reported but returns 1, unlike an unknown packet service, which returns
    // 0.
    default:
        report(NOTIFY_PERR, "Error in vesk_rpc_channel_interface::rx_store_block(), got bogus message type?");
        return 1;
    }
}

int vesk_rpc_channel_interface::handle_received_packet(const rpc_block &block) {
    const std::string &service = block.info->rpc_service_name();
    // Searched newest-registered first, and only the first match is called.
    for (auto it = packet_handlers.rbegin(); it != packet_handlers.rend(); ++it)
        if (rpc_util::word_equal((*it)->service_name.c_str(), service.c_str())) {
            (*it)->handle(this, *block.info, block.payload.get(), block.length);
            return 1;
        }
    report(NOTIFY_PWARN,
           "Warning in vesk_rpc_channel_interface::handle_received_packet(), unknown packet service name '" +
               service + "'.");
    return 0;
}

int vesk_rpc_channel_interface::handle_received_transaction(const rpc_block &block) {
    const std::string &service = block.info->rpc_service_name();
    for (auto it = transaction_handlers.rbegin(); it != transaction_handlers.rend(); ++it)
        if (rpc_util::word_equal((*it)->service_name.c_str(), service.c_str())) {
            (*it)->handle(this, *block.info, block.payload.get(), block.length);
            return 1;
        }
    report(
        NOTIFY_PWARN,
        "Warning in vesk_rpc_channel_interface::handle_received_transaction(), unknown transaction service name '" +
            service + "'.");
    // Answers with code 50 so the requester gets a failure at once instead of waiting for its
    // timeout.
    send_transaction_failure_response(*block.info, 50, "Unknown transaction service name");
    return 1;
}

int vesk_rpc_channel_interface::handle_transaction_response(const rpc_block &block) {
    uint32_t id = block.info->transaction_id();
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if ((*it)->transaction_id == id) {
            // The transaction is taken out and erased before its handler runs, so a handler that
            // sends a new transaction (pushing onto pending) cannot disturb this loop.
            std::unique_ptr<vesk_rpc_channel_transaction_private_base> t = std::move(*it);
            pending.erase(it);
            t->handle_response(*block.info, block.payload.get(), block.length);
            return 1;
        }
    library_code_notifyf(
        NOTIFY_PWARN, SOURCE_VESK_RPC_CHANNEL_INTERFACE,
        "Error in vesk_rpc_channel_interface::handle_transaction_response(), pending transaction id %d "
        "not found, possibly timed out.",
        (int)id);
    // A response that arrives after pulse or disable removed its transaction ends up here.
    return 0;
}

int vesk_rpc_channel_interface::take_outgoing(rpc_block &out) {
    if (outgoing.empty())
        return 0;
    out = std::move(outgoing.front());
    outgoing.pop_front();
    return 1;
}

void vesk_rpc_channel_interface::pulse() {
    std::vector<std::unique_ptr<vesk_rpc_channel_transaction_private_base>> expired;
    for (auto it = pending.begin(); it != pending.end();) {
        // Each pulse counts as 1000 ms, and a negative timeout_ms never expires; e.g. time_left_ms
        // 2500 becomes 1500, 500, then -500, expiring on the third pulse.
        if ((*it)->timeout_ms >= 0 && ((*it)->time_left_ms -= 1000) <= 0) {
            // Expired transactions are collected and their handlers run after the loop, so a
            // handler may add to pending safely.
            expired.push_back(std::move(*it));
            it = pending.erase(it);
        } else
            ++it;
    }
    for (auto &t : expired)
        t->handle_timeout();
    // countdown starts at 30, so the first ping goes out on the 30th pulse.
    if (--countdown > 0)
        return;
    // For a value r returned by random_range(21), the next interval is (r + 89) * 30 / 100 pulses:
    // r = 0 gives 26, r = 20 gives 32; the floor of 1 keeps a ping from being skipped forever.
    countdown = (rpc_util::random_range(21) + 89) * 30 / 100;
    if (countdown < 1)
        countdown = 1;
    send_ping();
}

void vesk_rpc_channel_interface::send_ping() {
    // Only one send time is kept, so a reply is measured against the most recent ping sent.
    last_ping_ms = vesk_time_ms();
    ping_transaction *t = new ping_transaction("rpc/ping", update_my_latency, this);
    t->request.set_latency_ms(my_latency);
    // If the interface is disabled, this returns 0 and the ping is destroyed without calling
    // update_my_latency.
    tx_own_and_send_transaction(t);
}

void vesk_rpc_channel_interface::update_my_latency(ping_transaction *t, vesk_rpc_channel_interface *self) {
    // On failure, the callback gets failed = 1 with the latency values unchanged.
    if (t->result_code != 0) {
        library_code_notifyf(NOTIFY_INFO, SOURCE_VESK_SERVER_RPC_SOCKET,
                             "rpc interface keepalive failed, code %d '%s'.", t->result_code, t->result_text.c_str());
        if (self->keepalive_cb)
            self->keepalive_cb(self->keepalive_user, 1, self->my_latency, self->my_latency_avg, self->peer_latency,
                               self->peer_latency_avg);
        return;
    }
    int a = t->response.latency_ms();
    // The first sample seeds the average when both values are still zero. For example, a first
    // reply of 80 gives avg 80, then (80 + 3 * 80) / 4 = 80; a later 60 against avg 100 gives (60
    // + 300) / 4 = 90.
    if (self->peer_latency == 0 && self->peer_latency_avg == 0)
        self->peer_latency_avg = a;
    self->peer_latency = a;
    self->peer_latency_avg = (a + 3 * self->peer_latency_avg) / 4;
    int64_t d = vesk_time_ms() - self->last_ping_ms;
    // A round trip outside 1..1000000 ms is reported and leaves our own latency unchanged, while
    // the peer's figures are still updated.
    if (d <= 0 || d > 1000000) {
        library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_RPC_CHANNEL_INTERFACE,
                             "vesk_rpc_channel_interface::update_my_latency() - bogus rpc keepalive latency of %d ms",
                             (int)d);
    } else {
        if (self->my_latency == 0 && self->my_latency_avg == 0)
            self->my_latency_avg = (int)d;
        self->my_latency = (int)d;
        self->my_latency_avg = ((int)d + 3 * self->my_latency_avg) / 4;
    }
    if (self->keepalive_cb)
        self->keepalive_cb(self->keepalive_user, 0, self->my_latency, self->my_latency_avg, self->peer_latency,
                           self->peer_latency_avg);
}

void vesk_rpc_channel_interface::disable() {
    // disabled is set before the timeouts run, so a handler that tries to resend is refused by
    // serialize_checked.
    disabled = 1;
    std::vector<std::unique_ptr<vesk_rpc_channel_transaction_private_base>> all = std::move(pending);
    // Puts the moved-from vector into a known empty state before handlers that may look at pending
    // run.
    pending.clear();
    // Every outstanding transaction gets its timeout handler, so no caller is left waiting after
    // disable.
    for (auto &t : all)
        t->handle_timeout();
}

void vesk_rpc_channel_interface::get_latency(int &my, int &my_avg, int &peer, int &peer_avg) const {
    my = my_latency;
    my_avg = my_latency_avg;
    peer = peer_latency;
    peer_avg = peer_latency_avg;
}
