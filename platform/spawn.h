// Starting helper programs without a shell.
#pragma once

// Runs program (looked up on PATH) with the given argument vector (argv[0]
// first, null-terminated), without a shell and with standard input from
// /dev/null. The child is reaped by a detached thread. Returns 1 when the
// program was started, 0 otherwise.
int vesk_spawn_detached(const char *program, const char *const argv[]);
