// Peer trust: CA verification, key pinning on first use, accepting a change.
#include "net/peer_trust.h"

#include "core/library_code_notify.h"
#include "net/dns_cache.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

// peer_trust_check returns these very pointers.
const char *const peer_trust_no_certificate = "server sent no certificate";
const char *const peer_trust_key_changed =
    "server key changed since the first connection; refusing it until the new key is accepted";

namespace {

vesk_memory_trust_store default_store;
// Atomic so a store installed on one thread is seen by worker threads checking peers. It is never
// null, because set_peer_trust_store falls back to default_store.
std::atomic<vesk_peer_trust_store *> active_store{&default_store};

struct refused_key {
    std::string pinned, offered;
};

// Keys refused because they differed from the pin, by host:port. Guarded:
// the bounded-wait socket checks peers on worker threads.
std::mutex offered_mutex;
// Holds one entry per host:port. A newer refusal replaces the older one, and accepting removes it.
std::map<std::string, refused_key> offered_keys;

// Host "h" with port 443 gives "h:443". A null host gives ":443", and snprintf cuts off text
// beyond 159 characters.
std::string host_port_key(const char *host, int port) {
    char text[160];
    snprintf(text, sizeof text, "%s:%d", host ? host : "", port);
    return text;
}

// 1 when the peer's chain verifies for host against ca_file, or against the
// system's CA store when ca_file is empty.
int verify_with_ca(SSL *ssl, X509 *leaf, const char *host, const std::string &ca_file) {
    // Builds a fresh store on each call, so a changed ca_file takes effect on the next check.
    X509_STORE *store = X509_STORE_new();
    X509_STORE_CTX *ctx = X509_STORE_CTX_new();
    int loaded = 0;
    if (store)
        loaded = ca_file.empty() ? X509_STORE_set_default_paths(store) : X509_STORE_load_file(store, ca_file.c_str());
    // Any failure to allocate, load or initialise leaves ok at 0, so the chain counts as not
    // vouched for.
    int ok = ctx && loaded == 1 && X509_STORE_CTX_init(ctx, store, leaf, SSL_get_peer_cert_chain(ssl)) == 1;
    if (ok) {
        X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(ctx);
        // Literal addresses are matched against the IP entries of the certificate, names against
        // its host names.
        if (is_literal_address(host))
            X509_VERIFY_PARAM_set1_ip_asc(param, host);
        else
            X509_VERIFY_PARAM_set1_host(param, host, 0);
        ok = X509_verify_cert(ctx) == 1;
    }
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    // A failed verification leaves its reasons queued; they belong to no
    // later TLS call.
    ERR_clear_error();
    return ok;
}

} // namespace

// hex is left untouched when there is no pin.
int vesk_memory_trust_store::get_pin(const char *host, int port, std::string *hex) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = pins.find(host_port_key(host, port));
    if (it == pins.end())
        return 0;
    *hex = it->second;
    return 1;
}

int vesk_memory_trust_store::set_pin(const char *host, int port, const char *hex) {
    std::lock_guard<std::mutex> guard(lock);
    pins[host_port_key(host, port)] = hex;
    return 1;
}

std::string vesk_memory_trust_store::ca_file() {
    std::lock_guard<std::mutex> guard(lock);
    return ca;
}

void set_peer_trust_store(vesk_peer_trust_store *store) { active_store.store(store ? store : &default_store); }

vesk_peer_trust_store *peer_trust_store() { return active_store.load(); }

// i2d allocates der, which is freed right after hashing. A SHA-256 digest is 32 bytes, so hex
// becomes 64 lower-case characters.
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
    // get1 takes a reference, which X509_free releases on both paths.
    X509 *leaf = SSL_get1_peer_certificate(ssl);
    std::string key;
    if (!leaf || !peer_key_fingerprint(leaf, &key)) {
        X509_free(leaf);
        return peer_trust_no_certificate;
    }
    vesk_peer_trust_store *store = peer_trust_store();
    std::string pinned;
    int has_pin = store->get_pin(host, port, &pinned);
    // A chain that an authority vouches for, for this very host name, is
    // proof enough; its key becomes the pin so that a later self-signed
    // impostor is still caught.
    int vouched = verify_with_ca(ssl, leaf, host, store->ca_file());
    X509_free(leaf);
    // With no pin, the key is pinned and trusted. If the chain is vouched for but the pin differs,
    // the pin is replaced. If it is not vouched for but matches the pin, it is trusted. If it is
    // not vouched for and differs, the key is remembered, a warning is given and it is refused.
    if (vouched || !has_pin) {
        if (!has_pin || pinned != key)
            store->set_pin(host, port, key.c_str());
        return nullptr;
    }
    if (pinned == key)
        return nullptr;
    std::string where = host_port_key(host, port);
    {
        std::lock_guard<std::mutex> lock(offered_mutex);
        // Both keys are kept so peer_trust_refused_key can report what changed.
        offered_keys[where] = refused_key{pinned, key};
    }
    library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_SSL,
                         "Warning in peer_trust_check(), key of %s is %s but %s is pinned.", where.c_str(),
                         key.c_str(), pinned.c_str());
    return peer_trust_key_changed;
}

// Either output may be null when the caller needs only one key.
int peer_trust_refused_key(const char *host, int port, std::string *pinned, std::string *offered) {
    std::lock_guard<std::mutex> lock(offered_mutex);
    auto it = offered_keys.find(host_port_key(host, port));
    if (it == offered_keys.end())
        return 0;
    if (pinned)
        *pinned = it->second.pinned;
    if (offered)
        *offered = it->second.offered;
    return 1;
}

// Takes the key out under offered_mutex and pins it after the lock is released, so the store's own
// lock is never taken while offered_mutex is held.
int peer_trust_accept_offered_key(const char *host, int port) {
    std::string where = host_port_key(host, port);
    std::string key;
    {
        std::lock_guard<std::mutex> lock(offered_mutex);
        auto it = offered_keys.find(where);
        if (it == offered_keys.end())
            return 0;
        key = it->second.offered;
        offered_keys.erase(it);
    }
    return peer_trust_store()->set_pin(host, port, key.c_str());
}

void peer_trust_set_server_name(SSL *ssl, const char *host) {
    if (host && *host && !is_literal_address(host))
        SSL_set_tlsext_host_name(ssl, host);
}
