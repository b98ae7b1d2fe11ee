// Server identity check after the TLS handshake. With a CA file the chain and
// host are verified against it; a pinned key (SHA-256 of the server's
// SubjectPublicKeyInfo, lower-case hex) must match; with neither, the key seen
// on the first successful connection to host:port is pinned.
#pragma once

#include <map>
#include <mutex>
#include <openssl/ssl.h>
#include <string>

// Where pins and the CA file live. The system configuration provides the
// real one; tests use vesk_memory_trust_store. Calls may come from worker
// threads too (the bounded-wait socket), so implementations lock.
class vesk_peer_trust_store {
  public:
    virtual ~vesk_peer_trust_store() = default;
    // 1 and the pinned hex key of "host:port" in *hex, or 0 when none.
    virtual int get_pin(const char *host_port, std::string *hex) = 0;
    // Stores (or replaces) the pin; 1 on success.
    virtual int set_pin(const char *host_port, const char *hex) = 0;
    // PEM file of trusted authorities, or null / empty when none is set.
    virtual const char *ca_file() = 0;
};

class vesk_memory_trust_store : public vesk_peer_trust_store {
  public:
    int get_pin(const char *host_port, std::string *hex) override;
    int set_pin(const char *host_port, const char *hex) override;
    // Set ca before connections start; it is read without the lock.
    const char *ca_file() override { return ca.empty() ? nullptr : ca.c_str(); }

    std::mutex lock;
    std::map<std::string, std::string> pins;
    std::string ca;
};

// The process-wide store; a memory store until one is installed. The store
// must outlive every connection.
void set_peer_trust_store(vesk_peer_trust_store *store);
vesk_peer_trust_store *peer_trust_store();

// Failure texts of the check, as connect failures show them.
extern const char *const peer_trust_no_certificate;
extern const char *const peer_trust_ca_failed;
extern const char *const peer_trust_key_changed;

// Checks the peer of a finished handshake. host is the name the player
// connected to (or the dotted quad). Returns null when trusted (pinning the
// key on first use), otherwise one of the texts above. A refused changed key
// is remembered so that peer_trust_accept_offered_key can pin it.
const char *peer_trust_check(SSL *ssl, const char *host, int port);

// The player accepts the key that was last refused for host:port: it becomes
// the pin. 1 when there was such a key.
int peer_trust_accept_offered_key(const char *host, int port);

// Hex SHA-256 of a certificate's SubjectPublicKeyInfo. 1 on success.
int peer_key_fingerprint(X509 *cert, std::string *hex);

// Sends the host name for name-based server selection unless it is a
// literal address.
void peer_trust_set_server_name(SSL *ssl, const char *host);
