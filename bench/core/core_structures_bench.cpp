// Costs of the structures on the hot paths: pool take/give, pointer set
// add/remove, data queue throughput, SHA-256 and CRC-32 throughput, one
// empty main loop tick. Prints "name: value unit" lines.
#include "core/main_loop.h"
#include "core/vesk_bulk_pool.h"
#include "core/vesk_crc32.h"
#include "core/vesk_data_queue.h"
#include "core/vesk_sha256.h"
#include "core/vesk_void_pointer_container.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Wall seconds since start, on the monotonic steady clock.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct node {
    void *a, *b;
};

// Keeps 64 live nodes in a ring of slots. Each step gives back the node a slot got 64 steps
// earlier and takes a new one, so the first 64 steps only take.
void bench_pool() {
    vesk_typed_pool<node> pool("bench node", 4096);
    const int n = 2000000;
    std::vector<node *> held(64);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) {
        node *&slot = held[i & 63];
        if (slot)
            pool.destroy(slot);
        slot = pool.create();
    }
    // Time per step, which is one give plus one take once the ring is full.
    std::printf("pool_take_give: %.1f ns\n", seconds_since(start) * 1e9 / n);
}

// Sets in the program hold tens to thousands of members (idle timers, sockets).
void bench_container(int members, const char *name) {
    std::vector<long> things(members);
    vesk_void_pointer_container set;
    // The number of rounds shrinks as members grow, so both sizes do 2 000 000 adds: 1000 members
    // give 2000 rounds, and 100 000 give 20.
    const int rounds = 2000000 / members;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; r++) {
        for (long &t : things)
            set.add(&t);
        for (long &t : things)
            set.remove(&t);
    }
    // Divides by adds plus removes, so the figure is for a single operation.
    std::printf("%s: %.1f ns\n", name, seconds_since(start) * 1e9 / (2.0 * rounds * members));
}

void bench_data_queue() {
    vesk_data_queue q;
    std::vector<char> chunk(1500, 'x'), out(1500);
    const int rounds = 200000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) {
        // Each round appends 1500 bytes and asks for 1500 back, so the figure covers an append
        // plus a read.
        q.append_bytes(chunk.data(), static_cast<int>(chunk.size()));
        q.read_block(out.data(), static_cast<int>(out.size()));
    }
    double mb = rounds * 1500.0 / 1e6;
    std::printf("data_queue_throughput: %.0f MB/s\n", mb / seconds_since(start));
}

void bench_digests() {
    std::vector<unsigned char> data(1 << 20, 7);
    unsigned char digest[32];
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; i++)
        vesk_sha256_digest(data.data(), data.size(), digest);
    // The buffer is 1 << 20 bytes, or 1.048576 MB of 10^6, so the 50 digests cover about 52.4 MB.
    std::printf("sha256_throughput: %.0f MB/s\n", 50 * 1.048576 / seconds_since(start));
    start = std::chrono::steady_clock::now();
    unsigned sum = 0;
    for (int i = 0; i < 200; i++)
        sum += vesk_crc32(data.data(), data.size());
    // Adding 0 * sum uses the CRC results in the output without changing the figure.
    std::printf("crc32_throughput: %.0f MB/s\n", 200 * 1.048576 / seconds_since(start) + 0 * sum);
}

void bench_tick() {
    // Startup runs once, outside the timing, so only the ticks themselves are measured.
    server_main_startup();
    const int n = 200000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++)
        server_main_loop_tick();
    std::printf("empty_main_loop_tick: %.1f ns\n", seconds_since(start) * 1e9 / n);
}

} // namespace

int main() {
    bench_pool();
    bench_container(1000, "pointer_set_add_remove_1000");
    bench_container(100000, "pointer_set_add_remove_100000");
    bench_data_queue();
    bench_digests();
    bench_tick();
    return 0;
}
