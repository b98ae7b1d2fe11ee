// Configuration directory: location, creation, writability probe, chdir.
#include "config/config_directory.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"
#include "core/vesk_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Process-wide state. It is set only after a successful set-up and cleared only by
// vesk_client_forget_config_directory.
std::string config_directory;
int config_directory_set = 0;

void notify(const char *text, int flags) { library_code_notify(text, flags, SOURCE_VESK_CLIENT_CONFIGDIR); }

// Mode 0700 keeps the folder private to the user.
int create_and_check(const std::string &path) {
    return vesk_create_and_check_writeable_directory(path.c_str(), 0700, nullptr);
}

// Every check is reported, with " [FAIL]" added when it failed.
void report_check(const std::string &path, int ok) {
    std::string line = "Checking config directory: " + path;
    if (!ok)
        line += " [FAIL]";
    notify(line.c_str(), NOTIFY_INFO);
}

} // namespace

const char *vesk_client_config_parent(char *buffer, int size) {
    // Cleared first, so an unusable environment returns an empty text, which callers test for.
    buffer[0] = 0;
    const char *appdata = std::getenv("APPDATA");
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    // APPDATA wins, then an absolute XDG_CONFIG_HOME, then HOME; a relative XDG_CONFIG_HOME is
    // ignored. For example, HOME "/h" alone gives "/h/.config". snprintf cuts paths longer than
    // size.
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
    // A repeated set-up is reported but not refused; if it succeeds, the new path replaces the old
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
    std::string path = std::string(parent) + "/" + base;
    int ok = create_and_check(path);
    report_check(path, ok);
    // On failure the previous directory and flag stay as they were.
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
    if (!vesk_client_set_up_config_directory(base)) {
        reason.append("unable to get at system config directory");
        return 0;
    }
    // errno is read right after chdir, before any other call can change it.
    if (::chdir(config_directory.c_str()) == 0)
        return 1;
    if (errno == EACCES)
        notify("Error in vesk_client_cd_to_config_directory(), failed due to access permissions.", NOTIFY_SANITY);
    else if (errno == ENOTDIR)
        notify("Error in vesk_client_cd_to_config_directory(), target path is not a directory.", NOTIFY_SANITY);
    else if (errno == ENOENT)
        notify("Error in vesk_client_cd_to_config_directory(), target path does not exist.", NOTIFY_SANITY);
    // Appended, so any earlier text in the caller's reason is kept.
    reason.append("unable to access / cd to config working directory");
    return 0;
}

// Null before a set-up; config_file_path relies on this to refuse paths.
const char *vesk_client_get_config_directory() { return config_directory_set ? config_directory.c_str() : nullptr; }

int vesk_client_check_config_subdirectory(const char *path) {
    if (!path)
        return 0;
    int ok = create_and_check(path);
    report_check(path, ok);
    return ok;
}

void vesk_client_forget_config_directory() {
    config_directory.clear();
    config_directory_set = 0;
}
