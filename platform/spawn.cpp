// posix_spawnp with a reaper thread.
#include "platform/spawn.h"

#include "platform/thread.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Waits for the one child, retrying on EINTR, so it does not stay a zombie. The status is
// discarded.
void reap(void *raw) {
    pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(raw));
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

int vesk_spawn_detached(const char *program, const char *const argv[]) {
    if (!program || !argv || !argv[0])
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    // Only standard input is redirected, so stdout and stderr are inherited. argv is cast because
    // posix_spawnp takes non-const pointers.
    int rc = posix_spawnp(&pid, program, &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return 0;
    // The pid travels through the pointer argument. If no thread starts, the child is reaped here,
    // which blocks the caller until the program exits.
    if (!vesk_start_thread("reaper", reap, reinterpret_cast<void *>(static_cast<intptr_t>(pid))))
        reap(reinterpret_cast<void *>(static_cast<intptr_t>(pid)));
    return 1;
}
