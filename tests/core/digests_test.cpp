/*
 * Checks CRC-32, SHA-256 and base64 against published vectors. It also compares them with zlib and
 * with the sha256sum and base64 tools, run on seeded random data. The helpers turn digests into
 * lowercase hex and build repeatable byte strings from a seed. The temporary files written for the
 * tools are removed before each comparison.
 */
#include "core/vesk_base64.h"
#include "core/vesk_crc32.h"

#include <zlib.h>
#include "core/vesk_sha256.h"
#include "core/string_buffer.h"
#include "shell_oracle.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Each byte becomes its high nibble and then its low nibble, so the result is 2n characters.
std::string hex(const unsigned char *d, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; i++) {
        s.push_back(digits[d[i] >> 4]);
        s.push_back(digits[d[i] & 15]);
    }
    return s;
}

std::string sha256_hex(const std::string &data) {
    unsigned char d[32];
    EXPECT_EQ(vesk_sha256_digest(data.data(), data.size(), d), 1);
    return hex(d, 32);
}

// The same seed always gives the same bytes, each one the low eight bits of a 32-bit draw.
std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, 0);
    for (char &c : s)
        c = static_cast<char>(gen());
    return s;
}

TEST(Crc32, MatchesCheckValueAndIncrementalForm) {
    // 0xCBF43926 is the standard CRC-32 check value for the nine ASCII digits.
    EXPECT_EQ(vesk_crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(vesk_crc32("", 0), 0u);
    std::string data = random_bytes(10000, 1);
    // Feeding 3333 bytes and then the other 6667 must equal one call over all 10000. update takes
    // the previous CRC, and 0 starts a new one.
    uint32_t split = vesk_crc32_update(vesk_crc32_update(0, data.data(), 3333), data.data() + 3333, 10000 - 3333);
    EXPECT_EQ(split, vesk_crc32(data.data(), data.size()));
}

// Every length up to a few folding blocks and some long ones, at every
// alignment, from a fresh start and continuing a running CRC: the same
// values as zlib's table walk.
TEST(Crc32, LongInputsMatchZlibAtEveryLengthAndAlignment) {
    const std::string data = random_bytes(70000, 7);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(data.data());
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; n++)
        lengths.push_back(n);
    // Lengths 0..300 cover every short tail, and these longer ones sit around 512 and just past
    // 65536.
    for (size_t n : {511, 512, 1000, 4103, 10000, 65539})
        lengths.push_back(n);
    for (size_t length : lengths)
        for (size_t offset = 0; offset < 16; offset++) {
            const uint32_t want = static_cast<uint32_t>(crc32(0, bytes + offset, static_cast<uInt>(length)));
            ASSERT_EQ(vesk_crc32(bytes + offset, length), want) << length << " bytes at " << offset;
            // A nonzero starting CRC checks that update continues a running value the same way
            // zlib does.
            const uint32_t running = 0x12345678u;
            ASSERT_EQ(vesk_crc32_update(running, bytes + offset, length),
                      static_cast<uint32_t>(crc32(running, bytes + offset, static_cast<uInt>(length))))
                << length << " bytes at " << offset << " after others";
        }
}

TEST(Sha256, MatchesFipsVectors) {
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    vesk_sha256 h;
    std::string a(1000, 'a');
    // 1000 is not a multiple of the 64-byte block, so each call carries a partial block into the
    // next one.
    for (int i = 0; i < 1000; i++)
        h.update(a.data(), a.size());
    unsigned char d[32];
    ASSERT_EQ(h.final(d), 1);
    EXPECT_EQ(hex(d, 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, MatchesSha256sumOnRandomData) {
    // 63, 64 and 65 sit on either side of the 64-byte block size, and 100000 spans many blocks.
    for (size_t n : {1u, 63u, 64u, 65u, 100000u}) {
        std::string data = random_bytes(n, static_cast<unsigned>(n));
        std::string file = write_temp_file(data);
        // sha256sum prints the 64 hex digits before the file name, and only the digits are kept.
        std::string expected = shell_output("sha256sum " + file).substr(0, 64);
        unlink(file.c_str());
        EXPECT_EQ(sha256_hex(data), expected) << n;
    }
    vesk_sha256_text t("abc");
    char text_hex[65];
    t.to_hex(text_hex);
    // length is the 32 digest bytes, not the 64 hex characters.
    EXPECT_EQ(t.length, 32);
    EXPECT_STREQ(text_hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

struct b64_case {
    const char *plain;
    const char *encoded;
};
const b64_case rfc4648[] = {{"", ""},
                            {"f", "Zg=="},
                            {"fo", "Zm8="},
                            {"foo", "Zm9v"},
                            {"foob", "Zm9vYg=="},
                            {"fooba", "Zm9vYmE="},
                            {"foobar", "Zm9vYmFy"}};

TEST(Base64, MatchesRfc4648VectorsBothWays) {
    for (const b64_case &c : rfc4648) {
        char out[32];
        int n = static_cast<int>(strlen(c.plain));
        EXPECT_EQ(vesk_base64_encode(c.plain, n, out, sizeof out), 1);
        EXPECT_STREQ(out, c.encoded);
        char back[32] = {};
        EXPECT_EQ(vesk_base64_decode(c.encoded, back, sizeof back), n);
        EXPECT_EQ(std::string(back, n), c.plain);
    }
}

// The strict pair that key texts and signatures use: the same vectors both
// ways, and every malformed text refused with nothing left in the output.
TEST(Base64, StrictDecodeTakesRfc4648VectorsAndRefusesMalformedText) {
    for (const b64_case &c : rfc4648) {
        const size_t n = strlen(c.plain);
        EXPECT_EQ(vesk_base64_encode(c.plain, n), c.encoded);
        // back starts non-empty, which shows whether decoding replaces its contents.
        std::vector<unsigned char> back{1, 2, 3};
        if (n == 0) {
            // An empty text decodes to zero bytes and still reports 0.
            EXPECT_EQ(vesk_base64_decode_strict(c.encoded, back), 0);
            continue;
        }
        EXPECT_EQ(vesk_base64_decode_strict(c.encoded, back), 1) << c.encoded;
        EXPECT_EQ(std::string(back.begin(), back.end()), c.plain);
    }
    const char *malformed[] = {
        "Zg=", "Zm9vY", "Zm9v\n", "Zm 9", "Zm9v====", "Z===", "=Zm9", "Zg==Zm9v", "Zm-v", "Zm_v", "Zm9v\xff"};
    for (const char *text : malformed) {
        std::vector<unsigned char> back{1, 2, 3};
        EXPECT_EQ(vesk_base64_decode_strict(text, back), 0) << text;
        EXPECT_TRUE(back.empty()) << text;
    }
}

TEST(Base64, ReportsWhenTheResultDoesNotFit) {
    char out[9];
    // "foobar" encodes to eight characters plus a NUL, so 9 bytes fit and 8 do not.
    EXPECT_EQ(vesk_base64_encode("foobar", 6, out, 9), 1);
    EXPECT_EQ(vesk_base64_encode("foobar", 6, out, 8), 0);
    unsigned char small[3];
    EXPECT_EQ(vesk_base64_decode("Zm9v", small, 3), 3);
    // "Zm9vYg==" decodes to four bytes, one more than small holds, so 0 is returned.
    EXPECT_EQ(vesk_base64_decode("Zm9vYg==", small, 3), 0);
    string_buffer b;
    EXPECT_EQ(vesk_base64_encode("foo", 3, b), 1);
    EXPECT_STREQ(b.text, "Zm9v");
}

TEST(Base64, MatchesBase64ToolOnRandomData) {
    for (size_t n : {1u, 2u, 3u, 1000u, 3001u}) {
        std::string data = random_bytes(n, static_cast<unsigned>(n) + 99);
        std::string file = write_temp_file(data);
        // -w0 keeps the tool's output on one line so it can be compared with the encoder's text as
        // a whole.
        std::string expected = shell_output("base64 -w0 " + file);
        unlink(file.c_str());
        // The extra byte leaves room for the NUL the encoder writes.
        std::string out(expected.size() + 1, 0);
        ASSERT_EQ(vesk_base64_encode(data.data(), static_cast<int>(n), &out[0], static_cast<int>(out.size())), 1);
        EXPECT_EQ(out.c_str(), expected) << n;
        std::string back(n, 0);
        EXPECT_EQ(vesk_base64_decode(expected.c_str(), &back[0], static_cast<int>(n)), static_cast<int>(n));
        EXPECT_EQ(back, data);
    }
}

} // namespace
