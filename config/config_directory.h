// The per-user configuration directory "SableRune": found or created with
// mode 0700, proved writable and made the working directory at boot. Every
// relative file name of the client (log, configurations) lands in it.
#pragma once

struct string_buffer;

// Finds or creates the directory; 1 on success. Set once per process.
int vesk_client_set_up_config_directory(const char *base);
// Set-up, then chdir into it; on failure appends a one-line reason.
int vesk_client_cd_to_config_directory(const char *base, string_buffer &reason);
// The directory's path, or null before the set-up.
const char *vesk_client_get_config_directory();
// Creates a folder (with parents, mode 0700) when needed and checks that a
// file can be created in it.
int vesk_client_check_config_subdirectory(const char *path);

// Parent folder of the configuration directory from the environment: APPDATA
// when set, else XDG_CONFIG_HOME when absolute, else $HOME/.config. Empty
// when none of them can be used.
const char *vesk_client_config_parent(char *buffer, int size);

// Forgets the directory so a test (or a later set-up) can choose again.
void vesk_client_forget_config_directory();
