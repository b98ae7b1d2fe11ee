// Where trusted server keys and the CA file setting live. The system
// configuration is the real store; tests use a memory store. Calls may come
// from worker threads too (the bounded-wait socket), so implementations lock.
#pragma once

#include <string>

class vesk_peer_trust_store {
  public:
    virtual ~vesk_peer_trust_store() = default;
    // 1 and the pinned key of host and port (64 lower-case hex digits of the
    // SHA-256 of its SubjectPublicKeyInfo) in *hex, or 0 when none.
    virtual int get_pin(const char *host, int port, std::string *hex) = 0;
    // Stores (or replaces) the pin and keeps it; 1 on success.
    virtual int set_pin(const char *host, int port, const char *hex) = 0;
    // PEM file of trusted authorities; empty means the system's CA store.
    virtual std::string ca_file() = 0;
};
