// TLS contexts: the shared client context and server contexts.
#include "net/ssl_context.h"

#include "core/library_code_notify.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

const char *const vesk_ssl_cipher_list = "HIGH:@STRENGTH:!aNULL";

namespace {

std::mutex init_mutex;
SSL_CTX *client_context = nullptr;

// How much the client's TLS reads ahead at once: a few full records.
enum { tls_read_ahead_bytes = 64 * 1024 };

void report_with_library_text(const char *text) {
    char error[256];
    library_code_notifyf(NOTIFY_HARDFAIL, SOURCE_VESK_SSL, "%s %s", text, ssl_error_text(error, sizeof error));
}

struct pkey_free {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct x509_free {
    void operator()(X509 *x) const { X509_free(x); }
};

// A P-256 key and a one-year self-signed certificate for it.
int make_self_signed(std::unique_ptr<EVP_PKEY, pkey_free> &key, std::unique_ptr<X509, x509_free> &cert) {
    key.reset(EVP_EC_gen("P-256"));
    cert.reset(X509_new());
    if (!key || !cert)
        return 0;
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    FILE *r = fopen("/dev/urandom", "rb");
    size_t got = r ? fread(serial, 1, sizeof serial, r) : 0;
    if (r)
        fclose(r);
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, (int)got, nullptr);
    if (bn) {
        BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
        BN_free(bn);
    }
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char *)"palvent test server", -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    return X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
}

int load_identity(SSL_CTX *ctx, const char *cert_file, const char *key_file) {
    if (cert_file && key_file) {
        return SSL_CTX_use_certificate_chain_file(ctx, cert_file) == 1 &&
               SSL_CTX_use_PrivateKey_file(ctx, key_file, SSL_FILETYPE_PEM) == 1;
    }
    std::unique_ptr<EVP_PKEY, pkey_free> key;
    std::unique_ptr<X509, x509_free> cert;
    if (!make_self_signed(key, cert))
        return 0;
    return SSL_CTX_use_certificate(ctx, cert.get()) == 1 && SSL_CTX_use_PrivateKey(ctx, key.get()) == 1;
}

} // namespace

int init_ssl() {
    std::lock_guard<std::mutex> lock(init_mutex);
    if (client_context)
        return 1;
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    const SSL_METHOD *method = TLS_client_method();
    if (!method) {
        report_with_library_text("Error in init_ssl(), unable to allocate method?");
        return 0;
    }
    SSL_CTX *ctx = SSL_CTX_new(method);
    if (!ctx) {
        report_with_library_text("Error in init_ssl(), unable to allocate context?");
        return 0;
    }
    if (SSL_CTX_set_cipher_list(ctx, vesk_ssl_cipher_list) != 1) {
        report_with_library_text("Error in init_ssl(), unable to set cipher suite?");
        SSL_CTX_free(ctx);
        return 0;
    }
    // The server's identity is checked after the handshake against the peer
    // trust store (net/peer_trust.h), so the library's own verification is
    // left off here.
    SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A flood comes as records back to back: read ahead, several records a
    // read instead of two reads (header, body) per record. What is read
    // ahead but not yet taken counts as readable (socket_world's
    // has_tls_bytes), so nothing waits for the next packet to be seen.
    SSL_CTX_set_read_ahead(ctx, 1);
    SSL_CTX_set_default_read_buffer_len(ctx, tls_read_ahead_bytes);
    client_context = ctx;
    return 1;
}

SSL_CTX *vesk_ssl_client_context() {
    std::lock_guard<std::mutex> lock(init_mutex);
    return client_context;
}

SSL_CTX *make_server_ssl_context(const char *cert_file, const char *key_file) {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        report_with_library_text("Error in make_server_ssl_context(), unable to allocate context?");
        return nullptr;
    }
    if (SSL_CTX_set_cipher_list(ctx, vesk_ssl_cipher_list) != 1 || !load_identity(ctx, cert_file, key_file)) {
        report_with_library_text("Error in make_server_ssl_context(), unable to set up certificate?");
        SSL_CTX_free(ctx);
        return nullptr;
    }
    SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return ctx;
}

char *ssl_error_text(char *out, int size) {
    unsigned long e = ERR_get_error();
    if (e == 0)
        snprintf(out, size, "no ssl error queued");
    else
        ERR_error_string_n(e, out, size < 256 ? size : 256);
    ERR_clear_error();
    return out;
}
