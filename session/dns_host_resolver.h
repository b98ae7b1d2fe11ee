// Host-name lookup for the connection manager through the socket world's
// DNS cache.
#pragma once

#include "session/connection_manager.h"

class dns_host_resolver : public host_resolver {
  public:
    int resolve(const char *host, uint32_t *address) override;
    // Blocking, like the first IPv4 lookup of a name; only asked when that
    // lookup found nothing.
    int resolve_ipv6(const char *host, std::string *address) override;
};
