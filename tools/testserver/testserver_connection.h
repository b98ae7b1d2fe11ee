// One player's connection to the test game server: TLS, the server side of
// the channel stack, the scenario, and a log of what arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rpc/rpc_channel_stack.h"
#include "scenario_runner.h"
#include "tls_stream.h"

struct testserver_keys {
    const vrk::key *root = nullptr;           // signs client keys we accept
    const vrk::key *server = nullptr;         // our key pair, signed by root
    const vrk::key *foreign_server = nullptr; // signed by another root (fault)
};

class testserver_connection : public rpc_stack_transport, public scenario_io {
  public:
    typedef std::function<void(const std::string &)> log_function;

    testserver_connection(int id, int fd, SSL_CTX *ctx, const testserver_keys &keys, const scenario &script,
                          log_function log);
    ~testserver_connection() override;

    int fd() const { return stream.fd(); }
    short wanted_events() const { return stream.wanted_events(); }
    // Socket readiness: handshake, reads.
    void on_ready(short revents);
    // Per tick: channel pump, scenario, writes, failures.
    void tick();
    void pulse();
    bool finished() const { return dead; }

    // rpc_stack_transport
    void transport_failed(const char *reason) override;
    void close_delayed(const char *reason) override;

    // scenario_io
    int send_packet(const char *service, const std::string &type_name, const std::string &bytes) override;
    void send_raw(const std::string &bytes) override;
    void send_stray_responses(int id) override;
    void set_answer_pings(bool on) override { answer_pings = on; }
    void close_connection(const char *reason) override { close_delayed(reason); }
    void log(const std::string &text) override;
    int connection_number() override { return id; }
    int64_t now_ms() override;

    rpc_channel_stack &stack() { return *stack_; }

  private:
    static int receive_filter(void *user, const rpc_block &block);
    static void connected(void *user, rpc_channel_stack *stack, const char *peer, const char *failure);
    void register_handlers();
    void raw_negotiation(const char *bytes, size_t length);
    void move_outgoing();

    int id;
    tls_stream stream;
    const scenario &script;
    log_function log_fn;
    std::unique_ptr<rpc_channel_stack> stack_;
    scenario_runner runner;
    bool answer_pings = true;
    bool closing = false; // flush, then end
    bool dead = false;
    bool started = false;    // scenario started (after authentication)
    std::string raw_line;    // request line while refusing by scenario
    std::string pending_raw; // raw bytes to write after the framed ones
};
