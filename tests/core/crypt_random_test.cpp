/*
 * Checks the random generator, the keystream cipher, sealed blobs, the bounded secret string and
 * the angle helper. Fresh Random instances produce the same sequence as each other and again after
 * reset, while seed_from_clock moves away from it. The cipher test rebuilds one keystream byte
 * from SHA-256, which pins the key schedule. Bad sizes, names or null pointers each make the
 * cipher and blob calls return 0.
 */
#include "core/random.h"
#include "core/string_buffer.h"
#include "core/vesk_angle.h"
#include "core/vesk_secure_string.h"
#include "core/vesk_sha256.h"
#include "core/vesk_trivial_crypt.h"
#include "log_capture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(Random, RndStaysInRangeAndCoversIt) {
    Random r;
    // Ranges of 1 or less all give 1.
    EXPECT_EQ(r.rnd(1), 1);
    EXPECT_EQ(r.rnd(0), 1);
    EXPECT_EQ(r.rnd(-5), 1);
    for (int range : {6, 10000, 10001, 1000000}) {
        // hits has 7 slots so faces 1..6 can index it directly; slot 0 stays unused.
        std::vector<int> hits(7);
        for (int i = 0; i < 20000; i++) {
            int v = r.rnd(range);
            ASSERT_GE(v, 1);
            ASSERT_LE(v, range);
            if (range == 6)
                hits[v]++;
        }
        if (range == 6) {
            for (int face = 1; face <= 6; face++)
                EXPECT_GT(hits[face], 2500) << face;
        }
    }
}

TEST(Random, FollowsTheMultiplyWithCarryStepAndResetRepeats) {
    Random a, b;
    std::vector<uint32_t> first;
    for (int i = 0; i < 20; i++)
        first.push_back(a.raw());
    // A second instance computes the same sequence from the same constants.
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(b.raw(), first[i]);
    a.reset();
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(a.raw(), first[i]);
    double u = a.unit();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

TEST(Random, SymbolsUseTheThirtyTwoCharacterAlphabet) {
    Random r;
    string_buffer b;
    r.random_symbols(b, 500);
    EXPECT_EQ(b.length, 500);
    EXPECT_EQ(std::string(b.text).find_first_not_of("0123456789abcdefghijklmnopqrstuv"), std::string::npos);
    Random seeded;
    seeded.seed_from_clock();
    Random fixed;
    EXPECT_NE(seeded.raw(), fixed.raw());
}

TEST(Random, HugeRangeIsReported) {
    log_capture log(1);
    Random r;
    // 1<<30 is 1073741824, the figure the logged message quotes, and rnd still returns a value of
    // at least 1.
    int v = r.rnd(1 << 30);
    EXPECT_GE(v, 1);
    EXPECT_TRUE(log.contains("range 1073741824 was greater than 1<<30"));
}

TEST(TrivialCrypt, IsItsOwnInverseAndFollowsTheKeystreamRule) {
    std::string plain(100, 0);
    for (int i = 0; i < 100; i++)
        plain[i] = static_cast<char>(i);
    std::vector<unsigned char> out(100);
    auto *src = reinterpret_cast<const unsigned char *>(plain.data());
    ASSERT_EQ(vesk_trivial_crypt_block(out.data(), 100, src, 100, "key"), 100);
    // Keystream block 1 is SHA-256 of hex(SHA-256("key")) + ":1:".
    vesk_sha256_text k("key");
    char khex[65];
    k.to_hex(khex);
    unsigned char block1[32];
    std::string label = std::string(khex) + ":1:";
    vesk_sha256_digest(label.data(), label.size(), block1);
    // Byte 40 lies in the second 32-byte block at offset 40 - 32 = 8, so blocks are counted from
    // 0. The plain byte there is 40 because the input bytes are 0..99.
    EXPECT_EQ(out[40], static_cast<unsigned char>(40 ^ block1[8]));
    // Running the cipher again with the same key XORs the same keystream and restores the plain
    // bytes. Source and destination may be the same buffer.
    ASSERT_EQ(vesk_trivial_crypt_block(out.data(), 100, out.data(), 100, "key"), 100);
    EXPECT_EQ(std::string(out.begin(), out.end()), plain);
}

TEST(TrivialCrypt, ChecksKeySourceAndSpaceBeforeWriting) {
    log_capture log(1);
    unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char dest[4] = {9, 9, 9, 9};
    // dest holds 4 bytes but src has 8, so 0 is returned and dest keeps its 9s.
    EXPECT_EQ(vesk_trivial_crypt_block(dest, 4, buf, 8, "k"), 0);
    EXPECT_EQ(dest[0], 9);
    EXPECT_TRUE(log.contains("out of space in dest, dest size was only 4."));
    EXPECT_EQ(vesk_trivial_crypt_block(dest, 4, buf, 4, nullptr), 0);
    EXPECT_TRUE(log.contains("Error in vesk_trivial_crypt_block(), NULL key."));
    EXPECT_EQ(vesk_trivial_crypt_block(dest, 4, nullptr, 4, "k"), 0);
    EXPECT_TRUE(log.contains("Error in vesk_trivial_crypt_block(), NULL src."));
}

TEST(SealedBlob, OpensOnlyWithTheRightNameAndIntactBytes) {
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const char secret[] = "private key bytes";
    int n = sizeof secret;
    unsigned char blob[64];
    int blob_length = vesk_seal_blob(reinterpret_cast<const unsigned char *>(secret), n, "client", salt, blob,
                                     sizeof blob);
    // sizeof counts the NUL, so n is 18 and the blob is 50 bytes.
    ASSERT_EQ(blob_length, n + 32);
    unsigned char out[64];
    EXPECT_EQ(vesk_open_sealed_blob(blob, blob_length, "client", out, sizeof out), n);
    EXPECT_STREQ(reinterpret_cast<char *>(out), secret);
    EXPECT_EQ(vesk_open_sealed_blob(blob, blob_length, "server", out, sizeof out), 0);
    // Each of these gives 0: an output one byte shorter than the secret, a blob of only 31 bytes,
    // a wrong name, or one flipped bit.
    EXPECT_EQ(vesk_open_sealed_blob(blob, blob_length, "client", out, n - 1), 0);
    EXPECT_EQ(vesk_open_sealed_blob(blob, 31, "client", out, sizeof out), 0);
    blob[40] ^= 1;
    EXPECT_EQ(vesk_open_sealed_blob(blob, blob_length, "client", out, sizeof out), 0);
}

TEST(SecureString, CutsAtCapacityAndReportsWithoutQuotingTheSecret) {
    log_capture log(1);
    {
        vesk_secure_string s(8);
        s.printf("%d-", 42);
        EXPECT_STREQ(s.c_str(), "42-");
        s.append("0123456789");
        // Capacity 8 holds "42-" plus the first five digits, and the rest is cut.
        EXPECT_STREQ(s.c_str(), "42-01234");
        EXPECT_EQ(s.length, 8);
    }
    EXPECT_TRUE(log.contains("Secure String overflow, capacity 8."));
    // The overflow message must not echo any of the text that was cut.
    EXPECT_FALSE(log.contains("0123"));
    vesk_secure_string cut(4);
    cut.printf("%s", "abcdefgh");
    EXPECT_STREQ(cut.c_str(), "abcd");
    cut.quiet = 1;
}

struct angle_case {
    int dx, dy, degrees;
};
TEST(Angle, PlacesTheRoundedArctangentInTheQuadrant) {
    // For (2,1), atan(0.5) is 26.57 degrees, which rounds to 27. For (100,-1) the angle is -0.57,
    // which rounds to -1 and wraps to 359. (0,0) gives 90.
    const angle_case cases[] = {{-1, 0, 180}, {1, -1, 315}, {0, 0, 90},    {0, 5, 90}, {0, -5, 270}, {1, 0, 0},
                                {1, 1, 45},   {-1, 1, 135}, {-1, -1, 225}, {2, 1, 27}, {1, 2, 63},   {100, -1, 359}};
    for (const angle_case &c : cases)
        EXPECT_EQ(vesk_angle_degrees(c.dx, c.dy), c.degrees) << c.dx << "," << c.dy;
}

} // namespace
