// Runs build/palvent-testserver as a child process for end-to-end tests and
// collects what it prints.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class testserver_process {
  public:
    // Starts the server with --port 0 plus args; waits for its LISTENING line.
    bool start(const std::vector<std::string> &args);
    ~testserver_process();
    void stop();
    int port = 0;
    // Everything printed so far (reads what is waiting first).
    const std::string &output();
    // Waits until text appears in the output.
    bool wait_for(const std::string &text, int timeout_ms);

  private:
    pid_t pid = -1;
    int out_fd = -1;
    std::string text;
};

// Runs the client side's socket world passes (as the main loop tick does)
// until done() or the timeout; returns done().
bool run_socket_world_until(const std::function<bool()> &done, int timeout_ms);
