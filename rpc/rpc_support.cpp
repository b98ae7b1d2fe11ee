// Helpers shared by the RPC layers.
#include "rpc/rpc_support.h"

#include "core/vesk_crc32.h"
#include "core/vesk_sha256.h"
#include "core/random.h"
#include "core/word_utils.h"

#include <cstring>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace rpc_util {

// A null argument skips the exact compare and goes straight to ::word_equal.
int word_equal(const char *a, const char *b) {
    // Names usually arrive spelled exactly as registered.
    if (a && b && std::strcmp(a, b) == 0)
        return 1;
    return ::word_equal(a, b);
}

const char *next_arg(const char *text) { return ::next_arg(text); }

// Slice-by-8 tables for the reflected polynomial 0xEDB88320.
namespace {
// t[0][i] is the CRC step for byte i; t[s][i] extends t[s-1][i] by one zero byte, so t[s] accounts
// for a byte s places ahead.
struct crc_tables {
    uint32_t t[8][256];
    crc_tables() {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (int s = 1; s < 8; s++)
            for (int i = 0; i < 256; i++)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xff];
    }
};
const crc_tables tables;
} // namespace

// Frames are mostly small, where a table walk beats the library's setup
// cost; long payloads go to the library's faster path.
uint32_t crc32(const void *data, size_t length) {
    if (length >= 512)
        return vesk_crc32(data, length);
    const unsigned char *p = static_cast<const unsigned char *>(data);
    // Standard CRC-32: start at all ones and invert at the end, so "123456789" gives 0xCBF43926.
    uint32_t c = 0xFFFFFFFFu;
    while (length >= 8) {
        // The first four bytes are folded into the running CRC and the next four are looked up
        // directly; the eight lookups advance the CRC eight bytes at once.
        uint32_t lo = c ^ ((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
        c = tables.t[7][lo & 0xff] ^ tables.t[6][(lo >> 8) & 0xff] ^ tables.t[5][(lo >> 16) & 0xff] ^
            tables.t[4][lo >> 24] ^ tables.t[3][p[4]] ^ tables.t[2][p[5]] ^ tables.t[1][p[6]] ^ tables.t[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length--)
        c = tables.t[0][(c ^ *p++) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void sha256(const void *data, size_t length, unsigned char out[32]) { vesk_sha256_digest(data, length, out); }

int random_symbols(char *out, int count) {
    std::vector<unsigned char> raw((size_t)count);
    if (count <= 0 || RAND_bytes(raw.data(), count) != 1)
        return 0;
    for (int i = 0; i < count; i++) {
        // Five bits give 0 to 31, mapped to '0'-'9' then 'a'-'v': byte 0x50 gives 10, 'a', and
        // 0xFF gives 31, 'v'. No terminator is written.
        int v = raw[i] >> 3; // top 5 bits
        out[i] = (char)(v < 10 ? '0' + v : 'a' + (v - 10));
    }
    return 1;
}

int random_range(int range) { return process_random().rnd(range); }

void byte_queue::make_room(size_t length) {
    if (capacity - tail >= length)
        return;
    size_t used = tail - head;
    // Compacts in place only when the live bytes plus the new length fit the buffer and the live
    // bytes are no more than the space freed at the front.
    if (head > 0 && capacity - used >= length && head >= used) {
        std::memmove(data, data + head, used);
    } else {
        // Otherwise the capacity doubles from its current size, or from 4096 when empty: 10000
        // bytes into an empty queue go 4096, 8192, 16384.
        size_t grown = capacity ? capacity : 4096;
        while (grown - used < length)
            grown *= 2;
        unsigned char *fresh = new unsigned char[grown];
        if (used)
            std::memcpy(fresh, data + head, used);
        delete[] data;
        data = fresh;
        capacity = grown;
    }
    head = 0;
    tail = used;
}

unsigned char *byte_queue::append_space(size_t length) {
    make_room(length);
    // The returned pointer stays valid only until the next call that can grow and reallocate the
    // buffer.
    unsigned char *p = data + tail;
    tail += length;
    return p;
}

void byte_queue::unappend(size_t length) {
    tail -= length < size() ? length : size();
    if (head == tail)
        head = tail = 0;
}

void byte_queue::append(const void *bytes, size_t length) {
    if (length)
        std::memcpy(append_space(length), bytes, length);
}

size_t byte_queue::take(void *out, size_t length) {
    size_t n = length < size() ? length : size();
    if (n)
        std::memcpy(out, data + head, n);
    drop(n);
    return n;
}

void byte_queue::drop(size_t length) {
    // Dropping more than is held empties the queue; an empty queue restarts at offset 0, so the
    // next append needs no compaction.
    head += length < size() ? length : size();
    if (head == tail)
        head = tail = 0;
}

// Keeps the allocated buffer for reuse.
void byte_queue::clear() { head = tail = 0; }

} // namespace rpc_util
