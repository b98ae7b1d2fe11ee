// Reads one line of a file into a fixed buffer.
#pragma once

#include <cstdio>

// Reads up to the first '\n', '\r' or zero byte (consumed, not stored) or the
// end of file; stores at most size - 1 bytes and a terminator. Returns the
// number stored plus 1, or 0 at end of file. A "\r\n" pair yields an extra
// empty line.
int fget_line(FILE *file, char *buffer, int size);
