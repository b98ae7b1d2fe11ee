// Fuzz target: arbitrary bytes as the server's compressed manifest, and the
// same bytes as a local manifest's lines. Every entry handed out must have a
// name the folder may hold, a hash of at least ten characters and a size
// that is not negative.
#include "core/log.h"
#include "updater/file_manifest.h"
#include "updater/manifest_fetch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(const mzu_manifest_entry &e) {
    if (mzu_manifest_name_refusal(e.name.c_str()) || e.hash.size() < 10 || e.size < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size < 1)
        return 0;
    size_t step = 1 + data[0] % 64;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    size--;
    std::vector<mzu_manifest_entry> entries;
    {
        mzu_manifest_stream stream(entries);
        int ok = 1;
        for (size_t at = 0; at < size && ok; at += step)
            ok = stream.feed(bytes + at, (int)(size - at < step ? size - at : step));
        if (ok)
            stream.finish();
    }
    for (const mzu_manifest_entry &e : entries)
        check(e);
    // The same bytes as lines of text.
    std::string text(bytes, size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        mzu_manifest_entry e;
        if (line.find('\0') == std::string::npos &&
            mzu_parse_manifest_line(line.c_str(), "fuzz", e) == mzu_line_entry && e.size < 0)
            std::abort();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return 0;
}
