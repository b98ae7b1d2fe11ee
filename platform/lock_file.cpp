// flock-based lock file.
#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int vesk_create_and_lock_file(const char *path) {
    if (!path)
        return -1;
    int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // A link in the lock file's place is not followed (O_NOFOLLOW), so the
    // truncation below cannot reach a file elsewhere.
    // Truncating before the lock is held would wipe a running holder's file.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int vesk_unlock_and_close_file(int fd) {
    if (fd < 0)
        return 0;
    int unlocked = flock(fd, LOCK_UN) == 0;
    ::close(fd);
    return unlocked;
}
