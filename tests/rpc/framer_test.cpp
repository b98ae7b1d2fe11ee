// Frame layout, the frame description vector, and receive faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "rpc/frame_header.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/vesk_proto_framer.h"
#include "rpc_test_support.h"

namespace {

// Drains every pending transmit byte into one string; tx_pending gives the size up front.
std::string take_all(vesk_line_framer_basic &f) {
    std::string out(f.tx_pending(), '\0');
    f.tx_take_bytes(&out[0], out.size());
    return out;
}

// Description of a kind-1 text_block packet, used as the first frame of most messages below.
rpc_frameinfo text_block_info() {
    rpc_frameinfo info;
    info.set_proto_name("vesk_client_rpc.text_block");
    info.set_rpc_service_name("text_block");
    info.set_message_kind(1);
    return info;
}

// A description frame and payload frame as the sender writes them.
std::string framed_pair(const rpc_frameinfo &info, const std::string &payload) {
    // One tx_send_block writes two frames: the serialized description, then the payload.
    vesk_proto_framer f;
    EXPECT_EQ(1, f.tx_send_block(info, payload.data(), (uint32_t)payload.size()));
    return take_all(f.line());
}

struct received {
    // has_payload keeps a null payload apart from an empty one, since both give an empty string.
    std::string proto_name, payload;
    bool has_payload;
};

// Feeds bytes in pieces of at most step and collects every message.
std::vector<received> feed(vesk_proto_framer &f, const std::string &bytes, size_t step) {
    std::vector<received> out;
    // Blocks are drained after every piece, so a message split across pieces must be reassembled
    // before it comes out.
    for (size_t i = 0; i < bytes.size(); i += step) {
        size_t n = std::min(step, bytes.size() - i);
        f.rx_store_framed_bytes(bytes.data() + i, (uint32_t)n);
        rpc_block b;
        while (f.take_block(b))
            out.push_back({b.info->proto_name(), std::string(b.payload.get(), b.length), b.payload != nullptr});
    }
    return out;
}

// Checked against zlib for every prefix length from 0 to 1500, so every tail length is covered.
// 0x352441C2 is the standard CRC-32 of "abc".
TEST(Crc32, MatchesZlibAtEveryLength) {
    std::string data;
    for (int i = 0; i < 1500; i++)
        data += (char)(i * 131 + (i >> 3));
    for (size_t n = 0; n <= data.size(); n++)
        ASSERT_EQ(::crc32(0, reinterpret_cast<const Bytef *>(data.data()), (uInt)n), rpc_util::crc32(data.data(), n))
            << n;
    EXPECT_EQ(0x352441C2u, rpc_util::crc32("abc", 3));
}

// The header starts with the payload length (3) and then the CRC (0x352441C2), both little-endian.
// The payload starts at offset 10, so the header is 10 bytes and the frame 13.
TEST(LineFramer, CrcOfAbcInHeader) {
    vesk_line_framer_basic f;
    ASSERT_EQ(1, f.tx_store_data_block("abc", 3));
    std::string frame = take_all(f);
    ASSERT_EQ(13u, frame.size());
    EXPECT_EQ("03 00 00 00 C2 41 24 35", hex(frame.substr(0, 8)));
    EXPECT_EQ("abc", frame.substr(10));
}

// An empty block is a bare 10-byte header with length 0 and CRC 0 (the CRC-32 of no bytes). It
// arrives as a non-null payload of length 0, and length is overwritten from 99.
TEST(LineFramer, EmptyPayloadIsTenByteFrameAndArrivesPresent) {
    vesk_line_framer_basic tx, rx;
    ASSERT_EQ(1, tx.tx_store_data_block(nullptr, 0));
    std::string frame = take_all(tx);
    ASSERT_EQ(10u, frame.size());
    EXPECT_EQ("00 00 00 00 00 00 00 00", hex(frame.substr(0, 8)));
    rx.rx_store_framed_bytes(frame.data(), (uint32_t)frame.size());
    rpc_payload p;
    uint32_t length = 99;
    ASSERT_EQ(1, rx.rx_get_data_block(p, length));
    EXPECT_NE(nullptr, p.get());
    EXPECT_EQ(0u, length);
}

// The limit is 4000000 bytes, inclusive.
TEST(LineFramer, RefusesOversizeBlock) {
    vesk_line_framer_basic f;
    std::vector<char> big(4000001);
    EXPECT_EQ(0, f.tx_store_data_block(big.data(), 4000001));
    EXPECT_EQ(1, f.tx_store_data_block(big.data(), 4000000));
}

TEST(LineFramer, LengthAboveMaxFailsEvenWithGoodHeaderChecksum) {
    unsigned char header[frame_header_size];
    // The header is built consistently, so only the length check can reject it. 4000001 fails at
    // once, while 4000000 is accepted and the framer just waits for the payload.
    frame_header_encode(4000001, 0, header);
    vesk_proto_framer f;
    f.rx_store_framed_bytes(header, sizeof header);
    ASSERT_NE(nullptr, f.failure_text());
    EXPECT_STREQ("receive data corruption", f.failure_text());

    frame_header_encode(4000000, 0, header);
    vesk_proto_framer ok;
    ok.rx_store_framed_bytes(header, sizeof header);
    EXPECT_EQ(nullptr, ok.failure_text());
}

// Feeds bytes as a reader filling room in the framer's queue would: room
// of `room` bytes each time, of which at most `step` are filled (nothing on
// every third read, as when the socket had nothing).
std::vector<received> feed_in_place(vesk_proto_framer &f, const std::string &bytes, size_t step, size_t room) {
    // Every third read commits 0 bytes. The 0x5a filler past n checks that only the committed
    // count enters the queue.
    std::vector<received> out;
    size_t at = 0, reads = 0;
    while (at < bytes.size()) {
        unsigned char *space = f.rx_space(room);
        if (!space)
            break;
        // n is the smallest of step, room and what is left; on every third read it is 0.
        const size_t n = ++reads % 3 == 0 ? 0 : std::min({step, room, bytes.size() - at});
        std::memcpy(space, bytes.data() + at, n);
        std::memset(space + n, 0x5a, room - n); // room not filled must not count
        f.rx_commit_space(n, room);
        at += n;
        rpc_block b;
        while (f.take_block(b))
            out.push_back({b.info->proto_name(), std::string(b.payload.get(), b.length), b.payload != nullptr});
    }
    return out;
}

// Six messages of 0, 401, ..., 2005 bytes. The reference is decoded from the whole wire in one
// store, and every step/room case must give the same payloads, no failure and nothing left
// pending.
TEST(ProtoFramer, ReadingInPlaceEqualsStoringCopies) {
    std::string wire;
    for (int i = 0; i < 6; i++)
        wire += framed_pair(text_block_info(), std::string((size_t)i * 401, (char)('a' + i)));
    vesk_proto_framer copied;
    const std::vector<received> want = feed(copied, wire, wire.size());
    ASSERT_EQ(6u, want.size());
    const struct {
        size_t step, room;
    } cases[] = {{1, 1}, {1, 64}, {7, 7}, {10, 4096}, {1000, 1000}, {1000, 65536}, {65536, 65536}};
    for (const auto &c : cases) {
        vesk_proto_framer f;
        const std::vector<received> got = feed_in_place(f, wire, c.step, c.room);
        ASSERT_EQ(want.size(), got.size()) << c.step << "/" << c.room;
        for (size_t i = 0; i < want.size(); i++)
            ASSERT_EQ(want[i].payload, got[i].payload) << c.step << "/" << c.room << " message " << i;
        EXPECT_EQ(nullptr, f.failure_text());
        EXPECT_EQ(0u, f.line().rx_pending()) << c.step << "/" << c.room;
    }
}

// Flipping the last byte breaks the payload frame's CRC. Once the framer has failed, rx_space
// returns null, so a reader stops handing it room.
TEST(ProtoFramer, NoRoomToReadInPlaceOnceFailed) {
    std::string wire = framed_pair(text_block_info(), "look\n");
    wire[wire.size() - 1] ^= 1;
    vesk_proto_framer f;
    EXPECT_TRUE(feed_in_place(f, wire, wire.size(), wire.size()).empty());
    EXPECT_NE(nullptr, f.failure_text());
    EXPECT_EQ(nullptr, f.rx_space(16));
}

// 0x0A is field 1, 26 bytes long (the proto name). 0x52 is field 10, 10 bytes long (the service
// name). 0xA0 0x01 is field 20 as a varint with value 1. That gives 2+26+2+10+3 = 43 bytes, which
// also appears as 0x2B in the first frame's length.
TEST(ProtoFramer, TextBlockDescriptionIs43Bytes) {
    std::string bytes = text_block_info().SerializeAsString();
    ASSERT_EQ(43u, bytes.size());
    std::string want = std::string("\x0A\x1A", 2) + "vesk_client_rpc.text_block" + std::string("\x52\x0A", 2) +
                       "text_block" + std::string("\xA0\x01\x01", 3);
    EXPECT_EQ(hex(want), hex(bytes));
    std::string wire = framed_pair(text_block_info(), "hi\n");
    EXPECT_EQ("2B 00 00 00", hex(wire.substr(0, 4)));
    EXPECT_EQ(bytes, wire.substr(10, 43));
}

// Payloads of 0, 37, 74, 111 and 148 bytes plus an empty one. Each must arrive with a payload
// present, even when it is empty.
TEST(ProtoFramer, OneByteAtATimeEqualsWhole) {
    std::string wire;
    for (int i = 0; i < 5; i++)
        wire += framed_pair(text_block_info(), std::string((size_t)i * 37, (char)('a' + i)));
    wire += framed_pair(text_block_info(), "");
    vesk_proto_framer whole, bytewise;
    std::vector<received> a = feed(whole, wire, wire.size());
    std::vector<received> b = feed(bytewise, wire, 1);
    ASSERT_EQ(6u, a.size());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].proto_name, b[i].proto_name);
        EXPECT_EQ(a[i].payload, b[i].payload);
        EXPECT_TRUE(b[i].has_payload);
    }
    EXPECT_EQ(std::string(148, 'e'), a[4].payload);
    EXPECT_EQ(nullptr, bytewise.failure_text());
}

// Every single flipped bit of a message fails the channel, and no message
// with damaged content is delivered.
TEST(ProtoFramer, EveryFlippedBitIsCorruption) {
    // Both frames are covered, headers included.
    std::string wire = framed_pair(text_block_info(), "look\n");
    for (size_t bit = 0; bit < wire.size() * 8; bit++) {
        std::string bad = wire;
        bad[bit / 8] ^= (char)(1 << (bit % 8));
        vesk_proto_framer f;
        std::vector<received> got = feed(f, bad, bad.size());
        ASSERT_TRUE(got.empty()) << "bit " << bit;
        ASSERT_NE(nullptr, f.failure_text()) << "bit " << bit;
        EXPECT_NE(std::string::npos, std::string(f.failure_text()).find("receive data corruption")) << "bit " << bit;
    }
}

// A valid frame whose payload is not a frame description fails with a parse error rather than
// corruption.
TEST(ProtoFramer, PayloadWhereDescriptionExpectedIsParseFailure) {
    vesk_line_framer_basic raw;
    raw.tx_store_data_block("\xff\xff\xff", 3); // not a frame description
    std::string wire = take_all(raw);
    vesk_proto_framer f;
    EXPECT_TRUE(feed(f, wire, wire.size()).empty());
    EXPECT_STREQ("proto parse failed", f.failure_text());
}

// The first message has already been delivered when the second's damage is found, and it stays
// delivered.
TEST(ProtoFramer, FailureAfterGoodMessageKeepsGoodMessage) {
    std::string wire = framed_pair(text_block_info(), "one") + framed_pair(text_block_info(), "two");
    wire[wire.size() - 1] ^= 1;
    vesk_proto_framer f;
    std::vector<received> got = feed(f, wire, wire.size());
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("one", got[0].payload);
    EXPECT_STREQ("block unframer failure 2 - receive data corruption", f.failure_text());
}

// Cross-checks the bytes with protoc. The description frame is bytes 10..53, and the payload
// frame's data starts at 63 (53 plus its own 10-byte header).
TEST(ProtoFramer, FramesDecodeWithProtoc) {
    vesk_client_rpc::text_block msg;
    msg.set_text("say hello\n");
    std::string payload = msg.SerializeAsString();
    std::string wire = framed_pair(text_block_info(), payload);
    std::string dir = temp_dir();
    write_file(dir + "/info.bin", wire.substr(10, 43));
    write_file(dir + "/payload.bin", wire.substr(63));
    std::string src = PALVENT_SOURCE_DIR;
    std::string out;
    ASSERT_EQ(0, run_command("protoc -I" + src +
                                 " --decode=vesk_rpc.vesk_proto_framer_frameinfo rpc/proto/vesk_rpc.proto < " + dir +
                                 "/info.bin",
                             &out));
    EXPECT_EQ("proto_name: \"vesk_client_rpc.text_block\"\nrpc_service_name: \"text_block\"\nmessage_kind: 1\n", out);
    ASSERT_EQ(0, run_command("protoc -I" + src +
                                 " --decode=vesk_client_rpc.text_block rpc/proto/vesk_client_rpc.proto < " + dir +
                                 "/payload.bin",
                             &out));
    EXPECT_EQ("text: \"say hello\\n\"\n", out);
}

} // namespace
