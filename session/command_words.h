// First-word matching for typed commands: case-blind prefix and whole-word
// tests on the characters up to the first blank, tab or newline.
#pragma once

// Length of the first word of line.
int command_first_word_length(const char *line);

// The first word is a prefix of keyword at least minimum characters long, or
// the whole keyword; a longer word never matches.
bool command_word_abbrev(const char *line, const char *keyword, int minimum);

// The same test against each blank-separated keyword of list.
bool command_word_list_abbrev(const char *line, const char *list, int minimum);

// The first word equals keyword, ignoring case.
bool command_word_equal(const char *line, const char *keyword);

// The rest of the line after the first word and the blanks that follow it;
// null when nothing follows.
const char *command_next_arg(const char *line);
