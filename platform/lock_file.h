// Exclusive lock file (flock) for a worker that must run once per folder.
#pragma once

// Opens or creates path for reading and writing, takes an exclusive
// non-blocking lock and only then truncates it. Returns the descriptor, or
// -1 when the file cannot be created or is locked by someone else (then the
// file is left untouched).
int vesk_create_and_lock_file(const char *path);
// Unlocks and closes; 1 when the unlock succeeded.
int vesk_unlock_and_close_file(int fd);
