// Shared pieces of the configuration tests: a temporary folder that is the
// configuration directory for one test, file helpers and the xmllint oracle.
#pragma once

#include "config/config_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace config_test {

inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void write_file(const std::string &path, const std::string &text) {
    // A new file rather than a truncated one: file systems flush a truncated
    // file on close, which makes loops of rewrites slow.
    ::unlink(path.c_str());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline int file_exists(const std::string &path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

inline std::string golden(const char *name) {
    return read_file(std::string(PALVENT_SOURCE_DIR) + "/tests/config/golden/" + name);
}

inline std::string shell_quote(const std::string &s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Exit status of `xmllint --noout` on the file: 0 for well-formed XML.
inline int xmllint_noout(const std::string &path) {
    std::string command = "xmllint --noout " + shell_quote(path) + " 2>/dev/null";
    return std::system(command.c_str());
}

// The file re-indented by `xmllint --format`.
inline std::string xmllint_format(const std::string &path) {
    std::string command = "xmllint --format " + shell_quote(path) + " 2>/dev/null";
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

inline std::string to_crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A fresh temporary folder; with `as_config` it becomes the configuration
// directory's parent (XDG_CONFIG_HOME) and the directory is set up in it.
class temp_config_dir : public ::testing::Test {
  protected:
    std::string root;
    std::string config;

    void SetUp() override {
        char name[] = "/tmp/palvent_config_test_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root = name;
        vesk_client_forget_config_directory();
        ::unsetenv("APPDATA");
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        ASSERT_EQ(vesk_client_set_up_config_directory("SableRune"), 1);
        config = root + "/SableRune";
    }

    void TearDown() override {
        vesk_client_forget_config_directory();
        std::string command = "chmod -R u+rwx " + shell_quote(root) + " 2>/dev/null; rm -rf " + shell_quote(root);
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << root;
    }
};

} // namespace config_test

#include "core/log.h"

namespace config_test {

// Sends the log to a temporary file for the life of the object, so a test
// can look for the reports it expects.
class log_capture {
  public:
    explicit log_capture(int level = 1) : old_level(log_level.load()) {
        char name[] = "/tmp/palvent_config_log_XXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        path = name;
        change_logfile(path.c_str());
        log_level = level;
    }
    ~log_capture() {
        close_logfile();
        ::unlink(path.c_str());
        log_level = old_level;
    }
    std::string text() const { return read_file(path); }
    int contains(const std::string &what) const { return text().find(what) != std::string::npos; }

  private:
    std::string path;
    int old_level;
};

} // namespace config_test

#include <signal.h>
#include <sys/resource.h>

namespace config_test {

// Makes every file write beyond `bytes` fail (EFBIG) for the life of the
// object: the same failure a full disk gives a save, without needing one.
class file_size_limit {
  public:
    explicit file_size_limit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_limit);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_limit;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~file_size_limit() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        ::signal(SIGXFSZ, SIG_DFL);
    }

  private:
    struct rlimit old_limit;
};

} // namespace config_test
