// Fuzz target: arbitrary bytes as a screen line the player clicks on. At
// every offset a found URL must cover the offset, lie inside the line and be
// the line's own text there; what goes to the browser must be an http, https
// or ftp URL without blanks or control bytes, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "text/vesk_url_detect.h"

namespace {

bool starts_with(const std::string &s, const char *prefix) {
    return s.compare(0, std::string(prefix).size(), prefix) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size > 2048)
        return 0;
    const std::string line(reinterpret_cast<const char *>(data), size);
    const int length = static_cast<int>(size);
    for (int offset = -1; offset <= length; offset++) {
        url_match m;
        if (!find_url_at(line.c_str(), length, offset, m))
            continue;
        if (m.start < 0 || m.end > length || m.start > offset || offset >= m.end ||
            m.text != line.substr(size_t(m.start), size_t(m.end - m.start)))
            abort();
        const std::string browser = url_for_browser(m.text);
        if (browser.empty())
            continue;
        if (!starts_with(browser, "http://") && !starts_with(browser, "https://") && !starts_with(browser, "ftp://"))
            abort();
        for (char c : browser)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
                abort();
    }
    return 0;
}
