// Conversions between the displays' text and UTF-8.
#include "text/display_text.h"

#include "core/client_text.h"

#include <vector>

std::string display_text_from_utf8(const char *text, size_t length) {
    if (!text || !length)
        return std::string();
    // A character of two or more bytes becomes at most three.
    std::vector<char> out(length * 2 + 2);
    const std::string source(text, length);
    const int n = to_client_text(source.c_str(), out.data(), int(out.size()));
    return std::string(out.data(), size_t(n));
}

std::string display_text_to_utf8(const char *text, size_t length) {
    std::string out(text ? text : "", text ? length : 0);
    for (char &c : out)
        if (static_cast<unsigned char>(c) >= 128)
            c = '.';
    return out;
}
