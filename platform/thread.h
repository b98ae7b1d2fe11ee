// Detached worker threads.
#pragma once

// Starts a detached thread running function(argument). The name labels the
// thread for debuggers (first 15 characters). Returns 1, or 0 when the
// thread could not be started.
int vesk_start_thread(const char *name, void (*function)(void *), void *argument);
