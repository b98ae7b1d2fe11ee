// Helpers shared by the RPC layers.
#include "rpc/rpc_support.h"

#include <cctype>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

namespace rpc_util {

static bool word_end(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n'; }

int word_equal(const char *a, const char *b) {
    if (!a || !b)
        return 0;
    for (int i = 0; i < 400; i++) {
        bool ea = word_end(a[i]), eb = word_end(b[i]);
        if (ea || eb)
            return ea && eb;
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return 0;
    }
    return 1;
}

const char *next_arg(const char *text) {
    if (!text)
        return nullptr;
    while (!word_end(*text))
        text++;
    while (*text == ' ' || *text == '\t' || *text == '\n')
        text++;
    return *text ? text : nullptr;
}

uint32_t crc32(const void *data, size_t length) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const Bytef *p = static_cast<const Bytef *>(data);
    // zlib takes a 32-bit length; feed large blocks in pieces.
    while (length > 0) {
        uInt n = length > 0x40000000u ? 0x40000000u : (uInt)length;
        crc = ::crc32(crc, p, n);
        p += n;
        length -= n;
    }
    return (uint32_t)crc;
}

void sha256(const void *data, size_t length, unsigned char out[32]) {
    SHA256(static_cast<const unsigned char *>(data), length, out);
}

std::string base64_encode(const unsigned char *data, size_t length) {
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&out[0]), data, (int)length);
    out.resize(n < 0 ? 0 : (size_t)n);
    return out;
}

static int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int base64_decode(const std::string &text, std::vector<unsigned char> &out) {
    out.clear();
    if (text.empty() || text.size() % 4 != 0)
        return 0;
    size_t pad = 0;
    if (text[text.size() - 1] == '=') pad++;
    if (text[text.size() - 2] == '=') pad++;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        for (int k = 0; k < 4; k++) {
            char c = text[i + k];
            bool last_group = i + 4 == text.size();
            if (c == '=' && last_group && k >= 4 - (int)pad) {
                v[k] = 0;
                continue;
            }
            v[k] = base64_value(c);
            if (v[k] < 0)
                return 0;
        }
        uint32_t bits = (uint32_t)v[0] << 18 | (uint32_t)v[1] << 12 | (uint32_t)v[2] << 6 | (uint32_t)v[3];
        out.push_back((unsigned char)(bits >> 16));
        out.push_back((unsigned char)(bits >> 8));
        out.push_back((unsigned char)bits);
    }
    out.resize(out.size() - pad);
    return 1;
}

int random_symbols(char *out, int count) {
    std::vector<unsigned char> raw((size_t)count);
    if (count <= 0 || RAND_bytes(raw.data(), count) != 1)
        return 0;
    for (int i = 0; i < count; i++) {
        int v = raw[i] >> 3; // top 5 bits
        out[i] = (char)(v < 10 ? '0' + v : 'a' + (v - 10));
    }
    return 1;
}

int random_range(int range) {
    uint32_t r = 0;
    if (range <= 1 || RAND_bytes(reinterpret_cast<unsigned char *>(&r), sizeof r) != 1)
        return 1;
    return (int)(r % (uint32_t)range) + 1;
}

void byte_queue::make_room(size_t length) {
    if (capacity - tail >= length)
        return;
    size_t used = tail - head;
    if (head > 0 && capacity - used >= length && head >= used) {
        std::memmove(data, data + head, used);
    } else {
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
    unsigned char *p = data + tail;
    tail += length;
    return p;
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
    head += length < size() ? length : size();
    if (head == tail)
        head = tail = 0;
}

void byte_queue::clear() { head = tail = 0; }

} // namespace rpc_util
