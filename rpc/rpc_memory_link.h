// Two channel stacks joined in memory, without sockets: for tests, the
// benchmark and the test server's scenario checks. Each pump moves every
// byte one side has to send into the other side, in chunks of at most the
// RPC socket's outgoing buffer size, and runs both sides' per-tick work.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rpc/rpc_channel_stack.h"

class rpc_memory_end : public rpc_stack_transport {
  public:
    void transport_failed(const char *reason) override;
    void close_delayed(const char *reason) override;
    void keepalive_report(int failed, int my, int my_avg, int peer, int peer_avg) override;

    std::string close_reason; // first close request, empty while open
    bool closed = false;
    int keepalive_failures = 0;
    int keepalive_successes = 0;
};

class rpc_memory_link {
  public:
    // Client and server stacks; either channel may be a test subclass.
    rpc_memory_link(std::unique_ptr<vesk_rpc_channel_authenticated> client,
                    std::unique_ptr<vesk_rpc_channel_authenticated> server);

    // Runs ticks until nothing moves (or max_rounds). Returns bytes moved.
    size_t pump(int max_rounds = 1000);
    // One direction, one chunk; returns bytes moved.
    size_t move(rpc_channel_stack &from, rpc_channel_stack &to, rpc_memory_end &to_end);
    // Everything the client would send right now, as raw bytes.
    std::string drain(rpc_channel_stack &from);

    rpc_memory_end client_end, server_end;
    rpc_channel_stack client, server;
    size_t chunk = 31996;
    std::vector<char> buffer;
};
