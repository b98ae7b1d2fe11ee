// Tests over eight bytes at once (one 64-bit word), for the text parsers'
// scans over long runs of plain bytes: a word that holds no byte needing a
// decision is passed in a few instructions instead of eight table lookups.
// Each test answers "is there any such byte in the word" exactly; which byte
// it is, the caller finds byte by byte.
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
