// Packets, transactions, handler registration and the keepalive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/vesk_rpc_channel_interface.h"
#include "rpc_test_support.h"
#include "tests/core/manual_clock.h"

namespace {

using vesk_client_rpc::text_block;
using vesk_server_rpc::keepalive_info;

// Moves every outgoing block of one interface into the other.
int deliver(vesk_rpc_channel_interface &from, vesk_rpc_channel_interface &to) {
    // Counts the blocks moved, though every caller here ignores the count.
    int n = 0;
    rpc_block b;
    // take_outgoing empties the sender's queue one block at a time until it returns false. Each
    // block goes straight into the receiver's receive path, so handlers on `to` run inside this
    // loop. Any replies they queue land in `to`'s outgoing queue, which is why the tests follow
    // with deliver(b, a).
    while (from.take_outgoing(b)) {
        to.rx_store_block(b);
        n++;
    }
    return n;
}

// Packet handler for text_block messages under a caller-chosen service name. It holds the caller's
// vector by reference, so the vector must outlive the interface that keeps the handler.
class text_sink : public vesk_rpc_channel_packet_handler<text_block> {
  public:
    text_sink(const char *service, std::vector<std::string> &seen)
        : vesk_rpc_channel_packet_handler(service), seen(seen) {}
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &, text_block &msg) override {
        // Records the decoded text in arrival order, so tests can check both which packets arrived
        // and in what order.
        seen.push_back(msg.text());
    }
    std::vector<std::string> &seen;
};

// Echo service: answers with the request text, or fails with code 7 on "fail".
class echo_service : public vesk_rpc_channel_transaction_handler<text_block, text_block> {
  public:
    echo_service() : vesk_rpc_channel_transaction_handler("echo") {}
    // On success code and text are left as they came in; TransactionsCompleteOnceWithResult
    // expects code 0 for a request that sets neither. On "fail" the response still carries the
    // request text.
    void do_transaction(vesk_rpc_channel_interface *, const rpc_frameinfo &, const text_block &req, text_block &resp,
                        int &code, std::string &text) override {
        if (req.text() == "fail") {
            code = 7;
            text = "asked to fail";
        }
        resp.set_text(req.text());
    }
};

struct result {
    // code starts at -1, so a callback that never ran is told apart from one that reported 0.
    int calls = 0, code = -1;
    std::string text, response;
};
// Transaction type whose completion callback gets one extra argument, the result pointer given at
// construction.
typedef vesk_rpc_channel_transaction_cb_1arg<text_block, text_block, result *> echo_transaction;
// Copies everything the callback sees into the result, so tests check it after the transaction
// object is gone.
void on_echo(echo_transaction *t, result *r) {
    r->calls++;
    r->code = t->result_code;
    r->text = t->result_text;
    r->response = t->response.text();
}
// Allocated with new and handed to tx_own_and_send_transaction; the tests never delete it
// themselves.
echo_transaction *make_echo(const char *text, result *r, const char *service = "echo") {
    echo_transaction *t = new echo_transaction(service, on_echo, r);
    t->request.set_text(text);
    return t;
}

// Service names match regardless of case: a handler registered as "text_block" gets a packet sent
// to "TEXT_BLOCK". A packet to "nobody" is still accepted for sending (returns 1), but the
// receiver has no handler for it, so it never appears in seen.
TEST(ChannelInterface, PacketReachesHandlerByServiceName) {
    vesk_rpc_channel_interface a, b;
    std::vector<std::string> seen;
    ASSERT_EQ(1, b.register_packet_handler(new text_sink("text_block", seen)));
    text_block msg;
    msg.set_text("north\n");
    ASSERT_EQ(1, a.tx_send_packet("TEXT_BLOCK", msg));
    ASSERT_EQ(1, a.tx_send_packet("nobody", msg));
    deliver(a, b);
    EXPECT_EQ(std::vector<std::string>{"north\n"}, seen);
}

// "KVP" is refused after "kvp" by the same case-blind matching. A null service name and a null
// transaction handler are refused, and so is a second "echo" service.
TEST(ChannelInterface, RegistrationRefusesDuplicatesAndNull) {
    vesk_rpc_channel_interface i;
    std::vector<std::string> seen;
    EXPECT_EQ(1, i.register_packet_handler(new text_sink("kvp", seen)));
    EXPECT_EQ(0, i.register_packet_handler(new text_sink("KVP", seen)));
    EXPECT_EQ(0, i.register_packet_handler(new text_sink(nullptr, seen)));
    EXPECT_EQ(0, i.register_transaction_handler(nullptr));
    EXPECT_EQ(1, i.register_transaction_handler(new echo_service));
    EXPECT_EQ(0, i.register_transaction_handler(new echo_service));
}

// Blocks are built by hand here so the receive path sees what the sender would never send. Message
// kind 1 is the packet kind used throughout these tests.
TEST(ChannelInterface, WrongTypeOrBadPayloadIsDropped) {
    vesk_rpc_channel_interface i;
    std::vector<std::string> seen;
    i.register_packet_handler(new text_sink("text_block", seen));
    rpc_block b;
    b.info.reset(new rpc_frameinfo);
    b.info->set_message_kind(1);
    b.info->set_rpc_service_name("text_block");
    // proto_name names a different message type than the handler takes, so the block is dropped
    // without a parse.
    b.info->set_proto_name("vesk_client_rpc.version_info");
    i.rx_store_block(b);
    b.info->set_proto_name("vesk_client_rpc.text_block");
    b.payload = make_payload(2);
    // In protobuf wire format, 0x0a is field 1 as a length-delimited value and 0x05 claims five
    // bytes follow. Only two bytes exist, so parsing fails and nothing is delivered.
    b.payload[0] = '\x0a';
    b.payload[1] = '\x05'; // length 5, but nothing follows
    b.length = 2;
    i.rx_store_block(b);
    EXPECT_TRUE(seen.empty());
    // A missing payload parses as an empty message, so the handler runs once and gets "".
    b.payload.reset(); // no payload: an empty message
    b.length = 0;
    i.rx_store_block(b);
    EXPECT_EQ(std::vector<std::string>{""}, seen);
}

// Three transactions stay pending until the replies travel back: one answered, one failed by the
// handler, and one to a service b does not have. The unknown service gets code 50 from the
// receiving side, not from a local check.
TEST(ChannelInterface, TransactionsCompleteOnceWithResult) {
    vesk_rpc_channel_interface a, b;
    b.register_transaction_handler(new echo_service);
    result ok, failed, unknown;
    ASSERT_EQ(1, a.tx_own_and_send_transaction(make_echo("hi", &ok)));
    ASSERT_EQ(1, a.tx_own_and_send_transaction(make_echo("fail", &failed)));
    ASSERT_EQ(1, a.tx_own_and_send_transaction(make_echo("x", &unknown, "nosuch")));
    EXPECT_EQ(3u, a.pending_count());
    deliver(a, b);
    deliver(b, a);
    EXPECT_EQ(0u, a.pending_count());
    EXPECT_EQ(1, ok.calls);
    EXPECT_EQ(0, ok.code);
    EXPECT_EQ("hi", ok.response);
    EXPECT_EQ(7, failed.code);
    EXPECT_EQ("asked to fail", failed.text);
    EXPECT_EQ(50, unknown.code);
    EXPECT_EQ("Unknown transaction service name", unknown.text);
}

// A reply to an unknown service has message kind 4, code 50, the fixed failure text and no
// payload.
TEST(ChannelInterface, UnknownTransactionGetsKind4Code50) {
    vesk_rpc_channel_interface a, b;
    result r;
    a.tx_own_and_send_transaction(make_echo("x", &r, "nosuch"));
    deliver(a, b);
    rpc_block reply;
    ASSERT_EQ(1, b.take_outgoing(reply));
    EXPECT_EQ(4, reply.info->message_kind());
    EXPECT_EQ(50, reply.info->error_code());
    EXPECT_EQ("Unknown transaction service name", reply.info->failure_message());
    EXPECT_EQ(nullptr, reply.payload.get());
}

// b has queued its answer but a does not read it yet. The fifteenth pulse times the transaction
// out with code 30, and not the fourteenth. The later answer is then refused by rx_store_block
// (returns 0) and does not run the callback again.
TEST(ChannelInterface, TimeoutOnFifteenthPulseAndLateAnswerIgnored) {
    vesk_rpc_channel_interface a, b;
    b.register_transaction_handler(new echo_service);
    result r;
    a.tx_own_and_send_transaction(make_echo("slow", &r));
    deliver(a, b);
    for (int i = 0; i < 14; i++)
        a.pulse();
    EXPECT_EQ(0, r.calls);
    a.pulse();
    EXPECT_EQ(1, r.calls);
    EXPECT_EQ(30, r.code);
    EXPECT_EQ("transaction timeout", r.text);
    rpc_block late;
    ASSERT_EQ(1, b.take_outgoing(late));
    EXPECT_EQ(0, a.rx_store_block(late));
    EXPECT_EQ(1, r.calls);
}

// Each round uses a fresh interface, yet the id still grows, so the counter outlives any one
// interface. Requests go out as message kind 2 with a 15000 ms timeout.
TEST(ChannelInterface, TransactionNumbersKeepIncreasing) {
    uint32_t last = 0;
    for (int round = 0; round < 3; round++) {
        vesk_rpc_channel_interface a;
        result r;
        a.tx_own_and_send_transaction(make_echo("n", &r));
        rpc_block b;
        ASSERT_EQ(1, a.take_outgoing(b));
        EXPECT_GT(b.info->transaction_id(), last);
        EXPECT_EQ(2, b.info->message_kind());
        EXPECT_EQ(15000, b.info->timeout_ms());
        last = b.info->transaction_id();
    }
}

// disable() completes the pending transaction at once with code 30 and refuses later sends. The
// refused transaction never calls back, so calls stays 1.
TEST(ChannelInterface, DisabledRefusesAndTimesOutPending) {
    vesk_rpc_channel_interface a;
    result r;
    a.tx_own_and_send_transaction(make_echo("n", &r));
    a.disable();
    EXPECT_EQ(30, r.code);
    text_block msg;
    EXPECT_EQ(0, a.tx_send_packet("text_block", msg));
    EXPECT_EQ(0, a.tx_own_and_send_transaction(make_echo("n", &r)));
    EXPECT_EQ(1, r.calls);
}

// A text_block with 4000000 chars serializes to 1 tag byte + 4 length-varint bytes + 4000000 =
// 4000005 bytes, over the 4000000-byte frame limit. With 3999990 chars it is 3999995 bytes, which
// fits.
TEST(ChannelInterface, OversizePacketRefused) {
    vesk_rpc_channel_interface a;
    text_block msg;
    msg.set_text(std::string(4000000, 'x'));
    EXPECT_EQ(0, a.tx_send_packet("text_block", msg));
    msg.set_text(std::string(3999990, 'x'));
    EXPECT_EQ(1, a.tx_send_packet("text_block", msg));
}

struct ka_log {
    // Each entry holds the five callback values in argument order: failed, my, my_avg, peer,
    // peer_avg.
    std::vector<std::vector<int>> calls;
};
void on_keepalive(void *user, int failed, int my, int my_avg, int peer, int peer_avg) {
    static_cast<ka_log *>(user)->calls.push_back({failed, my, my_avg, peer, peer_avg});
}

// Runs pulses on a until it sends its ping; returns the pulses it took.
int pulses_until_ping(vesk_rpc_channel_interface &a) {
    // Gives up after 40 pulses and returns -1, so a test whose ping never comes fails on its
    // comparison rather than looping forever.
    for (int n = 1; n <= 40; n++) {
        a.pulse();
        if (a.has_outgoing())
            return n;
    }
    return -1;
}

// The 80 ms advanced on manual_clock between the ping leaving and its answer arriving is what the
// callback reports as the round trip. The first sample also becomes the first average.
TEST(ChannelInterface, KeepaliveSpacingAndLatencyAverages) {
    vesk_rpc_channel_interface a, b;
    manual_clock clock;
    ka_log log;
    a.set_keepalive_callback(on_keepalive, &log);
    // The peer's my_latency travels back in its answer and is reported as the peer latency.
    b.my_latency = 25; // what the peer reports back
    EXPECT_EQ(30, pulses_until_ping(a));
    clock.advance_ms(80);
    deliver(a, b);
    deliver(b, a);
    ASSERT_EQ(1u, log.calls.size());
    EXPECT_EQ((std::vector<int>{0, 80, 80, 25, 25}), log.calls[0]);

    // The second ping comes 27 to 33 pulses after the first, not exactly 30.
    int spacing = pulses_until_ping(a);
    EXPECT_GE(spacing, 27);
    EXPECT_LE(spacing, 33);
    b.my_latency = 45;
    clock.advance_ms(40);
    deliver(a, b);
    deliver(b, a);
    ASSERT_EQ(2u, log.calls.size());
    // Averages weigh the old value by 3/4 and the new sample by 1/4: 80*0.75 + 40*0.25 = 70 for
    // own latency, and 25*0.75 + 45*0.25 = 30 for the peer.
    EXPECT_EQ((std::vector<int>{0, 40, 70, 45, 30}), log.calls[1]);
}

// No time passes, so the round trip is 0 ms. The callback still runs once with failed 0, but
// my_latency stays at 0.
TEST(ChannelInterface, PingInSameMillisecondIsBogus) {
    vesk_rpc_channel_interface a, b;
    manual_clock clock;
    ka_log log;
    a.set_keepalive_callback(on_keepalive, &log);
    pulses_until_ping(a);
    deliver(a, b);
    deliver(b, a);
    ASSERT_EQ(1u, log.calls.size());
    EXPECT_EQ(0, a.my_latency);
    EXPECT_EQ(0, log.calls[0][0]);
}

// Disabling while a ping is unanswered reports it through the callback with failed set to 1.
TEST(ChannelInterface, DisableWithPingPendingReportsFailure) {
    vesk_rpc_channel_interface a;
    ka_log log;
    a.set_keepalive_callback(on_keepalive, &log);
    pulses_until_ping(a);
    a.disable();
    ASSERT_EQ(1u, log.calls.size());
    EXPECT_EQ(1, log.calls[0][0]);
}

// The ping is a message to "rpc/ping" whose keepalive_info payload carries the sender's own
// latency.
TEST(ChannelInterface, PingRequestCarriesOwnLatency) {
    vesk_rpc_channel_interface a;
    a.my_latency = 123;
    pulses_until_ping(a);
    rpc_block b;
    ASSERT_EQ(1, a.take_outgoing(b));
    EXPECT_EQ("rpc/ping", b.info->rpc_service_name());
    EXPECT_EQ("vesk_server_rpc.keepalive_info", b.info->proto_name());
    keepalive_info k;
    ASSERT_TRUE(k.ParseFromArray(b.payload.get(), (int)b.length));
    EXPECT_EQ(123, k.latency_ms());
}

// An error code of 0 is sent as 1, and a null text is replaced by a fixed message. The transaction
// id is copied from the request so the peer can match the reply.
TEST(ChannelInterface, FailureResponseWithoutCodeBecomesOne) {
    vesk_rpc_channel_interface a;
    rpc_frameinfo req;
    req.set_transaction_id(9);
    a.send_transaction_failure_response(req, 0, nullptr);
    rpc_block b;
    ASSERT_EQ(1, a.take_outgoing(b));
    EXPECT_EQ(1, b.info->error_code());
    EXPECT_EQ("(caller did not specify an error code)", b.info->failure_message());
    EXPECT_EQ(9u, b.info->transaction_id());
}

} // namespace
