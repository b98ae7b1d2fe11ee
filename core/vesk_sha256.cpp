// SHA-256 digests.
#include "core/vesk_sha256.h"

#include <cstdio>
#include <cstring>
#include <openssl/evp.h>

// If the context cannot be allocated, ctx stays null and init, update and final all return 0.
vesk_sha256::vesk_sha256() : ctx(EVP_MD_CTX_new()) { init(); }

vesk_sha256::~vesk_sha256() { EVP_MD_CTX_free(ctx); }

int vesk_sha256::init() { return ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1; }

int vesk_sha256::update(const void *data, size_t length) { return ctx && EVP_DigestUpdate(ctx, data, length) == 1; }

// After final, the context needs init again before it can hash new data. A result length other
// than 32 bytes counts as failure.
int vesk_sha256::final(unsigned char *digest) {
    unsigned int n = 0;
    return ctx && EVP_DigestFinal_ex(ctx, digest, &n) == 1 && n == digest_size;
}

// A fresh object is already initialised by its constructor, so update can follow directly.
int vesk_sha256_digest(const void *data, size_t length, unsigned char *digest) {
    vesk_sha256 h;
    return h.update(data, length) && h.final(digest);
}

vesk_sha256_text::vesk_sha256_text(const char *text) {
    // The digest is zeroed first, so a failed hash leaves a zero digest alongside length 0. A null
    // text is hashed as the empty text.
    std::memset(digest, 0, sizeof digest);
    if (!text)
        text = "";
    length = vesk_sha256_digest(text, std::strlen(text), digest) ? vesk_sha256::digest_size : 0;
}

void vesk_sha256_text::to_hex(char *out) const {
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < vesk_sha256::digest_size; i++) {
        // The high nibble comes first, so the byte 0xa7 becomes "a7". out needs 65 bytes.
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    out[2 * vesk_sha256::digest_size] = 0;
}
