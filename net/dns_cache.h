// Host-name resolution with a process-wide cache: the first lookup of a name
// blocks, later ones answer from the cache at once while a "dns lookup"
// thread refreshes the entry for the next time.
#pragma once

#include <cstdint>
#include <netinet/in.h>

// Longest host name the cache keeps; longer names are refused, never cut.
const int dns_host_name_max = 127;

// A decimal number of at most 255, then exactly three times a dot and such a
// number; 4 to 12 digits in all.
bool is_dotted_quad(const char *text);
// A dotted quad or an IPv6 address (without brackets): a name that is an
// address already and is never sent as a TLS server name.
bool is_literal_address(const char *text);
// Converts a dotted quad in decimal (never octal or hex). 1 on success.
int parse_dotted_quad(const char *text, uint32_t *host_order_address);

// Blocking resolution of a name (or conversion of a dotted quad) to an IPv4
// address with port 0. 1 on success, 0 on failure.
int dns_resolve_now(const char *host, sockaddr_in *out);

// 0 address filled, 1 lookup in progress, 2 lookup failed (or null or
// over-long host), 3 host not in the cache.
int dns_cache_lookup(const char *host, sockaddr_in *out);

// Makes sure a lookup of host runs: inline when synchronous is non-zero,
// otherwise on a new "dns lookup" thread.
void dns_start_lookup(const char *host, int synchronous);

// 0 with the address filled, non-zero on failure.
int socket_helper_do_dns_lookup(const char *host, sockaddr_in *out);

// Seam for tests: the resolver behind dns_resolve_now for names that are not
// dotted quads (returns 1 and fills out on success). Null restores getaddrinfo.
typedef int (*dns_resolver_function)(const char *host, sockaddr_in *out);
void dns_set_resolver(dns_resolver_function resolver);

// Number of "dns lookup" threads still running.
int dns_lookups_running();
