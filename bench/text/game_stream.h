// A coloured game-text stream for the benchmark: the recorded sessions of
// the shared corpus (test input only, never shipped) with colour codes added
// by kind of line, or generated words when the corpus is not there.
#pragma once

#include <string>

struct game_stream {
    std::string bytes;
    long lines = 0;
    bool from_corpus = false;
};

// At least `lines` lines, CRLF ends, a colour change about every 15 characters.
game_stream make_game_stream(const std::string &corpus_dir, long lines);
