// Word matching and cutting for commands, protocol names and service names.
// White space is ' ', '\t' and '\n'; a word ends at white space or the end.
// Null arguments give the failure result.
#pragma once

// The first words of a and b are equal ignoring ASCII case (400 characters at most).
int word_equal(const char *a, const char *b);
// Length of input's first word when it is a case-insensitive prefix of word, else 0.
int word_prefix(const char *input, const char *word);
// word_prefix with a minimum abbreviation: a shorter input word matches only
// when the command also ends there.
int word_abbrev(const char *input, const char *command, int minimum);
// word_abbrev against each space-separated word of list.
int word_list_abbrev(const char *input, const char *list, int minimum);
// The first word of input equals (ignoring case) one word of list.
int word_list_contains(const char *input, const char *list);

// Start of the word after the first one, or null.
const char *next_arg(const char *text);
// Start of the last word; the text itself when it has one word or none.
const char *last_arg(const char *text);
// The character after the first line end ("\r\n" and "\n\r" count as one), or null.
const char *next_line(const char *text);

// 1 when text starts with a digit or a sign and a digit; the value goes to out.
int parse_int(const char *text, int *out);
// 1 when src fit into size bytes; otherwise cut, terminated and reported.
int safe_strcpy(char *dest, const char *src, int size);
