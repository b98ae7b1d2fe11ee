/*
 * Tests the dotted-quad parser and the DNS cache against a fake resolver installed with
 * dns_set_resolver. Each DnsCache test points the global fake at its own fixture's resolver in
 * SetUp. TearDown releases any held lookup, waits for background lookups to end, and only then
 * removes the resolver, so no lookup thread is left inside a destroyed fixture. The fake can be
 * held on its condition variable to keep a refresh thread parked, made to fail, or given the next
 * address. As the tests expect them, the codes of dns_cache_lookup are 0 for an address known, 1
 * for a lookup running with no address yet, 2 for failed or refused, and 3 for no entry.
 */
#include "net/dns_cache.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <string>
#include <thread>

// Leading zeros are taken in a four-digit part but not in a ten-digit one, so a part's length is
// bounded. Signs, hex, spaces, empty parts, extra parts and values over 255 are all refused.
TEST(DottedQuad, RecognisesOnlyFourDecimalNumbersUpTo255) {
    const struct {
        const char *text;
        bool quad;
    } table[] = {
        {"10.1.2.3", true},
        {"127.0.0.1", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"010.001.000.255", true},
        {"000.000.000.000", true},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"256.1.1.1", false},
        {"1.1.1.256", false},
        {"1..2.3", false},
        {"1.2.3.", false},
        {".1.2.3", false},
        {"1.2.3.4 ", false},
        {"a.b.c.d", false},
        {"0x7f.0.0.1", false},
        {"", false},
        {"example.org", false},
        {"1.2.3.4a", false},
        {"0001.1.1.1", true},
        {"0000000001.1.1.1", false},
    };
    // The streamed text names the failing row in the test output.
    for (const auto &row : table)
        EXPECT_EQ(is_dotted_quad(row.text), row.quad) << row.text;
    // A null pointer must give false rather than be read.
    EXPECT_FALSE(is_dotted_quad(nullptr));
}

// Parts are read as decimal, never octal: "010" gives 10 and "008", which is not valid octal,
// gives 8.
TEST(DottedQuad, ConvertsInDecimalEvenWithLeadingZeros) {
    const struct {
        const char *text;
        const char *address;
    } table[] = {
        {"10.1.2.3", "10.1.2.3"},
        {"010.001.008.255", "10.1.8.255"},
        {"127.0.0.1", "127.0.0.1"},
        {"0001.0.0.9", "1.0.0.9"},
    };
    for (const auto &row : table) {
        sockaddr_in a;
        // A literal resolves at once with result 1 and also sets the family and a zero port.
        ASSERT_EQ(dns_resolve_now(row.text, &a), 1) << row.text;
        char out[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &a.sin_addr, out, sizeof out);
        EXPECT_STREQ(out, row.address);
        EXPECT_EQ(a.sin_family, AF_INET);
        EXPECT_EQ(a.sin_port, 0);
    }
}

namespace {

// A resolver the test controls: counts calls, answers from a table, and can
// be held until released.
struct fake_resolver {
    // Guards every field below, because fake_resolve runs on lookup threads while the test thread
    // reads and sets them.
    std::mutex m;
    std::condition_variable cv;
    // While true, each call to fake_resolve is parked in cv.wait.
    bool hold = false;
    bool fail = false;
    // Counted before the wait, so a test can see a call that is still held.
    int calls = 0;
    uint32_t next_address = 0x0a000001; // 10.0.0.1
};
// Global because the resolver hook is a plain function pointer with no user argument to carry the
// fixture.
fake_resolver *fake = nullptr;

// The call is counted first, then the fake waits until hold is cleared. It returns 0 when fail is
// set; otherwise it writes only sin_addr and returns 1.
int fake_resolve(const char *, sockaddr_in *out) {
    std::unique_lock<std::mutex> lock(fake->m);
    fake->calls++;
    // wait releases the mutex while blocked, so set() and TearDown can take it and clear hold;
    // they notify afterwards so the predicate is checked again.
    fake->cv.wait(lock, [] { return !fake->hold; });
    if (fake->fail)
        return 0;
    out->sin_addr.s_addr = htonl(fake->next_address);
    return 1;
}

// Reads the first line of each /proc/self/task/<id>/comm. For the "." and ".." entries the file
// cannot be opened, so getline fails and they never match. Gives false if /proc cannot be opened.
bool thread_named(const std::string &name) {
    DIR *tasks = opendir("/proc/self/task");
    bool found = false;
    while (dirent *e = tasks ? readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            found = true;
    }
    if (tasks)
        closedir(tasks);
    return found;
}

// Host order lets the tests compare with plain hex constants such as 0x0a000001u.
uint32_t host_order(const sockaddr_in &a) { return ntohl(a.sin_addr.s_addr); }

// Polls about 2 s at most (2000 × 1 ms) and returns quietly on timeout, so a stuck lookup shows up
// as a failed expectation rather than a hang.
void wait_for_lookups() {
    for (int i = 0; i < 2000 && dns_lookups_running() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class DnsCache : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = &resolver;
        dns_set_resolver(fake_resolve);
    }
    // Hold must be cleared before waiting; otherwise a parked refresh thread would keep
    // dns_lookups_running above zero for the whole wait. The resolver and fake are removed only
    // after the threads have ended.
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(resolver.m);
            resolver.hold = false;
        }
        resolver.cv.notify_all();
        wait_for_lookups();
        dns_set_resolver(nullptr);
        fake = nullptr;
    }
    // All three fields change under one lock, then every parked call is woken to see the new hold
    // value.
    void set(bool hold, bool fail, uint32_t address) {
        {
            std::lock_guard<std::mutex> lock(resolver.m);
            resolver.hold = hold;
            resolver.fail = fail;
            resolver.next_address = address;
        }
        resolver.cv.notify_all();
    }
    int calls() {
        std::lock_guard<std::mutex> lock(resolver.m);
        return resolver.calls;
    }
    fake_resolver resolver;
};

} // namespace

// A literal is parsed in place: no resolver call, no background thread.
TEST_F(DnsCache, LiteralAddressNeedsNoCacheEntryNorResolver) {
    sockaddr_in a;
    EXPECT_EQ(socket_helper_do_dns_lookup("10.1.2.3", &a), 0);
    EXPECT_EQ(host_order(a), 0x0a010203u);
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(dns_lookups_running(), 0);
}

// An unknown name is 3 until looked up. The first socket_helper_do_dns_lookup then waits for the
// resolver, giving exactly one call.
TEST_F(DnsCache, FirstLookupBlocksLaterOnesUseTheCacheWhileRefreshing) {
    sockaddr_in a;
    EXPECT_EQ(dns_cache_lookup("game.test", &a), 3);
    set(false, false, 0x0a000001);
    ASSERT_EQ(socket_helper_do_dns_lookup("game.test", &a), 0);
    EXPECT_EQ(host_order(a), 0x0a000001u);
    EXPECT_EQ(calls(), 1);

    // Second lookup: answered from the cache while a refresh thread runs and
    // is held inside the resolver.
    set(true, false, 0x0a000002);
    // An existing entry is answered with the old address straight away while a refresh is started
    // in the background.
    ASSERT_EQ(socket_helper_do_dns_lookup("game.test", &a), 0);
    EXPECT_EQ(host_order(a), 0x0a000001u);
    // Waits until the refresh thread has reached the held resolver before the running count and
    // the thread name are checked.
    for (int i = 0; i < 2000 && calls() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(calls(), 2);
    EXPECT_EQ(dns_lookups_running(), 1);
    // The refresh runs on a thread whose comm name is "dns lookup".
    EXPECT_TRUE(thread_named("dns lookup"));

    // Third lookup during the refresh: still the cached address, and no
    // second refresh of the same entry.
    ASSERT_EQ(socket_helper_do_dns_lookup("game.test", &a), 0);
    EXPECT_EQ(host_order(a), 0x0a000001u);
    // Still one lookup running, so an entry already refreshing does not start a second refresh.
    EXPECT_EQ(dns_lookups_running(), 1);

    set(false, false, 0x0a000002);
    wait_for_lookups();
    // Still two calls after the release, confirming the third lookup never reached the resolver.
    EXPECT_EQ(calls(), 2);
    ASSERT_EQ(dns_cache_lookup("game.test", &a), 0);
    // Once the refresh ends, the cache holds the new address 10.0.0.2.
    EXPECT_EQ(host_order(a), 0x0a000002u);
}

// A failed blocking lookup returns nonzero and leaves the entry at 2. The next lookup asks the
// resolver again rather than repeating the failure, so calls ends at 2.
TEST_F(DnsCache, FailedFirstLookupIsReportedAndRetriedLater) {
    sockaddr_in a;
    set(false, true, 0);
    EXPECT_NE(socket_helper_do_dns_lookup("down.test", &a), 0);
    EXPECT_EQ(dns_cache_lookup("down.test", &a), 2);
    set(false, false, 0x0a000009);
    EXPECT_EQ(socket_helper_do_dns_lookup("down.test", &a), 0);
    EXPECT_EQ(host_order(a), 0x0a000009u);
    EXPECT_EQ(calls(), 2);
}

// With 1 as the second argument, the lookup is expected to be finished when dns_start_lookup
// returns. The failed second lookup must not drop the stored 10.0.0.5.
TEST_F(DnsCache, LaterFailureKeepsTheEarlierGoodAddress) {
    sockaddr_in a;
    set(false, false, 0x0a000005);
    dns_start_lookup("flaky.test", 1);
    set(false, true, 0);
    dns_start_lookup("flaky.test", 1);
    ASSERT_EQ(dns_cache_lookup("flaky.test", &a), 0);
    EXPECT_EQ(host_order(a), 0x0a000005u);
}

// With 0, the lookup runs in the background, and while it is held the entry reports 1.
TEST_F(DnsCache, LookupInProgressWithoutAddressGivesOne) {
    sockaddr_in a;
    set(true, false, 0x0a000003);
    dns_start_lookup("slow.test", 0);
    for (int i = 0; i < 2000 && calls() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dns_cache_lookup("slow.test", &a), 1);
    set(false, false, 0x0a000003);
    wait_for_lookups();
    EXPECT_EQ(dns_cache_lookup("slow.test", &a), 0);
}

// A name of exactly dns_host_name_max characters resolves. One character more is refused with code
// 2 and no resolver call (calls stays 1); cutting it would have matched the cached at_limit entry.
TEST_F(DnsCache, OverLongHostNameIsRefusedNotCut) {
    std::string at_limit(dns_host_name_max, 'a');
    std::string too_long(dns_host_name_max + 1, 'a');
    sockaddr_in a;
    set(false, false, 0x0a000007);
    EXPECT_EQ(socket_helper_do_dns_lookup(at_limit.c_str(), &a), 0);
    EXPECT_NE(socket_helper_do_dns_lookup(too_long.c_str(), &a), 0);
    EXPECT_EQ(dns_cache_lookup(too_long.c_str(), &a), 2);
    EXPECT_EQ(calls(), 1);
}

// Lookups are case-sensitive, so "case.test" has no entry. A null name gives 2.
TEST_F(DnsCache, NamesAreComparedExactly) {
    sockaddr_in a;
    set(false, false, 0x0a00000a);
    dns_start_lookup("Case.test", 1);
    EXPECT_EQ(dns_cache_lookup("Case.test", &a), 0);
    EXPECT_EQ(dns_cache_lookup("case.test", &a), 3);
    EXPECT_EQ(dns_cache_lookup(nullptr, &a), 2);
}

// Random texts of 1 to 16 characters from digits and dots, with a fixed seed so every run checks
// the same 200000 texts.
TEST(DottedQuad, AgreesWithInetPtonOnRandomTexts) {
    // inet_pton takes exactly four decimal parts without leading zeros;
    // every text it takes must be a dotted quad here with the same address.
    std::mt19937 random(12345);
    // sizeof alphabet counts the closing NUL, so % 11 below picks only the eleven real characters.
    const char alphabet[] = "0123456789.";
    int agreed = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        int length = 1 + random() % 16;
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % 11];
        in_addr oracle;
        bool pton = inet_pton(AF_INET, text.c_str(), &oracle) == 1;
        uint32_t mine = 0;
        bool quad = parse_dotted_quad(text.c_str(), &mine) == 1;
        // parse_dotted_quad and is_dotted_quad must agree on every text, not only on the ones
        // inet_pton takes.
        EXPECT_EQ(quad, is_dotted_quad(text.c_str())) << text;
        if (pton) {
            // ASSERT stops at the first text inet_pton takes and the parser refuses, instead of
            // reporting every later one.
            ASSERT_TRUE(quad) << text;
            EXPECT_EQ(mine, ntohl(oracle.s_addr)) << text;
            ++agreed;
        }
    }
    // Guards against a generator that almost never makes a valid address, which would make the
    // comparison say nothing.
    EXPECT_GT(agreed, 10);
}
