// Fuzz target: arbitrary bytes as the server's popup creations. Each line is
// "NAME|OPTIONS|COLUMNS|LINES|SAVED_W|SAVED_H"; the registry must keep its
// menu ids unique and in range and count its popups consistently; every
// window size must fit the work area and every opening position keep the
// window reachable on the display.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "panels/popup_model.h"

namespace {

std::vector<std::string> split(const std::string &text, char at) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == at)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

int number(const std::vector<std::string> &fields, size_t i) {
    return i < fields.size() ? static_cast<int>(std::strtol(fields[i].c_str(), nullptr, 0)) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    const int first_id = 5000, last_id = 5015;
    popup_registry registry(first_id, last_id);
    const popup_area work{0, 0, 1280, 1024};
    std::string text(reinterpret_cast<const char *>(data), size > 20000 ? 20000 : size);
    for (const std::string &line : split(text, '\n')) {
        std::vector<std::string> f = split(line, '|');
        const popup_options options = parse_popup_options(f.size() > 1 ? f[1].c_str() : "");
        // The name as the registry keeps it: up to a NUL, cut to the capacity.
        std::string name = f[0].c_str();
        name.resize(std::min(name.size(), size_t(popup_name_capacity - 1)));
        const bool existed = registry.find(name.c_str()) != nullptr;
        popup_entry *added = registry.add(name.c_str(), options.menuonly);
        if ((added != nullptr) == (existed || name.empty()) || (added && added->name != name))
            abort();
        int width = 0, height = 0;
        popup_window_size(number(f, 4), number(f, 5), popup_columns(number(f, 2)), popup_lines(number(f, 3)), 7, 13,
                          work, &width, &height);
        if (width < 1 || height < 1 || width > work.width || height > work.height)
            abort();
        int x = number(f, 4), y = number(f, 5);
        popup_open_position(&x, &y, width, work.width, work.height);
        // At least half the window stays on the display across, its top row down.
        if (x < 1 - width / 2 || x >= work.width - width / 2 || y < 0 || y >= work.height - 20)
            abort();
    }
    std::set<int> ids;
    const std::vector<popup_entry *> all = registry.all();
    for (size_t n = 1; n <= all.size(); n++) {
        const popup_entry *e = registry.nth(static_cast<int>(n));
        if (!e || registry.find(e->name.c_str()) != e)
            abort();
        if (e->menu_id == 0)
            continue;
        if (e->menu_id < first_id || e->menu_id > last_id || !ids.insert(e->menu_id).second ||
            registry.for_menu_id(e->menu_id) != e)
            abort();
    }
    if (registry.nth(static_cast<int>(all.size()) + 1) != nullptr)
        abort();
    return 0;
}
