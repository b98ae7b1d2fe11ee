// Builds a message's wire bytes from "field=value" settings, using the field
// list of the service table. Lets the test game server send every message
// of the schemas without a class per message.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rpc/rpc_service_table.h"

class rpc_message_encoder {
  public:
    explicit rpc_message_encoder(const rpc_service_desc &service) : service(service) {}
    // Integers in decimal or 0x hex; lists comma-separated. 0 with a reason
    // on an unknown field or a bad value.
    int set(const std::string &field, const std::string &value, std::string &error);
    // Fields in number order; defaults are not written; lists packed.
    std::string encode() const;

  private:
    const rpc_service_desc &service;
    std::map<int, std::string> texts;
    std::map<int, int64_t> numbers;
    std::map<int, std::vector<uint32_t>> lists;
};

int rpc_parse_integer(const std::string &text, int64_t &out);
