// Directory and file helpers.
#pragma once

#include <cstdint>

struct string_buffer;

struct vesk_file_info {
    int is_directory;
    int is_regular_file;
    int64_t size;              // bytes
    int64_t modification_time; // seconds since 1970
};

// Creates every directory of path up to its last separator ('/' or '\');
// the text after the last separator is not created. On failure the failing
// prefix is appended to reason (when given).
int vesk_recursive_mkdir(const char *path, int mode, string_buffer *reason);
// Creates the directory and proves it writable by creating and deleting a
// probe file in it.
int vesk_create_and_check_writeable_directory(const char *path, int mode, string_buffer *reason);
int vesk_filename_get_file_info(const char *path, vesk_file_info *out);
int vesk_filename_is_regular_file(const char *path);
