// Process signal set-up: SIGPIPE ignored, and SIGTERM/SIGINT turned into a
// flag the main loop polls so shutdown runs its normal, orderly path.
#pragma once

void platform_ignore_sigpipe();
// A write past the file size limit fails with EFBIG instead of ending the
// process.
void platform_ignore_file_size_signal();
void platform_install_shutdown_signals();
// Called from the signal handler after the flag is set, so a sleeping main
// loop wakes; it must be async-signal-safe. Null for none.
void platform_set_shutdown_wake(void (*wake)());
// 1 once after a shutdown signal arrived (clears the flag).
int platform_take_shutdown_request();
