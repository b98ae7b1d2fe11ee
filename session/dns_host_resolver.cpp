// Host-name lookup through the DNS cache.
#include "session/dns_host_resolver.h"

#include "net/dns_cache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

// The cached lookup reports success with 0 and fills the sockaddr. The address is converted from
// network to host byte order, so the first octet ends up in the top byte. On failure the result is
// 0 and *address is left untouched.
int dns_host_resolver::resolve(const char *host, uint32_t *address) {
    sockaddr_in found{};
    // The lookup returns 0 with the address filled.
    if (socket_helper_do_dns_lookup(host, &found) != 0)
        return 0;
    *address = ntohl(found.sin_addr.s_addr);
    return 1;
}

int dns_host_resolver::resolve_ipv6(const char *host, std::string *address) {
    if (!host || !*host)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return 0;
    char text[INET6_ADDRSTRLEN] = "";
    // Only the first result of the list is turned into text. The list is freed whether or not that
    // succeeds, and *address is written only on success.
    int ok = list->ai_family == AF_INET6 &&
             inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 *>(list->ai_addr)->sin6_addr, text, sizeof text);
    freeaddrinfo(list);
    if (ok)
        *address = text;
    return ok;
}
