// Throughput of a client and a server channel stack joined in memory (no
// sockets): small text_block packets per second and MB/s of 64 KiB
// payloads; and the time of a whole connect (TCP, TLS, negotiation and the
// authenticated handshake) to a server stack over loopback TLS.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <openssl/ssl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/rpc_memory_link.h"
#include "rpc/vrk_key.h"
#include "tls_rpc_client.h"
#include "tls_stream.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Processor time of this process: the in-memory figures are pure work on
// one thread, so other programs on a shared machine do not skew them.
double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

vrk::key root, client_key, server_key;

bool load_keys() {
    std::string dir = std::string(PALVENT_SOURCE_DIR) + "/tools/keys/";
    return vrk::load_public_key(root, (dir + "test_root.pub").c_str()) &&
           vrk::load_private_key(client_key, (dir + "test_client.key").c_str()) &&
           vrk::load_private_key(server_key, (dir + "test_server.key").c_str());
}

std::unique_ptr<vesk_rpc_channel_authenticated> channel(const vrk::key &own, int mode) {
    return std::unique_ptr<vesk_rpc_channel_authenticated>(new vesk_rpc_channel_authenticated(&own, &root, mode));
}

class counter : public vesk_rpc_channel_packet_handler<vesk_client_rpc::text_block> {
  public:
    counter() : vesk_rpc_channel_packet_handler("text_block") {}
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::text_block &m) override {
        count++;
        bytes += m.text().size();
    }
    long count = 0;
    long long bytes = 0;
};

void ignore_outcome(void *, rpc_channel_stack *, const char *, const char *) {}

// Sends total packets of payload_size bytes from client to server in
// batches; returns seconds taken, or -1 when not all arrived.
double run_packets(long total, size_t payload_size, long batch) {
    rpc_memory_link link(channel(client_key, 1), channel(server_key, 2));
    link.client.set_connect_callback(ignore_outcome, nullptr);
    link.server.set_connect_callback(ignore_outcome, nullptr);
    counter *c = new counter;
    link.server.iface().register_packet_handler(c);
    link.pump();
    if (!link.client.is_authenticated())
        return -1;
    vesk_client_rpc::text_block msg;
    msg.set_text(std::string(payload_size, 'x'));
    double start = cpu_seconds();
    for (long sent = 0; sent < total; sent += batch) {
        for (long i = 0; i < batch; i++)
            link.client.iface().tx_send_packet("text_block", msg);
        link.pump();
    }
    double t = cpu_seconds() - start;
    return c->count == total ? t : -1;
}

// One connect over loopback TLS to a server stack in this process.
double one_handshake(SSL_CTX *server_ctx, SSL_CTX *client_ctx) {
    int port = 0;
    int listener = tcp_listen_loopback(0, port);
    if (listener < 0)
        return -1;
    auto start = clock_type::now();
    tls_rpc_client client(port, client_ctx, channel(client_key, 1));
    int fd = -1;
    for (int i = 0; i < 1000 && fd < 0; i++) {
        pollfd p{listener, POLLIN, 0};
        poll(&p, 1, 5);
        fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    close(listener);
    if (fd < 0)
        return -1;
    tls_stream server_stream(fd, server_ctx, true);
    rpc_memory_end server_end;
    rpc_channel_stack server(channel(server_key, 2), &server_end);
    server.set_connect_callback(ignore_outcome, nullptr);
    client.stack().set_connect_callback(ignore_outcome, nullptr);
    std::vector<char> buf(262144);
    auto deadline = clock_type::now() + std::chrono::seconds(10);
    while (!client.stack().is_authenticated() && !client.failed() && clock_type::now() < deadline) {
        client.tick(0);
        pollfd p{fd, server_stream.wanted_events(), 0};
        poll(&p, 1, 1);
        if (server_stream.handshake() <= 0)
            continue;
        long n;
        while ((n = server_stream.read(buf.data(), buf.size())) > 0)
            server.store_received(buf.data(), (size_t)n);
        size_t m;
        while ((m = server.fill_outgoing(buf.data(), 31996)) > 0)
            server_stream.queue(buf.data(), m);
        server_stream.flush();
    }
    double t = seconds_since(start);
    return client.stack().is_authenticated() ? t : -1;
}

} // namespace

int main(int argc, char **argv) {
    // "quick": a tenth of the work, for profiling runs.
    const std::string mode = argc > 1 ? argv[1] : "";
    const long scale = mode == "quick" || mode == "small" ? 10 : 1;
    log_level = 0; // reports would only measure the log
    if (!load_keys()) {
        std::fprintf(stderr, "rpc_stack: cannot load the test keys\n");
        return 1;
    }
    run_packets(20000, 100, 1000); // warm up
    const long small = 2000000 / scale;
    double t = run_packets(small, 100, 1000);
    std::printf("msgs_per_s: %.0f msgs/s\n", t > 0 ? small / t : 0.0);

    if (mode == "small")
        return 0;
    const long large = 16000 / scale;
    const size_t size = 65536;
    t = run_packets(large, size, 16);
    std::printf("mb_per_s: %.0f MB/s\n", t > 0 ? large * (double)size / 1e6 / t : 0.0);

    std::string error;
    SSL_CTX *server_ctx = tls_server_context(nullptr, nullptr, error);
    SSL_CTX *client_ctx = tls_client_context();
    const int rounds = scale > 1 ? 2 : 20;
    double total = 0;
    int ok = 0;
    for (int i = 0; i < rounds; i++) {
        double h = one_handshake(server_ctx, client_ctx);
        if (h > 0) {
            total += h;
            ok++;
        }
    }
    std::printf("handshake_ms: %.2f ms\n", ok ? total / ok * 1000 : 0.0);
    SSL_CTX_free(server_ctx);
    SSL_CTX_free(client_ctx);
    return ok == rounds ? 0 : 1;
}
