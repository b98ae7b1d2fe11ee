// CRC-32 through zlib, with a carry-less multiply path for long inputs on
// processors that have it: the frame checks of a text flood read every byte
// received, and folding 64 bytes per step costs a fraction of a table walk.
#include "core/vesk_crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VESK_CRC32_FOLDING 1
#endif

namespace {

uint32_t zlib_update(uint32_t crc, const unsigned char *bytes, size_t length) {
    uLong value = crc;
    // zlib takes lengths as uInt, so long inputs go in slices.
    while (length > 0) {
        uInt step = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        value = crc32(value, bytes, step);
        bytes += step;
        length -= step;
    }
    return static_cast<uint32_t>(value);
}

#ifdef VESK_CRC32_FOLDING

// Inputs shorter than this go to zlib whole.
const size_t folding_minimum = 64;

#define FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

FOLDING_TARGET inline __m128i load(const unsigned char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// x times the two powers of x in k, plus the next 128 bits.
FOLDING_TARGET inline __m128i fold_into(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// Folds `length` bytes (a multiple of 16, at least 64) into the running
// register `state` (the CRC before its final inversion) with carry-less
// multiplies by powers of x modulo the CRC-32 polynomial (bit-reflected), then
// reduces the last 128 bits to 32 (Barrett).
FOLDING_TARGET uint32_t fold(const unsigned char *bytes, size_t length, uint32_t state) {
    alignas(16) static const uint64_t fold_by_four[] = {0x0154442bd4ull, 0x01c6e41596ull};
    alignas(16) static const uint64_t fold_by_one[] = {0x01751997d0ull, 0x00ccaa009eull};
    alignas(16) static const uint64_t to_64_bits[] = {0x0163cd6124ull, 0};
    alignas(16) static const uint64_t barrett[] = {0x01db710641ull, 0x01f7011641ull};

    __m128i x1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = load(bytes + 16), x3 = load(bytes + 32), x4 = load(bytes + 48);
    bytes += 64;
    length -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(fold_by_four));
    for (; length >= 64; bytes += 64, length -= 64) {
        x1 = fold_into(x1, k, load(bytes));
        x2 = fold_into(x2, k, load(bytes + 16));
        x3 = fold_into(x3, k, load(bytes + 32));
        x4 = fold_into(x4, k, load(bytes + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(fold_by_one));
    x1 = fold_into(x1, k, x2);
    x1 = fold_into(x1, k, x3);
    x1 = fold_into(x1, k, x4);
    for (; length >= 16; bytes += 16, length -= 16)
        x1 = fold_into(x1, k, load(bytes));

    // 128 bits to 64.
    const __m128i low_32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(to_64_bits));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low_32), k, 0x00), _mm_srli_si128(x1, 4));

    // 64 bits to 32.
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(barrett));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low_32), k, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low_32), k, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool folding_available() {
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return available;
}

#endif

} // namespace

uint32_t vesk_crc32_update(uint32_t crc, const void *data, size_t length) {
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
#ifdef VESK_CRC32_FOLDING
    if (length >= folding_minimum && folding_available()) {
        const size_t folded = length & ~size_t(15);
        crc = ~fold(bytes, folded, ~crc);
        bytes += folded;
        length -= folded;
    }
#endif
    return zlib_update(crc, bytes, length);
}

uint32_t vesk_crc32(const void *data, size_t length) { return vesk_crc32_update(0, data, length); }
