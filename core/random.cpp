// Multiply-with-carry random numbers.
#include "core/random.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"
#include "core/vesk_secure_string.h"
#include "core/vesk_time.h"

#include <cmath>
#include <cstring>
#include <time.h>

namespace {
const uint64_t multiplier = 809430660u;
const uint32_t initial_lag[8] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                                 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};
const uint32_t initial_carry = 362436u;

// Uses the top five bits (0..31): values below 10 give a digit, the rest give a letter, for
// example 12 gives 'c' and 31 gives 'v'.
char symbol(uint32_t x) {
    uint32_t v = x >> 27;
    return static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10));
}
} // namespace

// The starting state is copied to the saved fields so that reset() and reseed() can return to it.
Random::Random() : index(0), carry(initial_carry) {
    std::memcpy(lag, initial_lag, sizeof lag);
    saved_index = index;
    std::memcpy(saved_lag, lag, sizeof lag);
    saved_carry = carry;
}

uint32_t Random::raw() {
    // The low 32 bits of multiplier * lag + carry replace the lag word and are returned; the high
    // 32 bits become the next carry. index cycles 0..7 through & 7.
    uint64_t t = multiplier * lag[index] + carry;
    lag[index] = static_cast<uint32_t>(t);
    carry = static_cast<uint32_t>(t >> 32);
    uint32_t out = lag[index];
    index = (index + 1) & 7;
    return out;
}

// raw() >> 1 lies in 0..2^31-1, so multiplying by 2^-31 gives a value in [0, 1).
double Random::unit() { return static_cast<double>(raw() >> 1) * (1.0 / 2147483648.0); }

int Random::rnd(int range) {
    if (range <= 1)
        return 1;
    if (range >= (1 << 30))
        library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_CORE,
                             "Error in Random::rnd(sint31 range), range %u was greater than 1<<30, probable negative "
                             "input value.",
                             static_cast<unsigned>(range));
    uint32_t c = raw();
    if (range <= 10000)
        return static_cast<int>(((c >> 16) * static_cast<uint32_t>(range)) >> 16) + 1;
    uint32_t f = raw();
    // The mixed value lies below 2^32, so the floor of mixed * range / 2^32 lies in 0..range-1.
    double mixed = static_cast<double>((c >> 16) ^ f);
    return 1 + static_cast<int>(std::floor(mixed * range / 4294967296.0));
}

void Random::random_symbols(string_buffer &out, int n) {
    for (int i = 0; i < n; i++)
        out.append_char(symbol(raw()));
}

void Random::random_symbols(vesk_secure_string &out, int n) {
    for (int i = 0; i < n; i++)
        out.append_char(symbol(raw()));
}

// dest must hold n + 1 bytes; when n is 0 or less, only the terminator is written, at dest[0].
void Random::random_symbols(char *dest, int n) {
    for (int i = 0; i < n; i++)
        dest[i] = symbol(raw());
    dest[n > 0 ? n : 0] = 0;
}

void Random::reset() {
    index = saved_index;
    std::memcpy(lag, saved_lag, sizeof lag);
    carry = saved_carry;
}

void Random::reseed(uint32_t v) {
    // Starting from the saved state makes the result independent of any draws made before.
    reset();
    for (uint32_t &word : lag) {
        v = v * 1664525u + 1013904223u;
        word ^= v;
    }
    for (int step = 0; step < 8; step++)
        raw();
}

void Random::mix_bytes(const unsigned char *bytes, int n) {
    for (int i = 0; i < n; i++) {
        // Each byte is sign-extended, so 0xFF gives 0xFFFFFFFF. Each byte costs eight steps, so a
        // 16-byte block costs 128.
        uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i])));
        for (uint32_t &word : lag) {
            x = x * 1664525u + 1013904223u;
            word ^= x;
        }
        for (int step = 0; step < 8; step++)
            raw();
    }
}

void Random::seed_from_clock() {
    unsigned char block[16] = {};
    int64_t us = vesk_time_us();
    std::memcpy(block, &us, sizeof us);
    mix_bytes(block, sizeof block);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic milliseconds, truncated to 32 bits.
    uint32_t tick = static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
    unsigned char tick_block[16] = {};
    std::memcpy(tick_block, &tick, sizeof tick);
    mix_bytes(tick_block, sizeof tick_block);
}

Random &process_random() {
    static Random instance = [] {
        Random r;
        r.seed_from_clock();
        return r;
    }();
    return instance;
}
