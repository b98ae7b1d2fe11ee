// Small helpers the RPC layers share: word comparison as the protocol uses
// it, CRC-32, SHA-256, random symbols, and a byte queue. Base64 is
// core/vesk_base64.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rpc_util {

// First words equal, ignoring ASCII case; a word ends at blank, tab, line
// feed or end of text; at most 400 characters compared. Nulls never match.
int word_equal(const char *a, const char *b);
// The word after the first one (blanks, tabs, line feeds skipped), or null.
const char *next_arg(const char *text);

uint32_t crc32(const void *data, size_t length);
// 32-byte digest.
void sha256(const void *data, size_t length, unsigned char out[32]);
// count characters of "0123456789abcdefghijklmnopqrstuv" from the TLS
// library's generator; 0 when it fails.
int random_symbols(char *out, int count);
// 1 to range, from the process generator (keepalive spacing).
int random_range(int range);

// Byte queue: append at the back, take from the front. Keeps one buffer and
// slides the unread part down when the front room is worth reclaiming.
class byte_queue {
  public:
    size_t size() const { return tail - head; }
    bool empty() const { return size() == 0; }
    void append(const void *bytes, size_t length);
    // Room for length bytes at the back; the caller fills it.
    unsigned char *append_space(size_t length);
    // Gives back the last length bytes of the back (room not filled after all).
    void unappend(size_t length);
    const unsigned char *front() const { return data + head; }
    size_t take(void *out, size_t length);
    void drop(size_t length);
    void clear();

    byte_queue() = default;
    byte_queue(const byte_queue &) = delete;
    byte_queue &operator=(const byte_queue &) = delete;
    ~byte_queue() { delete[] data; }

  private:
    void make_room(size_t length);
    unsigned char *data = nullptr;
    size_t capacity = 0;
    size_t head = 0;
    size_t tail = 0;
};

} // namespace rpc_util
