// The one text encoding inside the text displays: the client's 8-bit text,
// which is printable ASCII plus tab and line ends (the font has glyphs for
// nothing else). Game text arrives as bytes and its parsers show every byte
// from 128 as "."; the client's own messages are UTF-8 (file names, texts
// from the server's string fields) and are transliterated on their way in,
// as `to_client_text` does for everything the client sends. Copying turns the
// stored bytes into Unicode one byte a character.
#pragma once

#include <cstddef>
#include <string>

// UTF-8 to display text: ASCII kept, other characters transliterated (or
// "."), control characters other than tab and line ends dropped.
std::string display_text_from_utf8(const char *text, size_t length);

// Display text to UTF-8 for the clipboard; a byte from 128, which the
// display shows as a ".", copies as one too.
std::string display_text_to_utf8(const char *text, size_t length);
inline std::string display_text_to_utf8(const std::string &text) {
    return display_text_to_utf8(text.data(), text.size());
}
