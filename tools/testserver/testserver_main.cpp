// palvent-testserver: a test game server that speaks the server side of the
// game protocol over TLS and plays a scenario for each connection.
//
//   palvent-testserver [--port N] [--root-key FILE] [--server-key FILE]
//                      [--cert FILE --key FILE] [--scenario FILE] [--ipv6]
//                      [--hostile NAME|all|list]
//
// Prints "LISTENING 127.0.0.1 PORT" once it accepts connections, then one
// line for each thing it receives or does. See docs/testserver.md.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <openssl/ssl.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "core/vesk_time.h"
#include "testserver_connection.h"

namespace {

// Written only by the signal handler and read by the main loop, which ends at its next pass.
volatile sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

// The test key: installed, it lies in ../share/palvent/keys beside the
// program; in a build tree, in the source tree's tools/keys.
std::string default_server_key() {
    char exe[4096];
    // readlink does not terminate the string, so `n` gives its length. The directory keeps its
    // trailing slash: /usr/bin/ becomes /usr/bin/../share/palvent/keys/test_server.key.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, (size_t)n);
        dir.erase(dir.find_last_of('/') + 1);
        std::string installed = dir + "../share/palvent/keys/test_server.key";
        if (access(installed.c_str(), R_OK) == 0)
            return installed;
    }
    // Used when readlink fails or the installed key is not readable.
    return std::string(PALVENT_SOURCE_DIR) + "/tools/keys/test_server.key";
}

struct options {
    int port = 3103;
    const char *root_key = nullptr; // null: the built-in root
    std::string server_key = default_server_key();
    const char *cert = nullptr, *key = nullptr, *scenario_file = nullptr, *hostile = nullptr;
    bool ipv6 = false; // listen on ::1 instead of 127.0.0.1
};

int usage() {
    std::fprintf(stderr, "usage: palvent-testserver [--port N] [--root-key FILE] [--server-key FILE]\n"
                         "                          [--cert FILE --key FILE] [--scenario FILE] [--ipv6]\n"
                         "                          [--hostile NAME|all|list]\n");
    return 2;
}

bool parse_options(int argc, char **argv, options &o) {
    // Every option except --ipv6 takes a value; a missing value or an unknown option makes parsing
    // fail.
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!std::strcmp(a, "--ipv6")) {
            o.ipv6 = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char *v = argv[++i];
        if (!std::strcmp(a, "--port")) {
            char *end;
            long p = std::strtol(v, &end, 10);
            // Trailing characters after the number, or a value outside 0..65535, are rejected.
            if (*end || p < 0 || p > 65535)
                return false;
            o.port = (int)p;
        } else if (!std::strcmp(a, "--root-key"))
            o.root_key = v;
        else if (!std::strcmp(a, "--server-key"))
            o.server_key = v;
        else if (!std::strcmp(a, "--cert"))
            o.cert = v;
        else if (!std::strcmp(a, "--key"))
            o.key = v;
        else if (!std::strcmp(a, "--scenario"))
            o.scenario_file = v;
        else if (!std::strcmp(a, "--hostile"))
            o.hostile = v;
        else
            return false;
    }
    // --cert and --key must come together or not at all.
    return (o.cert == nullptr) == (o.key == nullptr);
}

void print_line(const std::string &text) {
    // Each line is flushed so a process reading stdout sees it, LISTENING included, as soon as it
    // is printed.
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// --hostile takes precedence over --scenario, which takes precedence over the built-in demo world.
bool load_scenario(const options &o, scenario &script) {
    std::string text = demo_world_scenario;
    if (o.hostile) {
        text = hostile_case_scenario(o.hostile);
        if (text.empty()) {
            std::fprintf(stderr, "palvent-testserver: no hostile case '%s' (--hostile list names them)\n", o.hostile);
            return false;
        }
    } else if (o.scenario_file) {
        std::ifstream f(o.scenario_file, std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "palvent-testserver: cannot read scenario '%s'\n", o.scenario_file);
            return false;
        }
        std::stringstream s;
        s << f.rdbuf();
        text = s.str();
    }
    std::string error;
    if (!parse_scenario(text, script, error)) {
        std::fprintf(stderr, "palvent-testserver: %s: %s\n", o.scenario_file ? o.scenario_file : "demo world",
                     error.c_str());
        return false;
    }
    return true;
}

// A key pair signed by a root made up on the spot, for the foreign-root fault.
bool make_foreign_key(vrk::key &out) {
    // Both keys are new 2048-bit keys made on each run. The server key is signed by a throwaway
    // root, so it does not chain to the root the client expects.
    vrk::key foreign_root;
    return vrk::generate(foreign_root, 2048, "foreign test root", "foreign_test_root") &&
           vrk::generate(out, 2048, "foreign test server", "foreign_test_server") &&
           vrk::add_signature(out, foreign_root);
}

} // namespace

int main(int argc, char **argv) {
    options o;
    if (!parse_options(argc, argv, o))
        return usage();
    if (o.hostile && !std::strcmp(o.hostile, "list")) {
        for (const std::string &name : hostile_case_names())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    // With SIGPIPE ignored, writing to a peer that went away returns an error instead of killing
    // the process; SIGINT and SIGTERM end the loop, which then releases everything.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    scenario script;
    if (!load_scenario(o, script))
        return 1;
    vrk::key root, server, foreign;
    // A null root_key loads the built-in root.
    if (!vrk::load_public_key(root, o.root_key)) {
        std::fprintf(stderr, "palvent-testserver: cannot load root public key '%s'\n",
                     o.root_key ? o.root_key : "(built in)");
        return 1;
    }
    if (!vrk::load_private_key(server, o.server_key.c_str())) {
        std::fprintf(stderr, "palvent-testserver: cannot load server key '%s'\n", o.server_key.c_str());
        return 1;
    }
    // Only a warning; the server still starts with this key.
    if (!vrk::verify_signed_by(server, root))
        std::fprintf(stderr, "palvent-testserver: warning: the server key is not signed by the root key\n");
    // The foreign key is made only when the default handshake or any per-connection handshake asks
    // for it.
    bool foreign_root = script.handshake.foreign_root;
    for (const auto &one : script.connection_handshakes)
        foreign_root = foreign_root || one.second.foreign_root;
    if (foreign_root && !make_foreign_key(foreign))
        return 1;
    // `keys` points at locals of main, which outlive every connection because conns is cleared
    // before main returns.
    testserver_keys keys{&root, &server, foreign_root ? &foreign : nullptr};

    std::string error;
    // The generated certificate is kept beside the program, so that a client
    // which pinned it on first use still trusts this server after a restart.
    std::string cache = std::string(PALVENT_BINARY_DIR) + "/palvent-testserver-selfsigned.pem";
    SSL_CTX *ctx = tls_server_context(o.cert, o.key, error, cache.c_str());
    if (!ctx) {
        std::fprintf(stderr, "palvent-testserver: TLS setup failed: %s\n", error.c_str());
        return 1;
    }
    int port = 0;
    const char *address = o.ipv6 ? "::1" : "127.0.0.1";
    int listener = o.ipv6 ? tcp_listen_loopback6(o.port, port) : tcp_listen_loopback(o.port, port);
    if (listener < 0) {
        std::fprintf(stderr, "palvent-testserver: cannot listen on %s port %d\n", address, o.port);
        return 1;
    }
    print_line(std::string("LISTENING ") + address + " " + std::to_string(port));

    std::vector<std::unique_ptr<testserver_connection>> conns;
    int next_id = 1;
    int64_t next_pulse = vesk_time_ms() + 1000;
    while (!stop_requested) {
        // fds[0] is the listener and fds[i + 1] belongs to conns[i]. The list is built before
        // accepting, so connections accepted in this pass are polled from the next pass on.
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (auto &c : conns)
            fds.push_back({c->fd(), c->wanted_events(), 0});
        // The 20 ms timeout keeps ticks running while idle; it is how finely sleeps and skyday
        // steps are timed.
        poll(fds.data(), fds.size(), 20);
        if (fds[0].revents & POLLIN) {
            int fd;
            // Ids count up from 1, matching the numbers that "connection N" statements test.
            while ((fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
                conns.emplace_back(new testserver_connection(next_id++, fd, ctx, keys, script, print_line));
        }
        for (size_t i = 0; i + 1 < fds.size() && i < conns.size(); i++)
            if (fds[i + 1].revents)
                conns[i]->on_ready(fds[i + 1].revents);
        // Adding 1000 keeps a fixed one-second cadence; after a stall, the missed pulses come one
        // per pass.
        bool pulse = vesk_time_ms() >= next_pulse;
        if (pulse)
            next_pulse += 1000;
        for (auto &c : conns) {
            if (pulse)
                c->pulse();
            c->tick();
        }
        // Removes from the back so the indices still to visit stay valid.
        for (size_t i = conns.size(); i-- > 0;)
            if (conns[i]->finished())
                conns.erase(conns.begin() + (long)i);
    }
    // Connections are destroyed before the TLS context they were made with is freed.
    conns.clear();
    close(listener);
    SSL_CTX_free(ctx);
    return 0;
}
