// Checks on server-given names and safe opening of soundpack files.
#include "audio/soundpack_paths.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int soundpack_name_is_safe(const char *name) {
    if (!name || !*name || name[0] == '/')
        return 0;
    for (const char *c = name; *c; c++) {
        unsigned char u = static_cast<unsigned char>(*c);
        if (u < 32 || u == 127 || u == '\\')
            return 0;
    }
    // Every component between slashes: never "..".
    const char *part = name;
    while (*part) {
        const char *end = std::strchr(part, '/');
        size_t length = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return 0;
        if (!end)
            break;
        part = end + 1;
    }
    return 1;
}

FILE *open_regular_file(const char *path) {
    if (!path || !*path)
        return nullptr;
    // Non-blocking so that a FIFO never stalls the open; the type is checked
    // on the opened descriptor, so a file swapped in between is caught.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

int is_existing_regular_file(const char *path) {
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}
