// A client-side channel stack over a loopback TLS stream, driven by polling:
// the peer that tests and the benchmark use against the test game server
// (the game client itself goes through the socket world instead).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rpc/rpc_channel_stack.h"
#include "tls_stream.h"

class tls_rpc_client : public rpc_stack_transport {
  public:
    // Connects to 127.0.0.1:port; check failed() afterwards.
    tls_rpc_client(int port, SSL_CTX *ctx, std::unique_ptr<vesk_rpc_channel_authenticated> channel);
    ~tls_rpc_client() override;

    // One tick: poll up to wait_ms, handshake, read, pump, write.
    void tick(int wait_ms = 10);
    // Ticks until done() is true or time runs out; returns done().
    template <class F> bool run_until(F done, int timeout_ms);

    void transport_failed(const char *reason) override;
    void close_delayed(const char *reason) override { transport_failed(reason); }
    void keepalive_report(int failed, int my, int my_avg, int peer, int peer_avg) override;

    rpc_channel_stack &stack() { return *stack_; }
    bool failed() const { return closed; }

    std::string close_reason;
    bool closed = false;
    int connect_calls = 0;
    std::string connect_failure;
    int keepalive_failures = 0;
    int keepalive_successes = 0;

  private:
    static void connected(void *user, rpc_channel_stack *, const char *peer, const char *failure);
    std::unique_ptr<tls_stream> stream;
    std::unique_ptr<rpc_channel_stack> stack_;
    std::vector<char> buffer;
};

#include "core/vesk_time.h"

template <class F> bool tls_rpc_client::run_until(F done, int timeout_ms) {
    int64_t end = vesk_time_ms() + timeout_ms;
    while (!done() && vesk_time_ms() < end)
        tick(5);
    return done();
}
