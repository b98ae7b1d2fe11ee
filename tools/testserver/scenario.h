// The test game server's scenario language: a script of statements run in
// order for each connection, rules that answer the player's commands, and
// handshake directives that make the server misbehave on purpose. The
// language is described in docs/testserver.md.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rpc/rpc_service_table.h"

struct scenario_statement {
    enum kind { send, wait, sleep, pings, fault, close, log, skyday, walk, packet, stray, repeat, connection };
    kind what = send;
    const rpc_service_desc *service = nullptr;               // send
    std::vector<std::pair<std::string, std::string>> fields; // send; values may hold {cmd} and {args}
    std::string text;                                        // wait pattern, fault name, log text, raw bytes
    int number = 0;                                          // sleep ms; pings 1 on / 0 off; skyday ms a step
    int step = 0;                                            // skyday: in-game minutes a step
    std::shared_ptr<const scenario_statement> inner;         // repeat, connection: the statement run
    int line = 0;
    // repeat: `number` is how often inner runs; connection: the number of
    // the one connection it runs on.
};

struct scenario_rule {
    std::string pattern;
    scenario_statement action;
};

struct scenario_handshake {
    bool nack = false;
    std::string nack_reason;
    bool silent = false;       // never answer the request line
    bool short_nonce = false;  // 15-character server nonce
    bool bad_hash = false;     // signature of the wrong text
    bool reject = false;       // verdict 2
    bool foreign_root = false; // a server key signed by another root
};

struct scenario {
    std::vector<scenario_statement> steps;
    std::vector<scenario_rule> rules;
    scenario_handshake handshake;
    // "connection N handshake ...": the faults of connection N instead.
    std::map<int, scenario_handshake> connection_handshakes;

    const scenario_handshake &handshake_for(int connection) const {
        auto it = connection_handshakes.find(connection);
        return it == connection_handshakes.end() ? handshake : it->second;
    }
};

// 1 on success; otherwise 0 and "line N: what is wrong" in error.
int parse_scenario(const std::string &text, scenario &out, std::string &error);

// Case-insensitive glob: '*' any run of characters, '?' one character.
bool glob_match(const char *pattern, const char *text);

// The built-in demo world.
extern const char *const demo_world_scenario;

// The hostile cases: each a scenario that logs in and then sends one kind
// of bad input. Names in order; the scenario text of one, or empty.
std::vector<std::string> hostile_case_names();
std::string hostile_case_scenario(const std::string &name);
