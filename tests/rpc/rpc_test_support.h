// Shared helpers of the RPC tests: test keys, shell commands, temp files.
#pragma once

#include <memory>
#include <string>

#include "rpc/rpc_memory_link.h"
#include "rpc/vrk_key.h"

std::string key_path(const char *name); // tools/keys/<name>
// The test keys, loaded once.
const vrk::key &test_root_key();
const vrk::key &test_client_key();
const vrk::key &test_server_key();

// Runs a command through the shell; returns its exit status and output.
int run_command(const std::string &command, std::string *output = nullptr);
std::string temp_dir();
void write_file(const std::string &path, const std::string &data);
std::string read_file(const std::string &path);
std::string hex(const std::string &bytes);

std::unique_ptr<vesk_rpc_channel_authenticated> client_channel();
std::unique_ptr<vesk_rpc_channel_authenticated> server_channel();
