// Tests over eight bytes at once (one 64-bit word), for the text parsers'
// scans over long runs of plain bytes: a word that holds no byte needing a
// decision is passed in a few instructions instead of eight table lookups.
// Each test answers "is there any such byte in the word" exactly, and the
// first flagged byte in memory order is a true one on little-endian machines
// (a borrow or carry only leaks into the bytes after a true match);
// byte_scan_first_flagged says where to go on from.
#pragma once

#include <cstdint>
#include <cstring>

const int byte_scan_word = 8;

inline uint64_t byte_scan_load(const unsigned char *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// `value` in every byte of a word.
constexpr uint64_t byte_scan_repeat(unsigned value) { return 0x0101010101010101ull * (value & 0xff); }

// Nonzero when some byte of `word` is below `limit` (limit at most 128).
constexpr uint64_t byte_scan_any_below(uint64_t word, unsigned limit) {
    return (word - byte_scan_repeat(limit)) & ~word & byte_scan_repeat(0x80);
}

// Nonzero when some byte of `word` is above `limit` (limit below 128).
constexpr uint64_t byte_scan_any_above(uint64_t word, unsigned limit) {
    return ((word + byte_scan_repeat(127 - limit)) | word) & byte_scan_repeat(0x80);
}

// Nonzero when some byte of `word` equals `value`.
constexpr uint64_t byte_scan_any_equal(uint64_t word, unsigned value) {
    return byte_scan_any_below(word ^ byte_scan_repeat(value), 1);
}

// Where the first byte of a nonzero test result lies (0 to 7): a true match
// on little-endian machines; elsewhere 0, and the caller looks byte by byte.
inline int byte_scan_first_flagged(uint64_t flags) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_ctzll(flags) / 8;
#else
    (void)flags;
    return 0;
#endif
}
