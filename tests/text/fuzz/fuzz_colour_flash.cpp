// Fuzz target: arbitrary text as a colour flash ("<start> <end> <ticks>
// [<colour> <ticks>] ..."), which the server and the player start. A parsed
// flash must keep every duration within its limit and run for the firings
// it announces; the tick after them empties the list again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "text/vesk_colour_flash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size > 4096)
        return 0;
    const std::string text = std::string(reinterpret_cast<const char *>(data), size).c_str();
    GetColorFromHexString(text.c_str());
    colour_flash flash;
    if (!parse_colour_flash_text(text.c_str(), flash))
        return 0;
    if (flash.steps.empty())
        abort();
    for (const colour_flash::step &s : flash.steps)
        if (s.duration < 0 || s.duration > colour_flash_max_ticks || s.elapsed != 0)
            abort();
    const long long firings = colour_flash_firings(flash);
    if (firings < 1 || firings > (long long)flash.steps.size() * (colour_flash_max_ticks + 1))
        abort();
    if (firings > 200000)
        return 0; // long, but no different
    // The flash runs for its firings; the tick after them drops it and
    // paints the normal background.
    colour_flash_list list;
    list.add(flash);
    const vesk_rgb normal(1, 2, 3);
    for (long long i = 0; i < firings; i++) {
        if (list.empty())
            abort();
        list.tick(normal);
    }
    const vesk_rgb last = list.tick(normal);
    if (!list.empty() || last.r != normal.r || last.g != normal.g || last.b != normal.b)
        abort();
    return 0;
}
