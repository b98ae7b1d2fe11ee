// Helpers of the updater tests.
#include "tests/updater/updater_test_support.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Runs a shell command. A nonzero status is only reported on stderr and never fails the test, so
// later cleanup steps still run.
void run_quiet(const std::string &command) {
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "command failed: %s\n", command.c_str());
}

bool can_connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, (sockaddr *)&a, sizeof a) == 0;
    close(fd);
    return ok;
}

} // namespace

temp_folder::temp_folder() {
    char name[] = "/tmp/palvent_updater_XXXXXX";
    // mkdtemp fills in the XXXXXX of name in place, so name then holds the created folder. When it
    // fails, path falls back to /tmp itself, which the destructor leaves alone.
    path = mkdtemp(name) ? name : "/tmp";
}

temp_folder::~temp_folder() {
    // Owner permissions are restored first so rm -rf can also delete folders a test made
    // read-only.
    if (path != "/tmp")
        run_quiet("chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'");
}

void write_file(const std::string &path, const std::string &bytes) {
    // Parents are made first because ofstream does not create folders. The file is truncated, so
    // writing the same path twice keeps only the last bytes.
    make_parents(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool file_exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void make_parents(const std::string &path) {
    // Makes each prefix that ends before a slash, shortest first: "/a/b/c" makes "/a", then
    // "/a/b", never "c". mkdir's failure on folders that already exist is ignored.
    for (size_t i = 1; i < path.size(); i++)
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

std::string pattern_bytes(size_t n, unsigned seed) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++)
        s[i] = (char)(((i * 31 + seed * 7) ^ (i >> 8)) & 0xFF);
    return s;
}

std::string gzip_bytes(const std::string &bytes) {
    temp_folder t;
    write_file(t / "in", bytes);
    // The -n option leaves the name and time stamp out of the header, so the same input gives the
    // same bytes on every run.
    run_quiet("gzip -n -c '" + (t / "in") + "' > '" + (t / "in.gz") + "'");
    return read_file(t / "in.gz");
}

// Binding port 0 lets the kernel pick an unused port, which getsockname reads back. The socket is
// closed before returning, so the port is only known free as of this call.
int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, (sockaddr *)&a, sizeof a);
    getsockname(fd, (sockaddr *)&a, &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool web_server::spawn(const std::vector<std::string> &args) {
    char name[] = "/tmp/palvent_web_XXXXXX";
    // The child's stdout and stderr both go into this file, which output() reads and
    // wait_listening and requests search.
    int fd = mkstemp(name);
    if (fd < 0)
        return false;
    out_file = name;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawnp looks argv[0] up in PATH. The argv entries point into args, which outlives the
    // call.
    int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the descriptor is closed. The child keeps its own duplicates as
    // descriptors 1 and 2.
    close(fd);
    if (r != 0)
        pid = -1;
    return pid > 0;
}

bool web_server::wait_listening() {
    // Polls at most 200 times, 25 ms apart, which is about five seconds.
    for (int i = 0; i < 200; i++) {
        if (port > 0 && can_connect(port))
            return true;
        // With port 0, the port is parsed from the "LISTENING " marker in the output; 10 is that
        // marker's length. The next round probes the parsed port.
        if (port == 0) {
            std::string out = output();
            size_t at = out.find("LISTENING ");
            if (at != std::string::npos)
                port = std::atoi(out.c_str() + at + 10);
        }
        usleep(25000);
    }
    return false;
}

bool web_server::start_fixture(const std::string &root) {
    // The port is reset so wait_listening reads it from this server's output instead of using an
    // earlier value.
    port = 0;
    std::string script = std::string(PALVENT_SOURCE_DIR) + "/tests/updater/http_fixture_server.py";
    return spawn({"python3", "-u", script, root}) && wait_listening();
}

bool web_server::start_python(const std::string &root) {
    // The port is picked beforehand and passed on the command line, so wait_listening only needs
    // to probe it.
    port = free_port();
    return spawn(
               {"python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1", "--directory", root}) &&
           wait_listening();
}

bool web_server::start_nginx(const std::string &root) {
    if (access("/usr/sbin/nginx", X_OK) != 0)
        return false;
    char name[] = "/tmp/palvent_nginx_XXXXXX";
    conf_dir = mkdtemp(name) ? name : "";
    if (conf_dir.empty())
        return false;
    port = free_port();
    std::ostringstream conf;
    // Keeps nginx in the foreground as a single process, with its error log, pid file and temp
    // paths inside conf_dir. Files ending in .ogg are served as application/octet-stream.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " << conf_dir << "/error.log;\npid "
         << conf_dir << "/nginx.pid;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n access_log off;\n client_body_temp_path " << conf_dir << ";\n proxy_temp_path " << conf_dir
         << ";\n fastcgi_temp_path " << conf_dir << ";\n uwsgi_temp_path " << conf_dir << ";\n scgi_temp_path "
         << conf_dir << ";\n types { application/octet-stream ogg; }\n"
         << " server {\n  listen 127.0.0.1:" << port << ";\n  root " << root << ";\n }\n}\n";
    write_file(conf_dir + "/nginx.conf", conf.str());
    return spawn({"/usr/sbin/nginx", "-p", conf_dir, "-c", conf_dir + "/nginx.conf"}) && wait_listening();
}

void web_server::stop() {
    if (pid > 0) {
        // Sends SIGTERM, then polls up to 100 times, 20 ms apart. A child still running after that
        // gets SIGKILL and a blocking waitpid, so it is reaped before pid is reset.
        kill(pid, SIGTERM);
        int status;
        for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++)
            usleep(20000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    // Each resource is released only when set and is then cleared, so the destructor's stop after
    // an explicit stop does nothing more.
    if (!out_file.empty())
        unlink(out_file.c_str());
    out_file.clear();
    if (!conf_dir.empty())
        run_quiet("rm -rf '" + conf_dir + "'");
    conf_dir.clear();
}

std::string web_server::output() const { return out_file.empty() ? "" : read_file(out_file); }

int web_server::requests(const std::string &path) const {
    std::string out = output(), needle = "GET " + path + "\n";
    int n = 0;
    // Counts each "GET <path>" followed by a line end. Resuming the search at at + 1 counts each
    // log line once, so two logged fetches of a path give 2.
    for (size_t at = out.find(needle); at != std::string::npos; at = out.find(needle, at + 1))
        n++;
    return n;
}
