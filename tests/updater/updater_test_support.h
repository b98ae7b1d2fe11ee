// Helpers of the updater tests: temporary folders, files, and web servers
// on 127.0.0.1 run as child processes (the fixture server, python's
// http.server, nginx).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A fresh folder under /tmp, removed with everything in it at the end.
struct temp_folder {
    temp_folder();
    ~temp_folder();
    std::string path;
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
// Creates the parent folders of path.
void make_parents(const std::string &path);
// n bytes of a fixed pattern (the fixture server's pattern for seed 1).
std::string pattern_bytes(size_t n, unsigned seed = 1);
// gzip -c of the bytes, made by the gzip program.
std::string gzip_bytes(const std::string &bytes);
// A free TCP port on 127.0.0.1.
int free_port();

// A child process whose standard output goes to a file.
class web_server {
  public:
    ~web_server() { stop(); }
    // tests/updater/http_fixture_server.py serving root; port from its
    // LISTENING line.
    bool start_fixture(const std::string &root);
    // python3 -m http.server on a free port serving root.
    bool start_python(const std::string &root);
    // nginx in the foreground on a free port serving root (false when nginx
    // is not installed).
    bool start_nginx(const std::string &root);
    void stop();
    std::string output() const;
    // Requests the fixture server logged for this path.
    int requests(const std::string &path) const;
    int port = 0;

  private:
    bool spawn(const std::vector<std::string> &args);
    bool wait_listening();
    pid_t pid = -1;
    std::string out_file;
    std::string conf_dir;
};
