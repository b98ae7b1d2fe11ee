// Base64 codec.
#include "core/vesk_base64.h"

#include "core/string_buffer.h"

#include <cstdint>

namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of an alphabet character, or -1.
int alphabet_value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// This is the lenient lookup for vesk_base64_decode: a character outside the alphabet adds six
// zero bits instead of failing.
int sextet(char c) {
    int v = alphabet_value(c);
    return v < 0 ? 0 : v;
}

// Calls put(char) for each output character; returns the count.
template <typename Put> long encode(const unsigned char *in, size_t length, Put put) {
    long n = 0;
    for (size_t i = 0; i < length; i += 3) {
        // Up to three bytes are packed big-endian into 24 bits and missing bytes stay zero, so a
        // length of 1 yields two characters and then '=='.
        unsigned v = in[i] << 16;
        size_t have = length - i;
        if (have > 1)
            v |= in[i + 1] << 8;
        if (have > 2)
            v |= in[i + 2];
        put(alphabet[(v >> 18) & 63]);
        put(alphabet[(v >> 12) & 63]);
        put(have > 1 ? alphabet[(v >> 6) & 63] : '=');
        put(have > 2 ? alphabet[v & 63] : '=');
        n += 4;
    }
    return n;
}
} // namespace

int vesk_base64_encode(const void *data, int length, char *dest, int dest_size) {
    if (!dest || dest_size <= 0 || length < 0)
        return 0;
    // Four characters are needed per started group of three bytes (length 4 needs 8), plus one
    // byte for the terminator.
    long needed = (static_cast<long>(length) + 2) / 3 * 4;
    if (needed + 1 > dest_size) {
        // Leaves dest as an empty string after a refusal.
        dest[0] = 0;
        return 0;
    }
    long pos = 0;
    encode(static_cast<const unsigned char *>(data), length, [&](char c) { dest[pos++] = c; });
    dest[pos] = 0;
    return 1;
}

int vesk_base64_encode(const void *data, int length, string_buffer &out) {
    if (length < 0)
        return 0;
    long needed = (static_cast<long>(length) + 2) / 3 * 4;
    int start = out.length;
    encode(static_cast<const unsigned char *>(data), length, [&](char c) { out.append_char(c); });
    // Returns 1 only when out grew by exactly the encoded length.
    return out.length - start == needed ? 1 : 0;
}

int vesk_base64_decode(const char *text, void *dest, int dest_size) {
    if (!text || !dest)
        return 0;
    unsigned char *out = static_cast<unsigned char *>(dest);
    int written = 0;
    unsigned bits = 0;
    int nbits = 0;
    for (const char *p = text; *p && *p != '='; p++) {
        bits = (bits << 6) | sextet(*p);
        nbits += 6;
        // Each time eight bits have gathered, the top eight become one byte and are masked off;
        // the two or four bits left at the end are dropped.
        if (nbits >= 8) {
            nbits -= 8;
            // The room check comes before each write, so a full dest returns 0 rather than the
            // count.
            if (written >= dest_size)
                return 0;
            out[written++] = static_cast<unsigned char>(bits >> nbits);
            bits &= (1u << nbits) - 1;
        }
    }
    return written;
}

std::string vesk_base64_encode(const void *data, size_t length) {
    std::string out;
    // Reserves the exact encoded length.
    out.reserve((length + 2) / 3 * 4);
    encode(static_cast<const unsigned char *>(data), length, [&](char c) { out += c; });
    return out;
}

int vesk_base64_decode_strict(const std::string &text, std::vector<unsigned char> &out) {
    // out is cleared first so that a rejected text leaves it empty.
    out.clear();
    if (text.empty() || text.size() % 4 != 0)
        return 0;
    size_t pad = 0;
    // Only the last two characters can count as padding; an '=' anywhere else fails the alphabet
    // check below.
    if (text[text.size() - 1] == '=')
        pad++;
    if (text[text.size() - 2] == '=')
        pad++;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last_group = i + 4 == text.size();
        uint32_t bits = 0;
        for (size_t k = 0; k < 4; k++) {
            int v = 0;
            // Padding positions of the final group count as zero bits.
            if (!(last_group && k >= 4 - pad)) {
                v = alphabet_value(text[i + k]);
                if (v < 0) {
                    out.clear();
                    return 0;
                }
            }
            bits = bits << 6 | static_cast<uint32_t>(v);
        }
        out.push_back(static_cast<unsigned char>(bits >> 16));
        out.push_back(static_cast<unsigned char>(bits >> 8));
        out.push_back(static_cast<unsigned char>(bits));
    }
    // Drops the bytes made only from padding; for example, eight characters with one '=' give six
    // bytes, cut to five.
    out.resize(out.size() - pad);
    return 1;
}
