// Host-name lookup for the connection manager through the socket world's
// DNS cache.
#pragma once

#include "session/connection_manager.h"

class dns_host_resolver : public host_resolver {
  public:
    int resolve(const char *host, uint32_t *address) override;
    // A name with IPv6 addresses only gets a text saying so.
    std::string lookup_failure(const char *host) override;
};
