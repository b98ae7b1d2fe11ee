// Configuration directory: location, creation, writability probe, chdir.
#include "core/config_directory.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These are meaningful only while config_directory_set is 1. A failed set-up leaves both as they
// were.
std::string config_directory;
int config_directory_set = 0;

void notify(const char *text, int flags) { library_code_notify(text, flags, SOURCE_VESK_CLIENT_CONFIGDIR); }

// mkdir -p for every component of path; "already exists" is fine.
int make_directories(const std::string &path, mode_t mode) {
    // Each prefix that ends just before a '/' is created, and then the whole path when i equals
    // its size. Starting at 1 skips the empty prefix of an absolute path, so "/h/u/v" gives "/h",
    // "/h/u" and "/h/u/v".
    for (size_t i = 1; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), mode) == 0)
            ::chmod(prefix.c_str(), mode); // the umask must not widen or narrow it
        else if (errno != EEXIST)
            return 0;
    }
    // EEXIST is also returned when a plain file has the name, so the final stat checks that the
    // whole path is a directory.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates and deletes a probe file: the only sure test that files can be
// created here (permission bits alone do not say it for every user).
int probe_writable(const std::string &path) {
    unsigned char noise[6];
    // If getrandom fails, every byte is 7, which selects index 0 each time, so the probe name is
    // always "xx000000.qqq".
    if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise))
        std::memset(noise, 7, sizeof noise);
    std::string probe = path + "/xx";
    for (unsigned char n : noise)
        probe += "0123456789abcdefghijklmnopqrstuv"[n >> 3];
    probe += ".qqq";
    // With O_EXCL, an existing file of the same name makes the probe report failure instead of
    // opening and unlinking that file.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return 1;
}

int create_and_check(const std::string &path) {
    return make_directories(path, 0700) && probe_writable(path);
}

void report_check(const std::string &path, int ok) {
    std::string line = "Checking config directory: " + path;
    if (!ok)
        line += " [FAIL]";
    notify(line.c_str(), NOTIFY_INFO);
}

} // namespace

// buffer must be non-null with size at least 1. APPDATA is used whenever it is set and nonempty,
// XDG_CONFIG_HOME only when it is absolute, otherwise HOME plus /.config. An empty result means
// none of them applied, and snprintf cuts values longer than size.
const char *vesk_client_config_parent(char *buffer, int size) {
    buffer[0] = 0;
    const char *appdata = std::getenv("APPDATA");
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    if (appdata && *appdata)
        std::snprintf(buffer, size, "%s", appdata);
    else if (xdg && xdg[0] == '/')
        std::snprintf(buffer, size, "%s", xdg);
    else if (home && *home)
        std::snprintf(buffer, size, "%s/.config", home);
    return buffer;
}

int vesk_client_set_up_config_directory(const char *base) {
    if (!base)
        return 0;
    // A second set-up is reported but not refused: when it succeeds, the new path replaces the old
    // one.
    if (config_directory_set) {
        notify("Error in vesk_client_set_up_config_directory(), attempt to change config directory path after "
               "initial configuration.",
               NOTIFY_SANITY);
        std::string line = "Old path '" + config_directory + "', new base name '" + base + "'";
        notify(line.c_str(), NOTIFY_INFO);
    }
    char parent[4096];
    if (!*vesk_client_config_parent(parent, sizeof parent)) {
        notify("Error in vesk_client_set_up_config_directory(), no $APPDATA, $XDG_CONFIG_HOME or $HOME environment "
               "variables, cannot continue.",
               NOTIFY_SANITY);
        return 0;
    }
    // Example: with HOME=/home/u, no APPDATA or XDG_CONFIG_HOME, and base "vesk", this is
    // "/home/u/.config/vesk".
    std::string path = std::string(parent) + "/" + base;
    int ok = create_and_check(path);
    report_check(path, ok);
    if (!ok) {
        std::string line = std::string("Warning in vesk_client_set_up_config_directory(), unable to create '") +
                           base + "' directory?";
        notify(line.c_str(), NOTIFY_FERR);
        return 0;
    }
    config_directory = path;
    config_directory_set = 1;
    std::string line = "vesk_client_set_up_config_directory() - got final config directory '" + path + "'";
    notify(line.c_str(), NOTIFY_INFO);
    return 1;
}

int vesk_client_cd_to_config_directory(const char *base, string_buffer &reason) {
    // Set-up runs on every call, so a second call also produces the sanity report about changing
    // the path.
    if (!vesk_client_set_up_config_directory(base)) {
        reason.append("unable to get at system config directory");
        return 0;
    }
    if (::chdir(config_directory.c_str()) == 0)
        return 1;
    // errno is read right after chdir. Codes other than these three get only the reason text.
    if (errno == EACCES)
        notify("Error in vesk_client_cd_to_config_directory(), failed due to access permissions.", NOTIFY_SANITY);
    else if (errno == ENOTDIR)
        notify("Error in vesk_client_cd_to_config_directory(), target path is not a directory.", NOTIFY_SANITY);
    else if (errno == ENOENT)
        notify("Error in vesk_client_cd_to_config_directory(), target path does not exist.", NOTIFY_SANITY);
    reason.append("unable to access / cd to config working directory");
    return 0;
}

const char *vesk_client_get_config_directory() {
    return config_directory_set ? config_directory.c_str() : nullptr;
}

// The directory is made with mode 0700, like the main one. A relative path is taken from the
// current directory, which is the config directory after a successful cd.
int vesk_client_check_config_subdirectory(const char *path) {
    if (!path)
        return 0;
    int ok = create_and_check(path);
    report_check(path, ok);
    return ok;
}

// After this, the next set-up counts as the first and reports no change.
void vesk_client_forget_config_directory() {
    config_directory.clear();
    config_directory_set = 0;
}
