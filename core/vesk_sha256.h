// SHA-256 through the TLS library's digest interface.
#pragma once

#include <cstddef>

struct evp_md_ctx_st;

class vesk_sha256 {
  public:
    static const int digest_size = 32;

    vesk_sha256();
    ~vesk_sha256();
    vesk_sha256(const vesk_sha256 &) = delete;
    vesk_sha256 &operator=(const vesk_sha256 &) = delete;

    int init();
    int update(const void *data, size_t length);
    // Writes 32 bytes; 1 on success.
    int final(unsigned char *digest);

  private:
    evp_md_ctx_st *ctx;
};

// One-shot digest of a buffer; 1 on success.
int vesk_sha256_digest(const void *data, size_t length, unsigned char *digest);

// Digest of a zero-terminated text, kept with its length.
struct vesk_sha256_text {
    unsigned char digest[vesk_sha256::digest_size];
    int length; // 32, or 0 when hashing failed
    explicit vesk_sha256_text(const char *text);
    // 64 lowercase hexadecimal characters and a terminator.
    void to_hex(char *out) const;
};
