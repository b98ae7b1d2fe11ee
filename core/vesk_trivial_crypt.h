// Keyed XOR stream from SHA-256 blocks, for key material stored inside the
// program, and the opener of sealed blobs built on it.
#pragma once

// XORs length bytes of src into dest; the same call encrypts and decrypts.
// dest may be src. Returns length, or 0 on failure (reported).
int vesk_trivial_crypt_block(unsigned char *dest, int dest_size, const unsigned char *src, int length,
                             const char *key);

// A sealed blob is 16 bytes of salt, 16 bytes of check value and the payload.
static const int vesk_sealed_blob_header = 32;

// Opens a blob sealed under name. Returns the payload length written to out,
// or 0 (wrong name, damaged or short blob, out too small).
int vesk_open_sealed_blob(const unsigned char *blob, int blob_length, const char *name, unsigned char *out,
                          int out_size);

// Seals payload under name with the given 16-byte salt; out needs
// length + 32 bytes. Returns the blob length or 0. Used by the key tool.
int vesk_seal_blob(const unsigned char *payload, int length, const char *name, const unsigned char *salt,
                   unsigned char *out, int out_size);
