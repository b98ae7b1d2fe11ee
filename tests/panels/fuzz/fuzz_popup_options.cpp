// Fuzz target: arbitrary text as a popup's options word list. The parser's
// answer for the whole list must be the union of its answers for each word
// alone, must not change when the letters change case, and a known word
// added at the end must set its switch and leave the others as they were.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "panels/popup_model.h"

namespace {

bool same(const popup_options &a, const popup_options &b) {
    return a.noscroll == b.noscroll && a.nowrap == b.nowrap && a.menuonly == b.menuonly;
}

bool separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size > 4096)
        return 0;
    // Option texts end at their first zero byte.
    const std::string text = std::string(reinterpret_cast<const char *>(data), size).c_str();
    const popup_options all = parse_popup_options(text.c_str());

    popup_options joined;
    std::string word;
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && !separator(text[i])) {
            word += text[i];
            continue;
        }
        if (!word.empty()) {
            const popup_options one = parse_popup_options(word.c_str());
            joined.noscroll |= one.noscroll;
            joined.nowrap |= one.nowrap;
            joined.menuonly |= one.menuonly;
        }
        word.clear();
    }
    if (!same(all, joined))
        abort();

    std::string swapped = text;
    for (char &c : swapped) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 128 && std::isalpha(u))
            c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
    }
    if (!same(all, parse_popup_options(swapped.c_str())))
        abort();

    const char *known[] = {"noscroll", "NoWrap", "MENUONLY"};
    for (int k = 0; k < 3; k++) {
        const std::string separated = text + (k == 1 ? "\t" : k == 2 ? "\n" : " ") + known[k];
        const popup_options more = parse_popup_options(separated.c_str());
        popup_options expected = all;
        (k == 0 ? expected.noscroll : k == 1 ? expected.nowrap : expected.menuonly) = true;
        if (!same(more, expected))
            abort();
    }
    if (!same(parse_popup_options(nullptr), popup_options()))
        abort();
    return 0;
}
