// Peer trust: CA verification, key pinning on first use, accepting a change.
#include "net/peer_trust.h"

#include "core/library_code_notify.h"
#include "net/dns_cache.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

const char *const peer_trust_no_certificate = "server sent no certificate";
const char *const peer_trust_ca_failed = "server certificate not trusted by the configured CA file";
const char *const peer_trust_key_changed =
    "server key changed since the first connection; refusing it until the new key is accepted";

namespace {

vesk_memory_trust_store default_store;
std::atomic<vesk_peer_trust_store *> active_store{&default_store};

// Keys refused because they differed from the pin, by host:port. Guarded:
// the bounded-wait socket checks peers on worker threads.
std::mutex offered_mutex;
std::map<std::string, std::string> offered_keys;

std::string host_port_key(const char *host, int port) {
    char text[160];
    snprintf(text, sizeof text, "%s:%d", host ? host : "", port);
    return text;
}

int verify_with_ca(SSL *ssl, X509 *leaf, const char *host, const char *ca_file) {
    X509_STORE *store = X509_STORE_new();
    X509_STORE_CTX *ctx = X509_STORE_CTX_new();
    int ok = store && ctx && X509_STORE_load_file(store, ca_file) == 1 &&
             X509_STORE_CTX_init(ctx, store, leaf, SSL_get_peer_cert_chain(ssl)) == 1;
    if (ok) {
        X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(ctx);
        if (is_dotted_quad(host))
            X509_VERIFY_PARAM_set1_ip_asc(param, host);
        else
            X509_VERIFY_PARAM_set1_host(param, host, 0);
        ok = X509_verify_cert(ctx) == 1;
    }
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    return ok;
}

} // namespace

int vesk_memory_trust_store::get_pin(const char *host_port, std::string *hex) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = pins.find(host_port);
    if (it == pins.end())
        return 0;
    *hex = it->second;
    return 1;
}

int vesk_memory_trust_store::set_pin(const char *host_port, const char *hex) {
    std::lock_guard<std::mutex> guard(lock);
    pins[host_port] = hex;
    return 1;
}

void set_peer_trust_store(vesk_peer_trust_store *store) { active_store.store(store ? store : &default_store); }

vesk_peer_trust_store *peer_trust_store() { return active_store.load(); }

int peer_key_fingerprint(X509 *cert, std::string *hex) {
    unsigned char *der = nullptr;
    int len = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
    if (len <= 0)
        return 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_len = 0;
    int ok = EVP_Digest(der, len, digest, &digest_len, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    if (!ok)
        return 0;
    static const char digits[] = "0123456789abcdef";
    hex->clear();
    for (unsigned int i = 0; i < digest_len; ++i) {
        hex->push_back(digits[digest[i] >> 4]);
        hex->push_back(digits[digest[i] & 15]);
    }
    return 1;
}

const char *peer_trust_check(SSL *ssl, const char *host, int port) {
    X509 *leaf = SSL_get1_peer_certificate(ssl);
    std::string key;
    if (!leaf || !peer_key_fingerprint(leaf, &key)) {
        X509_free(leaf);
        return peer_trust_no_certificate;
    }
    vesk_peer_trust_store *store = peer_trust_store();
    const char *ca_file = store->ca_file();
    if (ca_file && *ca_file && !verify_with_ca(ssl, leaf, host, ca_file)) {
        X509_free(leaf);
        return peer_trust_ca_failed;
    }
    X509_free(leaf);
    std::string where = host_port_key(host, port);
    std::string pinned;
    if (!store->get_pin(where.c_str(), &pinned)) {
        // With a CA file the chain is the proof; pinning on first use is only
        // the fallback when nothing else vouches for the server.
        if (!(ca_file && *ca_file))
            store->set_pin(where.c_str(), key.c_str());
        return nullptr;
    }
    if (pinned == key)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(offered_mutex);
        offered_keys[where] = key;
    }
    library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_SSL,
                         "Warning in peer_trust_check(), key of %s is %s but %s is pinned.", where.c_str(),
                         key.c_str(), pinned.c_str());
    return peer_trust_key_changed;
}

int peer_trust_accept_offered_key(const char *host, int port) {
    std::string where = host_port_key(host, port);
    std::string key;
    {
        std::lock_guard<std::mutex> lock(offered_mutex);
        auto it = offered_keys.find(where);
        if (it == offered_keys.end())
            return 0;
        key = it->second;
        offered_keys.erase(it);
    }
    return peer_trust_store()->set_pin(where.c_str(), key.c_str());
}

void peer_trust_set_server_name(SSL *ssl, const char *host) {
    if (host && *host && !is_dotted_quad(host))
        SSL_set_tlsext_host_name(ssl, host);
}
