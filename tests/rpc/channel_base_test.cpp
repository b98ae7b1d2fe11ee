// Negotiation line exchange, both modes.
#include <gtest/gtest.h>

#include <string>

#include "rpc/vesk_rpc_channel_base.h"
#include "rpc_test_support.h"

namespace {

// Reads at most size bytes of pending output from the channel. The default of 31996 is large
// enough that room is never the limit unless a test passes a smaller size.
std::string tx(vesk_rpc_channel_base &c, size_t size = 31996) {
    std::string buf(size, '\0');
    size_t n = c.tx_get_bytes(&buf[0], size);
    buf.resize(n);
    return buf;
}

void send_request(vesk_rpc_channel_base &c) { EXPECT_EQ("REQUEST vesk_proto_rpc_1.0\n", tx(c)); }

TEST(ChannelBaseClient, SendsRequestLineThenWaits) {
    vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
    std::string line = tx(c);
    // 27 is the length of "REQUEST vesk_proto_rpc_1.0\n", line feed included.
    EXPECT_EQ(27u, line.size());
    EXPECT_EQ(vesk_rpc_channel_base::st_client_wait_reply, c.get_state());
    // The request is sent only once, and nothing more comes out until the reply arrives.
    EXPECT_EQ("", tx(c));
}

TEST(ChannelBaseClient, RequestNeedsRoomForWholeLine) {
    vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
    // With room for 26 of the 27 bytes, the channel sends nothing and fails. It never sends part
    // of the line.
    EXPECT_EQ("", tx(c, 26));
    EXPECT_EQ(vesk_rpc_channel_base::st_failed, c.get_state());
}

struct reply_case {
    const char *reply;
    const char *failure; // null: accepted
};

// Going by the cases: the keyword and protocol are matched without regard to case, words after the
// protocol are ignored, and a carriage return before the line feed becomes part of the protocol
// token, so it no longer matches.
TEST(ChannelBaseClient, JudgesReplies) {
    const reply_case cases[] = {
        {"ACK vesk_proto_rpc_1.0\n", nullptr},
        {"ack VESK_PROTO_RPC_1.0\n", nullptr},
        {"ACK vesk_proto_rpc_1.0 extra words\n", nullptr},
        {"ACK vesk_proto_rpc_1.0\r\n", "bad server protocol - all request types invalid or unknown"},
        {"ACK vesk_proto_rpc_2.0\n", "bad server protocol - all request types invalid or unknown"},
        {"ACK\n", "bad server ack - no args found"},
        {"NACK no valid protocols\n", "server had no matching protocols: no valid protocols"},
        {"NACK\n", "server had no matching protocols"},
        {"REQUEST vesk_proto_rpc_1.0\n", "server sent us REQUEST instead of ack, perhaps not in server mode?"},
        {"HELLO\n", "server sent us trash instead of ack"},
        {"\n", "server sent us trash instead of ack"},
    };
    for (const reply_case &rc : cases) {
        vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
        send_request(c);
        std::string r = rc.reply;
        EXPECT_EQ(r.size(), c.rx_store_bytes(r.data(), r.size())) << rc.reply;
        if (rc.failure) {
            EXPECT_EQ(vesk_rpc_channel_base::st_failed, c.get_state()) << rc.reply;
            ASSERT_NE(nullptr, c.failure_string()) << rc.reply;
            EXPECT_STREQ(rc.failure, c.failure_string()) << rc.reply;
            // A failed channel has no receive room, so it takes no more bytes.
            EXPECT_EQ(0u, c.receive_room());
        } else {
            EXPECT_EQ(vesk_rpc_channel_base::st_framing, c.get_state()) << rc.reply;
            EXPECT_EQ(nullptr, c.failure_string()) << rc.reply;
        }
    }
}

TEST(ChannelBaseClient, EarlyBytesFail) {
    vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
    // Bytes that come before the request line is sent are refused: 0 are taken and the channel
    // fails.
    EXPECT_EQ(0u, c.rx_store_bytes("A", 1));
    EXPECT_STREQ("bad server protocol - got early bytes", c.failure_string());
}

TEST(ChannelBaseClient, LongReplyWithoutLineFeedIsTrash) {
    vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
    send_request(c);
    // 5998 bytes without a line feed are still tolerated, but two more exceed the limit, which is
    // between 5998 and 6000.
    std::string junk(5998, 'x');
    c.rx_store_bytes(junk.data(), junk.size());
    EXPECT_EQ(nullptr, c.failure_string());
    c.rx_store_bytes("yy", 2);
    EXPECT_STREQ("bad server protocol - got lots of trash", c.failure_string());
}

// The server's ACK and a frame come out in one buffer. Cutting it after "ACK v" checks that a
// split reply waits for the rest, and that frame bytes after the line feed are kept for framing,
// not lost.
TEST(ChannelBaseClient, ReplySplitAndFramesInSameSegment) {
    vesk_rpc_channel_base server(vesk_rpc_channel_base::mode_server);
    rpc_frameinfo info;
    info.set_proto_name("x.y");
    server.rx_store_bytes("REQUEST vesk_proto_rpc_1.0\n", 27);
    ASSERT_EQ(1, server.tx_send_block(info, "pay", 3));
    std::string out = tx(server);
    ASSERT_EQ(0u, out.find("ACK vesk_proto_rpc_1.0\n"));

    vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
    send_request(c);
    c.rx_store_bytes(out.data(), 5); // "ACK v"
    EXPECT_EQ(vesk_rpc_channel_base::st_client_wait_reply, c.get_state());
    c.rx_store_bytes(out.data() + 5, out.size() - 5);
    ASSERT_EQ(vesk_rpc_channel_base::st_framing, c.get_state());
    rpc_block b;
    ASSERT_EQ(1, c.rx_get_block(b));
    EXPECT_EQ("x.y", b.info->proto_name());
    EXPECT_EQ("pay", std::string(b.payload.get(), b.length));
}

TEST(ChannelBaseClient, QueuedFramesWaitForAck) {
    vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
    rpc_frameinfo info;
    info.set_auth_frame(1);
    // A frame can be queued before negotiation. It is held back until the ACK arrives.
    ASSERT_EQ(1, c.tx_send_block(info, "hello", 5));
    EXPECT_EQ("REQUEST vesk_proto_rpc_1.0\n", tx(c));
    EXPECT_EQ("", tx(c));
    c.rx_store_bytes("ACK vesk_proto_rpc_1.0\n", 23);
    // 10 + 3 + 10 + 5 = 28 bytes in total: the 3-byte description, the 5-byte payload, and 10 more
    // bytes before each.
    EXPECT_EQ(10u + 3 + 10 + 5, tx(c).size()); // description holds only auth_frame (3 bytes)
}

struct request_case {
    const char *request;
    const char *reply_line;
    const char *failure;
};

// The server accepts if any requested protocol is known, and its ACK repeats the token as the
// client wrote it. On a refusal, the failure is set only after the NACK has been drained.
TEST(ChannelBaseServer, JudgesRequests) {
    const request_case cases[] = {
        {"REQUEST vesk_proto_rpc_1.0\n", "ACK vesk_proto_rpc_1.0\n", nullptr},
        {"REQUEST other_proto vesk_proto_rpc_1.0\n", "ACK vesk_proto_rpc_1.0\n", nullptr},
        {"request Vesk_Proto_RPC_1.0\n", "ACK Vesk_Proto_RPC_1.0\n", nullptr},
        {"HELLO there\n", "NACK bad request\n", "bad client protocol - no request found"},
        {"REQUEST\n", "NACK bad request args\n", "bad client protocol - no request args found"},
        {"REQUEST a b c\n", "NACK no valid protocols\n",
         "bad client protocol - all request types invalid or unknown"},
    };
    for (const request_case &rc : cases) {
        vesk_rpc_channel_base s(vesk_rpc_channel_base::mode_server);
        std::string r = rc.request;
        s.rx_store_bytes(r.data(), r.size());
        if (rc.failure) {
            EXPECT_EQ(nullptr, s.failure_string()) << "refusal still to be sent: " << rc.request;
        }
        EXPECT_EQ(rc.reply_line, tx(s)) << rc.request;
        if (rc.failure) {
            EXPECT_STREQ(rc.failure, s.failure_string());
            EXPECT_EQ(vesk_rpc_channel_base::st_failed, s.get_state());
        } else {
            EXPECT_EQ(vesk_rpc_channel_base::st_framing, s.get_state());
        }
    }
}

TEST(ChannelBaseServer, TrashWithoutLineFeedGetsNack) {
    vesk_rpc_channel_base s(vesk_rpc_channel_base::mode_server);
    // 6000 bytes without a line feed are over the limit, so the server answers with NACK and
    // fails.
    std::string junk(6000, 'z');
    s.rx_store_bytes(junk.data(), junk.size());
    EXPECT_EQ("NACK bad request\n", tx(s));
    EXPECT_STREQ("bad client protocol - got lots of trash", s.failure_string());
}

TEST(ChannelBase, BogusModeFails) {
    // 3 is neither client mode nor server mode. The channel starts failed and produces no output.
    vesk_rpc_channel_base c(3);
    EXPECT_EQ(vesk_rpc_channel_base::st_failed, c.get_state());
    EXPECT_EQ("", tx(c));
}

TEST(ChannelBase, FramerFailureReachesFailureString) {
    vesk_rpc_channel_base c(vesk_rpc_channel_base::mode_client);
    send_request(c);
    // Ten 0x55 bytes after a valid ACK do not form a frame, so the framer's failure becomes the
    // channel's failure text.
    std::string bytes = "ACK vesk_proto_rpc_1.0\n" + std::string(10, '\x55');
    c.rx_store_bytes(bytes.data(), bytes.size());
    EXPECT_STREQ("receive data corruption", c.failure_string());
    c.set_failure("outer");
    // set_failure puts the outer text in front of the existing text, separated by " - ".
    EXPECT_STREQ("outer - receive data corruption", c.failure_string());
}

} // namespace
