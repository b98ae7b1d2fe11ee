// Bulk transfer client -> server over loopback TLS through the socket world,
// ticked every 20 ms like the main loop. Prints the throughput and how many
// ticks 4 MB take to arrive.
#include "net/ssl_context.h"
#include "net/vesk_listen_socket.h"
#include "net/vesk_server_socket.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Receiving end: takes everything that has arrived each readable moment, in
// 256 KiB reads.
class sink_socket : public vesk_server_socket_writeable {
  public:
    sink_socket(int port) : vesk_server_socket_writeable(port, 0), buffer(256 * 1024) {}
    void read_connected() override {
        int n;
        while ((n = read_fd_raw(buffer.data(), (int)buffer.size())) > 0)
            received += n;
    }
    long long received = 0;
    std::vector<char> buffer;
};

// Sending end: hands out full pooled buffers until `remaining` is used up.
class source_socket : public vesk_server_socket_writeable {
  public:
    source_socket() : vesk_server_socket_writeable(0, 1) {}
    void start_connection_success() override { connected = 1; }
    void start_connection_failed(const char *reason) override {
        std::fprintf(stderr, "connect failed: %s\n", reason);
        failed = 1;
    }
    vesk_socket_buffer *next_outgoing_buffer() override {
        if (remaining <= 0)
            return nullptr;
        vesk_socket_buffer *b = socket_buffer_get();
        int n = remaining < 31996 ? (int)remaining : 31996;
        std::memset(b->data, 'x', n);
        b->length = (uint16_t)n;
        remaining -= n;
        return b;
    }
    long long remaining = 0;
    int connected = 0;
    int failed = 0;
};

sink_socket *sink = nullptr;

vesk_server_socket_writeable *make_sink(int port, void *) { return sink = new sink_socket(port); }

const auto tick_length = std::chrono::milliseconds(20);
clock_type::time_point next_tick;

void tick() {
    std::this_thread::sleep_until(next_tick);
    next_tick += tick_length;
    read_sockets();
    process_sockets();
    write_sockets();
}

// Ticks until the sink holds `target` bytes; returns the ticks used.
int run_until(long long target, int max_ticks) {
    int ticks = 0;
    while (sink->received < target && ticks < max_ticks) {
        tick();
        ++ticks;
    }
    return ticks;
}

} // namespace

int main() {
    if (!init_ssl())
        return 1;
    SSL_CTX *server_ctx = make_server_ssl_context(nullptr, nullptr);
    vesk_listen_socket *listener = new vesk_listen_socket(make_sink, nullptr, server_ctx);
    if (!server_ctx || !listener->listen_on("127.0.0.1", 0))
        return 1;
    source_socket *source = new source_socket;
    source->start_connection("127.0.0.1", listener->port());
    next_tick = clock_type::now();
    for (int i = 0; i < 500 && !(source->connected && sink && sink->state == SOCKET_STATE_CONNECTED); ++i)
        tick();
    if (!source->connected || !sink)
        return 1;

    // Warm-up transfer lets the system grow the loopback buffers first.
    const long long four_mb = 4LL << 20;
    source->remaining = four_mb;
    run_until(four_mb, 5000);

    long long base = sink->received;
    source->remaining = four_mb;
    int ticks_4mb = run_until(base + four_mb, 5000);

    const long long bulk = 256LL << 20;
    base = sink->received;
    source->remaining = bulk;
    auto start = clock_type::now();
    run_until(base + bulk, 100000);
    double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    if (sink->received < base + bulk)
        return 1;

    std::printf("mb_per_s: %.1f MB/s\n", bulk / 1e6 / seconds);
    std::printf("ticks_4mb: %d ticks\n", ticks_4mb);
    destroy_all_sockets();
    SSL_CTX_free(server_ctx);
    return 0;
}
