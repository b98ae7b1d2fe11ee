// Server identity check after the TLS handshake. A certificate chain that
// verifies for the host name against the CA file of the store (or the
// system's CA store when none is set) is trusted and its key becomes the pin,
// so a renewed certificate keeps working. Otherwise the key (SHA-256 of the
// server's SubjectPublicKeyInfo, lower-case hex) must match the pin of
// host:port; with no pin yet, the key seen on the first connection is pinned.
#pragma once

#include "core/peer_trust_store.h"

#include <map>
#include <mutex>
#include <openssl/ssl.h>
#include <string>

// A store kept in memory only, keyed by "host:port".
class vesk_memory_trust_store : public vesk_peer_trust_store {
  public:
    int get_pin(const char *host, int port, std::string *hex) override;
    int set_pin(const char *host, int port, const char *hex) override;
    std::string ca_file() override;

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
extern const char *const peer_trust_key_changed;

// Checks the peer of a finished handshake. host is the name the player
// connected to (or the dotted quad). Returns null when trusted (pinning the
// key on first use), otherwise one of the texts above. A refused changed key
// is remembered so that peer_trust_accept_offered_key can pin it.
const char *peer_trust_check(SSL *ssl, const char *host, int port);

// The key last refused for host:port and the pin it was refused against.
// 1 when there is such a key.
int peer_trust_refused_key(const char *host, int port, std::string *pinned, std::string *offered);

// The player accepts the key that was last refused for host:port: it becomes
// the pin. 1 when there was such a key.
int peer_trust_accept_offered_key(const char *host, int port);

// Hex SHA-256 of a certificate's SubjectPublicKeyInfo. 1 on success.
int peer_key_fingerprint(X509 *cert, std::string *hex);

// Sends the host name for name-based server selection unless it is a
// literal address.
void peer_trust_set_server_name(SSL *ssl, const char *host);
