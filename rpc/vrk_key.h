// The key module: RSA keys in the system's own text forms, signing and
// verifying texts (PKCS#1 v1.5 with SHA-256, Base64), and the check that a
// key carries a valid signature by the root key.
//
// Public key text:  "0:" name ":" key_id ":" Base64(PKCS#1 DER public) (":" entry)* ":"
// Private key text: the same with the PKCS#1 DER private key, then the
//                   signature entries of its public key, an empty field, and
//                   a second list of entries.
// Signature entry:  signer key_id, blank, "0", blank, Base64 signature of the
//                   canonical text name "\n" key_id "\n" Base64(public DER) "\n".
#pragma once

#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace vrk {

struct key {
    std::string name;
    std::string key_id;
    EVP_PKEY *pkey = nullptr;
    int has_private = 0;
    int loaded = 0;
    std::vector<std::string> signatures;
    std::vector<std::string> second_list;

    key() = default;
    key(const key &) = delete;
    key &operator=(const key &) = delete;
    ~key();
    void clear();
};

// PKCS#1 DER; each runs the TLS library's key check. A key already loaded
// refuses another.
int import_public_der(key &k, const unsigned char *der, size_t length);
int import_private_der(key &k, const unsigned char *der, size_t length);

int import_public_key_text(key &k, const char *text);
int import_private_key_text(key &k, const char *text);
int export_public_key_text(const key &k, std::string &out);
// Private key text (the key tool writes these).
int export_private_key_text(const key &k, std::string &out);

std::string canonical_text(const key &k);
// Appends the Base64 signature of text to out; needs the private key.
int sign_text(const key &k, const char *text, std::string &out);
// 1 when signature (Base64) is a valid signature of text by k.
int verify_text_signature(const key &k, const char *text, const char *signature);
// 1 when peer carries a valid signature entry by root.
int verify_signed_by(const key &peer, const key &root);
// 1 when both hold the same public key.
int same_public_key(const key &a, const key &b);

// Key generation and signing for the key tool and the test server.
int generate(key &k, int bits, const char *name, const char *key_id);
int add_signature(key &subject, const key &signer);

// Reads a key text file (first line, trailing blanks dropped). Files that
// hold private keys must not be readable by others; that is only warned.
int read_key_file(const char *path, std::string &out);
// Key sources of a client: a file named by the configuration, or when the
// path is null or empty the built-in material.
int load_public_key(key &k, const char *path);
int load_private_key(key &k, const char *path);

} // namespace vrk
