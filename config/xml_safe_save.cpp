// Temporary-file-and-rename saving of configuration files.
#include "config/xml_safe_save.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds "what 'path': " followed by the strerror text for the error; with a null reason nothing
// is kept.
void set_reason(std::string *reason, const char *what, const std::string &path, int error) {
    if (!reason)
        return;
    *reason = what;
    *reason += " '";
    *reason += path;
    *reason += "': ";
    *reason += std::strerror(error);
}

// Makes the rename itself durable; a failure here cannot lose the data that
// is already in place, so it is not reported.
void sync_folder_of(const std::string &path) {
    // Finds the path's folder: "cfg/a.cfg" gives "cfg", "/a.cfg" gives "/", and a bare name gives
    // the current folder.
    std::string folder = ".";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        folder = slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

vesk_safe_save::vesk_safe_save(const std::string &target_path) : target(target_path) {}

vesk_safe_save::~vesk_safe_save() { discard(); }

void vesk_safe_save::discard() {
    if (out) {
        std::fclose(out);
        out = nullptr;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}

int vesk_safe_save::open(std::string *reason) {
    discard();
    // mkostemp replaces the six X's in place. The unique name sits beside the target, so the
    // rename stays within one file system.
    std::string name = target + ".XXXXXX";
    int fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0) {
        set_reason(reason, "unable to create a temporary file for", target, errno);
        return 0;
    }
    temporary = name;
    // A replaced file keeps its permissions; a new one is private (0600).
    struct stat old_file;
    // mkostemp creates the file as 0600; when stat finds no old file, that mode stays.
    if (::stat(target.c_str(), &old_file) == 0)
        ::fchmod(fd, old_file.st_mode & 07777);
    out = ::fdopen(fd, "wb");
    if (!out) {
        // errno is saved before close can change it. discard then unlinks the temporary; out is
        // null, so it closes nothing.
        int error = errno;
        ::close(fd);
        set_reason(reason, "unable to open a temporary file for", target, error);
        discard();
        return 0;
    }
    return 1;
}

int vesk_safe_save::commit(int writer_failed, std::string *reason,
                           const std::function<bool(const std::string &)> &check) {
    if (!out) {
        set_reason(reason, "no temporary file open for", target, EBADF);
        return 0;
    }
    int error = 0;
    // A failed write reported by the caller may leave errno at 0, and EIO is used then.
    if (writer_failed || std::ferror(out))
        error = errno ? errno : EIO;
    else if (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0)
        error = errno;
    // The file is closed on every path and out is cleared, so discard never closes it twice.
    int close_result = std::fclose(out);
    out = nullptr;
    if (!error && close_result != 0)
        error = errno;
    // The check reads the complete, closed temporary before it can replace anything.
    if (!error && check && !check(temporary)) {
        set_reason(reason, "the written copy did not read back the same for", target, EIO);
        discard();
        return 0;
    }
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        set_reason(reason, "unable to write", target, error);
        discard();
        return 0;
    }
    // Cleared so that the destructor's discard leaves the renamed file alone.
    temporary.clear();
    sync_folder_of(target);
    return 1;
}
