// One-at-a-time hashing.
#include "core/vesk_hash.h"

#include <cstring>

uint32_t vesk_hash_bytes(uint32_t h, const void *data, size_t n) {
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    // Mixes each byte into h by an add, a shift-add and a shift-xor; no final avalanche is applied
    // until vesk_hash_finish.
    for (size_t i = 0; i < n; i++) {
        h += bytes[i];
        h += h << 10;
        h ^= h >> 6;
    }
    return h;
}

uint32_t vesk_hash_finish(uint32_t h) {
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

uint32_t vesk_hash_pointer(const void *p) {
    unsigned char bytes[sizeof p];
    std::memcpy(bytes, &p, sizeof p);
    // The seed is offset by the pointer width, so the hash depends on that width as well as on the
    // pointer's raw bytes in memory order.
    return vesk_hash_finish(vesk_hash_bytes(vesk_hash_seed + sizeof p, bytes, sizeof bytes));
}

uint32_t vesk_hash_text(const char *text) {
    size_t n = std::strlen(text);
    uint32_t h = vesk_hash_bytes(vesk_hash_seed, text, n);
    uint32_t length = static_cast<uint32_t>(n);
    // The length goes in as four little-endian bytes, so its contribution is the same on any host
    // byte order.
    unsigned char le[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                           static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    return vesk_hash_finish(vesk_hash_bytes(h, le, sizeof le));
}
