// The eight-byte tests of the parsers' scans: every byte value at every
// place of a word, among neighbours that never match, and among neighbours
// that sit right beside the limit (where a borrow or carry could leak).
#include "core/byte_scan.h"

#include <gtest/gtest.h>

namespace {

uint64_t word_with(unsigned char filler, int place, unsigned char value) {
    unsigned char bytes[byte_scan_word];
    for (unsigned char &b : bytes)
        b = filler;
    bytes[place] = value;
    return byte_scan_load(bytes);
}

struct scan_case {
    const char *name;
    uint64_t (*test)(uint64_t, unsigned);
    unsigned limit;
    bool (*matches)(unsigned value, unsigned limit); // what the test is said to find
    unsigned char fillers[2];                        // bytes that never match
};

uint64_t below(uint64_t w, unsigned limit) { return byte_scan_any_below(w, limit); }
uint64_t above(uint64_t w, unsigned limit) { return byte_scan_any_above(w, limit); }
uint64_t equal(uint64_t w, unsigned value) { return byte_scan_any_equal(w, value); }

const scan_case cases[] = {
    {"below ' '", below, ' ', [](unsigned v, unsigned l) { return v < l; }, {' ', 'z'}},
    {"below 8", below, 8, [](unsigned v, unsigned l) { return v < l; }, {8, 0xff}},
    {"below 1 (NUL)", below, 1, [](unsigned v, unsigned l) { return v < l; }, {1, 0x80}},
    {"below 128", below, 128, [](unsigned v, unsigned l) { return v < l; }, {128, 0xff}},
    {"above '~'", above, '~', [](unsigned v, unsigned l) { return v > l; }, {'~', 0}},
    {"above '}'", above, '}', [](unsigned v, unsigned l) { return v > l; }, {'}', ' '}},
    {"equal ';'", equal, ';', [](unsigned v, unsigned l) { return v == l; }, {':', '<'}},
    {"equal IAC", equal, 0xff, [](unsigned v, unsigned l) { return v == l; }, {0xfe, 0}},
    {"equal NUL", equal, 0, [](unsigned v, unsigned l) { return v == l; }, {1, 0xff}},
};

TEST(byte_scan, every_value_at_every_place) {
    for (const scan_case &c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned char filler : c.fillers) {
            ASSERT_FALSE(c.matches(filler, c.limit));
            EXPECT_EQ(c.test(word_with(filler, 0, filler), c.limit), 0u) << "filler " << int(filler);
            for (int place = 0; place < byte_scan_word; place++)
                for (unsigned value = 0; value < 256; value++)
                    ASSERT_EQ(c.test(word_with(filler, place, (unsigned char)value), c.limit) != 0,
                              c.matches(value, c.limit))
                        << "value " << value << " at " << place << " among " << int(filler);
        }
    }
}

// The first flagged byte is the first true match, whatever follows it: bytes
// beside the limit, which a borrow or carry from the match could flag.
TEST(byte_scan, first_flagged_is_the_first_match) {
    for (const scan_case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int place = 0; place < byte_scan_word; place++)
            for (unsigned value = 0; value < 256; value++) {
                if (!c.matches(value, c.limit))
                    continue;
                for (int after = -2; after <= 2; after++) {
                    unsigned char bytes[byte_scan_word];
                    for (int i = 0; i < byte_scan_word; i++)
                        bytes[i] = i < place ? c.fillers[0] : (unsigned char)(c.limit + after + i);
                    bytes[place] = (unsigned char)value;
                    const uint64_t flags = c.test(byte_scan_load(bytes), c.limit);
                    ASSERT_NE(flags, 0u);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                    ASSERT_EQ(byte_scan_first_flagged(flags), place) << "value " << value << " after " << after;
#else
                    ASSERT_EQ(byte_scan_first_flagged(flags), 0);
#endif
                }
            }
    }
}

} // namespace
