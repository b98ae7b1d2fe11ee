// Names the server gives for sounds and music, and the files they may name:
// only regular files inside the soundpack folders.
#pragma once

#include <cstdio>

// 1 when the name stays inside the folder it is looked up in: not empty, not
// absolute, no ".." component, no backslash, no control characters.
int soundpack_name_is_safe(const char *name);

// Opens a regular file for binary reading; null for a missing file, a
// folder, a device or a FIFO (never blocks on one).
FILE *open_regular_file(const char *path);

// 1 when the path names an existing regular file.
int is_existing_regular_file(const char *path);
