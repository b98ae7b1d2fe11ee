// Directory and file helpers.
#include "core/vesk_files.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Copies the fixed start of the path (root, network server, drive) into
// prefix and returns where the components begin, or null for a network path
// that ends after its server name.
const char *take_root(const char *path, string_buffer &prefix) {
    const char *p = path;
    if (is_drive_letter(p[0]) && p[1] == ':') {
        prefix.append_bytes(p, 2);
        p += 2;
        if (is_separator(*p)) {
            prefix.append_char('/');
            p++;
        }
        return p;
    }
    if (is_separator(p[0]) && p[1] == p[0]) {
        prefix.append("//");
        p += 2;
        while (*p && !is_separator(*p))
            prefix.append_char(*p++);
        if (!*p)
            return nullptr;
        prefix.append_char('/');
        return p + 1;
    }
    if (is_separator(p[0])) {
        prefix.append_char('/');
        p++;
    }
    return p;
}

} // namespace

int vesk_recursive_mkdir(const char *path, int mode, string_buffer *reason) {
    if (!path) {
        library_code_notify("Error in vesk_recursive_mkdir(), NULL path.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return 0;
    }
    string_buffer prefix;
    const char *p = take_root(path, prefix);
    if (!p) {
        if (reason)
            reason->append(path);
        return 0;
    }
    while (*p) {
        const char *start = p;
        while (*p && !is_separator(*p))
            p++;
        if (!*p)
            break; // the last component is a file name, not created
        if (p > start) {
            prefix.append_bytes(start, static_cast<int>(p - start));
            if (mkdir(prefix.text, static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
                if (reason)
                    reason->append(prefix.text);
                return 0;
            }
            prefix.append_char('/');
        }
        p++;
    }
    return 1;
}

int vesk_create_and_check_writeable_directory(const char *path, int mode, string_buffer *reason) {
    if (!path) {
        library_code_notify("Error in vesk_create_and_check_writeable_directory(), NULL path.", NOTIFY_SANITY,
                            SOURCE_VESK_CORE);
        return 0;
    }
    string_buffer dir;
    dir.append(path);
    if (dir.length > 0) {
        dir.append("/");
        if (!vesk_recursive_mkdir(dir.text, mode, reason))
            return 0;
    }
    // The probe's name is picked afresh until it is new: a probe left behind
    // by a process killed before its unlink, or made by a forked copy of this
    // process with the same random state, must not make the folder look
    // unwriteable.
    std::string probe = std::string(dir.text) + "xxXXXXXX.qqq";
    int fd = ::mkostemps(&probe[0], 4, O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            reason->append(probe.c_str());
        return 0;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return 1;
}

int vesk_filename_get_file_info(const char *path, vesk_file_info *out) {
    if (!out) {
        library_code_notify("Error in vesk_filename_get_file_info(), NULL dest.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return 0;
    }
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return 0;
    out->is_directory = S_ISDIR(st.st_mode) ? 1 : 0;
    out->is_regular_file = S_ISREG(st.st_mode) ? 1 : 0;
    out->size = static_cast<int64_t>(st.st_size);
    out->modification_time = static_cast<int64_t>(st.st_mtime);
    return 1;
}

int vesk_filename_is_regular_file(const char *path) {
    vesk_file_info info;
    return vesk_filename_get_file_info(path, &info) && info.is_regular_file;
}
