// DNS cache, its refresh thread and dotted-quad handling.
#include "net/dns_cache.h"

#include "core/library_code_notify.h"
#include "net/vesk_network_socket.h"
#include "platform/thread.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <netdb.h>

namespace {

// One cached name, guarded by cache_mutex. resolved stays 1 after any success, so address keeps
// the last good result when a later refresh fails; failed and in_progress describe only the latest
// lookup.
struct dns_cache_entry {
    // host_too_long runs before the only strcpy into this field, so the name and its terminator
    // always fit.
    char host[dns_host_name_max + 1];
    int resolved = 0;
    int failed = 0;
    int in_progress = 0;
    sockaddr_in address{};
    dns_cache_entry *next = nullptr;
};

// Entries are never freed, so a lookup thread's entry stays valid for good.
std::mutex cache_mutex;
dns_cache_entry *cache_head = nullptr;
std::atomic<dns_resolver_function> resolver{nullptr};
std::atomic<int> running_lookups{0};

// Advances p past the digits and adds their count to *digits. Returns -1 as soon as the value
// passes 255 and leaves p on that digit. Leading zeros count, so "007" gives 7 with three digits.
int read_decimal(const char *&p, int *digits) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > 255)
            return -1;
        ++p;
        ++*digits;
    }
    return value;
}

// Only the first IPv4 result is used, and its port is cleared because the cache stores addresses
// alone.
int resolve_with_getaddrinfo(const char *host, sockaddr_in *out) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    addrinfo *list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return 0;
    int ok = 0;
    if (list->ai_family == AF_INET && list->ai_addrlen >= sizeof(sockaddr_in)) {
        std::memcpy(out, list->ai_addr, sizeof *out);
        out->sin_port = 0;
        ok = 1;
    }
    freeaddrinfo(list);
    return ok;
}

bool host_too_long(const char *host) {
    if (std::strlen(host) <= (size_t)dns_host_name_max)
        return false;
    library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_SOCKET,
                         "Warning in dns_cache_lookup(), host name longer than %d characters refused.",
                         dns_host_name_max);
    return true;
}

dns_cache_entry *find_entry(const char *host) {
    for (dns_cache_entry *e = cache_head; e; e = e->next)
        if (std::strcmp(e->host, host) == 0)
            return e;
    return nullptr;
}

// Resolves without the lock so a slow name server never blocks cache readers. A failure leaves
// resolved and address untouched.
void lookup_worker(dns_cache_entry *entry) {
    sockaddr_in address;
    int ok = dns_resolve_now(entry->host, &address);
    std::lock_guard<std::mutex> lock(cache_mutex);
    entry->in_progress = 0;
    if (ok) {
        entry->resolved = 1;
        entry->address = address;
    }
    entry->failed = !ok;
}

void lookup_thread(void *entry) {
    lookup_worker(static_cast<dns_cache_entry *>(entry));
    running_lookups--;
}

// Counts up before starting so dns_lookups_running never misses the thread. The inline fallback
// also counts down through lookup_thread.
void start_lookup_thread(dns_cache_entry *entry) {
    running_lookups++;
    if (vesk_start_thread("dns lookup", lookup_thread, entry))
        return;
    // No thread: the entry must not stay "in progress" for good.
    library_code_notify("Error in dns_start_lookup(), unable to start the dns lookup thread.", NOTIFY_SOFTFAIL,
                        SOURCE_VESK_THREADS);
    lookup_thread(entry);
}

} // namespace

int parse_dotted_quad(const char *text, uint32_t *host_order_address) {
    if (!is_dotted_quad(text))
        return 0;
    const char *p = text;
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        int digits = 0;
        int value = read_decimal(p, &digits);
        address = (address << 8) | (uint32_t)value;
        if (*p == '.')
            ++p;
    }
    *host_order_address = address;
    return 1;
}

bool is_dotted_quad(const char *text) {
    if (!text)
        return false;
    const char *p = text;
    int digits = 0;
    for (int part = 0; part < 4; ++part) {
        int before = digits;
        if (read_decimal(p, &digits) < 0 || digits == before)
            return false;
        if (part < 3) {
            if (*p != '.')
                return false;
            ++p;
        }
    }
    // Trailing text after the fourth part fails. The 12-digit limit also bounds parts padded with
    // leading zeros.
    return *p == 0 && digits >= 4 && digits <= 12;
}

bool is_literal_address(const char *text) {
    if (!text)
        return false;
    in6_addr v6;
    return is_dotted_quad(text) || inet_pton(AF_INET6, text, &v6) == 1;
}

// Dotted quads never reach the resolver. out is zeroed before the resolver runs, and family and
// port are then forced.
int dns_resolve_now(const char *host, sockaddr_in *out) {
    if (!host)
        return 0;
    if (is_dotted_quad(host))
        return make_ipv4_address(host, 0, out);
    check_socket_stack_startup();
    dns_resolver_function r = resolver.load();
    std::memset(out, 0, sizeof *out);
    int ok = r ? r(host, out) : resolve_with_getaddrinfo(host, out);
    if (ok) {
        out->sin_family = AF_INET;
        out->sin_port = 0;
    }
    return ok ? 1 : 0;
}

// An unknown name gives 3, a first lookup still running gives 1, and only failures so far give 2.
// A name with an address gives 0 even during a refresh or after a failed one, with a warning in
// that case.
int dns_cache_lookup(const char *host, sockaddr_in *out) {
    if (!host)
        return 2;
    if (is_dotted_quad(host))
        return make_ipv4_address(host, 0, out) ? 0 : 2;
    if (host_too_long(host))
        return 2;
    std::lock_guard<std::mutex> lock(cache_mutex);
    dns_cache_entry *e = find_entry(host);
    if (!e)
        return 3;
    if (e->in_progress || e->failed) {
        if (!e->resolved)
            return e->failed ? 2 : 1;
        library_code_notify("Warning in vesk_thread_create(), using cached DNS entry.", NOTIFY_PWARN,
                            SOURCE_VESK_THREADS);
    }
    *out = e->address;
    return 0;
}

// Allocates before locking and deletes the spare afterwards, so nothing is allocated under
// cache_mutex. An idle entry is reused for a refresh; an entry already in progress makes the call
// return.
void dns_start_lookup(const char *host, int synchronous) {
    if (!host || !*host || is_dotted_quad(host) || host_too_long(host))
        return;
    dns_cache_entry *fresh = new dns_cache_entry;
    std::strcpy(fresh->host, host);
    dns_cache_entry *chosen = nullptr;
    {
        std::lock_guard<std::mutex> lock(cache_mutex);
        dns_cache_entry *e = find_entry(host);
        if (e && !e->in_progress) {
            e->in_progress = 1;
            chosen = e;
        } else if (!e) {
            fresh->in_progress = 1;
            fresh->next = cache_head;
            cache_head = fresh;
            chosen = fresh;
            fresh = nullptr;
        }
    }
    delete fresh;
    if (!chosen)
        return; // a lookup of this name is already running
    if (synchronous)
        lookup_worker(chosen);
    else
        start_lookup_thread(chosen);
}

// Uncached: resolves inline and reads the cache again, which still gives 1 when another lookup is
// already running. Cached: answers at once and refreshes in the background.
int socket_helper_do_dns_lookup(const char *host, sockaddr_in *out) {
    if (dns_cache_lookup(host, out) != 0) {
        dns_start_lookup(host, 1);
        return dns_cache_lookup(host, out);
    }
    dns_start_lookup(host, 0);
    return 0;
}

void dns_set_resolver(dns_resolver_function r) { resolver.store(r); }

int dns_lookups_running() { return running_lookups.load(); }
