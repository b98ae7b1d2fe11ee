// Keyed stream cipher and sealed blobs.
#include "core/vesk_trivial_crypt.h"

#include "core/library_code_notify.h"
#include "core/vesk_secure_string.h"
#include "core/vesk_sha256.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <openssl/crypto.h>

namespace {

// Joins the name and the salt in a blob's key text; blobs must be sealed
// with the same one.
const char blob_separator[] = "/#sr:";

// The key text is the name, the separator, then the 16 salt bytes as 32 lowercase hex characters.
// A name of n characters therefore needs n + 37 bytes, which the callers' n + 64 capacity covers.
void salt_key_text(vesk_secure_string &key, const char *name, const unsigned char *salt) {
    key.append(name);
    key.append(blob_separator);
    for (int i = 0; i < 16; i++)
        key.printf("%02x", salt[i]);
}

// The decrypted check value must equal the first 16 bytes of the payload's SHA-256. CRYPTO_memcmp
// compares in constant time, and the full digest is wiped afterwards.
int check_matches(const unsigned char *check, const unsigned char *payload, int length) {
    unsigned char digest[vesk_sha256::digest_size];
    if (!vesk_sha256_digest(payload, length, digest))
        return 0;
    int same = CRYPTO_memcmp(check, digest, 16) == 0;
    OPENSSL_cleanse(digest, sizeof digest);
    return same;
}

} // namespace

int vesk_trivial_crypt_block(unsigned char *dest, int dest_size, const unsigned char *src, int length,
                             const char *key) {
    if (!key) {
        library_code_notify("Error in vesk_trivial_crypt_block(), NULL key.", NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
        return 0;
    }
    if (!src) {
        library_code_notify("Error in vesk_trivial_crypt_block(), NULL src.", NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
        return 0;
    }
    // Checked before anything is written.
    if (!dest || length < 0 || dest_size < length) {
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_CORE,
                             "Error in vesk_trivial_crypt_block(), out of space in dest, dest size was only %d.",
                             dest_size);
        return 0;
    }
    // The key text is not used directly. Its SHA-256, written as 64 hex characters, is the base of
    // every block key. The raw digest and the hex copy are wiped once k holds it.
    vesk_secure_string k(80);
    vesk_sha256_text key_digest(key);
    char hex[2 * vesk_sha256::digest_size + 1];
    key_digest.to_hex(hex);
    k.append(hex);
    OPENSSL_cleanse(hex, sizeof hex);
    OPENSSL_cleanse(key_digest.digest, sizeof key_digest.digest);
    unsigned char stream[vesk_sha256::digest_size];
    for (int i = 0; i < length; i++) {
        // Each 32-byte block gets its own keystream: the SHA-256 of "hex:block:". For example,
        // byte 70 uses block 2 and stream byte 6. Each byte is read before it is written, which is
        // why dest may equal src.
        if (i % 32 == 0) {
            int block = i / 32;
            if (block == INT_MAX) {
                library_code_notify("Error in vesk_trivial_crypt_block(), frame index overflow.  Bailing.",
                                    NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
                return 0;
            }
            vesk_secure_string block_key(120);
            block_key.printf("%s:%d:", k.c_str(), block);
            vesk_sha256_digest(block_key.text, block_key.length, stream);
        }
        dest[i] = src[i] ^ stream[i % 32];
    }
    OPENSSL_cleanse(stream, sizeof stream);
    return length;
}

int vesk_open_sealed_blob(const unsigned char *blob, int blob_length, const char *name, unsigned char *out,
                          int out_size) {
    // The blob must hold at least the 32-byte header of salt and check value.
    if (!blob || !name || !out || blob_length < vesk_sealed_blob_header)
        return 0;
    int payload_length = blob_length - vesk_sealed_blob_header;
    if (out_size < payload_length)
        return 0;
    // Decryption works on a private copy, so the caller's blob is unchanged. The copy is wiped
    // before it is freed.
    unsigned char *work = static_cast<unsigned char *>(std::malloc(blob_length));
    if (!work)
        return 0;
    std::memcpy(work, blob, blob_length);
    vesk_secure_string key(std::strlen(name) + 64);
    salt_key_text(key, name, work);
    int result = 0;
    // One keystream covers both the check value and the payload: bytes 16 to 31 use keystream
    // bytes 0 to 15, and the payload continues from 16. A 40-byte blob gives n 24 and payload 8. A
    // wrong name produces a different keystream, which the check rejects.
    int n = blob_length - 16;
    if (vesk_trivial_crypt_block(work + 16, n, work + 16, n, key.c_str()) == n &&
        check_matches(work + 16, work + 32, payload_length)) {
        std::memcpy(out, work + 32, payload_length);
        // A blob of exactly 32 bytes has an empty payload, so success here also returns 0.
        result = payload_length;
    }
    OPENSSL_cleanse(work, blob_length);
    std::free(work);
    return result;
}

int vesk_seal_blob(const unsigned char *payload, int length, const char *name, const unsigned char *salt,
                   unsigned char *out, int out_size) {
    if (!payload || !name || !salt || !out || length < 0 || out_size < length + vesk_sealed_blob_header)
        return 0;
    unsigned char digest[vesk_sha256::digest_size];
    if (!vesk_sha256_digest(payload, length, digest))
        return 0;
    // The layout mirrors the opener: the salt stays plain, then the check value and payload are
    // encrypted together in place.
    std::memcpy(out, salt, 16);
    std::memcpy(out + 16, digest, 16);
    std::memcpy(out + 32, payload, length);
    vesk_secure_string key(std::strlen(name) + 64);
    salt_key_text(key, name, salt);
    int n = length + 16;
    if (vesk_trivial_crypt_block(out + 16, n, out + 16, n, key.c_str()) != n)
        return 0;
    return length + vesk_sealed_blob_header;
}
