// The flood as a scenario of the test game server: one "text" statement per
// block of game text.
#pragma once

#include <cstddef>
#include <string>

// Writes `megabytes` MB (20 unless told) of coloured game text as a scenario
// file, in a child process so the benchmark's own peak memory stays the
// client's. 1 on success; the number of bytes of game text goes to
// text_bytes when it is given.
int write_flood_scenario(const std::string &path, size_t *text_bytes = nullptr, size_t megabytes = 20);
