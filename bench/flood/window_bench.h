// The real client window for a benchmark: the test game server on a free
// port, the client's configuration in a fresh HOME, TLS, and the toolkit on
// the display (run under xvfb-run).
#pragma once

#include "tests/rpc/testserver_process.h"

#include <string>
#include <vector>

// Starts the server with `server_args` and the client side up to the
// toolkit, with `home` as HOME; the window is then made with
// session_create_main_window. On failure prints "NAME: why" and returns
// false. argc/argv go to the toolkit (leave out the benchmark's own
// options).
bool start_window_bench(const char *name, const std::string &home, const std::vector<std::string> &server_args,
                        testserver_process &server, int argc, char **argv);
