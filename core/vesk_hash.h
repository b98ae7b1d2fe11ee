// One-at-a-time hashes shared by the pointer set and the text-keyed map.
#pragma once

#include <cstddef>
#include <cstdint>

static const uint32_t vesk_hash_seed = 0x5D3B915Du;

uint32_t vesk_hash_bytes(uint32_t h, const void *data, size_t n);
uint32_t vesk_hash_finish(uint32_t h);

// The bytes of the pointer value in memory order.
uint32_t vesk_hash_pointer(const void *p);
// The text's bytes, then its length as four bytes, least significant first.
uint32_t vesk_hash_text(const char *text);
