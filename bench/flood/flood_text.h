// Realistic coloured game text for the flood benchmark: real session logs,
// each line coloured by its kind the way the game server does, repeated to
// the size wanted and ended by a marker line.
#pragma once

#include <string>

// The line that ends every flood; a client has shown everything once it
// shows this.
extern const char flood_end_marker[];

// The session logs: the first folder of <source>/../shared/corpus, or of the
// corpus one level further up (a worktree). Empty when none is found.
std::string find_flood_corpus(const char *source_dir);

// Builds at least target_bytes of coloured text from the logs in corpus_dir
// (or from generated lines when it holds none), marker line last. Returns the
// number of lines.
long build_flood_text(const std::string &corpus_dir, size_t target_bytes, std::string &out);

// One line of game output, coloured by kind with single-parameter ANSI codes;
// ';' is doubled as the tagged text protocol wants.
void colour_game_line(const std::string &line, std::string &out);
