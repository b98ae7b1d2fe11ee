// Host-name lookup through the DNS cache.
#include "session/dns_host_resolver.h"

#include "net/dns_cache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

int dns_host_resolver::resolve(const char *host, uint32_t *address) {
    sockaddr_in found{};
    // The lookup returns 0 with the address filled.
    if (socket_helper_do_dns_lookup(host, &found) != 0)
        return 0;
    *address = ntohl(found.sin_addr.s_addr);
    return 1;
}

std::string dns_host_resolver::lookup_failure(const char *host) {
    if (!host || !*host)
        return "";
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return "";
    freeaddrinfo(list);
    return std::string("The game server '") + host +
           "' has only IPv6 addresses, which this client cannot connect to yet.";
}
