// Popup options, sizes, positions and the popup registry.
#include "panels/popup_model.h"

#include "core/log.h"
#include "core/word_utils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Null gives the all-false defaults. A word matching none of the three names is ignored, and a
// repeated word only sets its flag again, so "nowrap junk nowrap" yields just nowrap.
popup_options parse_popup_options(const char *options) {
    popup_options o;
    if (!options)
        return o;
    const char *p = options;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            p++;
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n')
            p++;
        // Trailing separators leave no word after the skip, and this ends the scan rather than
        // looping on an empty word.
        if (p == start)
            break;
        std::string word(start, size_t(p - start));
        if (word_equal(word.c_str(), "noscroll"))
            o.noscroll = true;
        else if (word_equal(word.c_str(), "nowrap"))
            o.nowrap = true;
        else if (word_equal(word.c_str(), "menuonly"))
            o.menuonly = true;
    }
    return o;
}

int popup_columns(int columns) { return columns < 1 ? 80 : columns; }
int popup_lines(int lines) { return lines < 1 ? 24 : lines; }

// Both saved sizes must be positive to be used; otherwise both come from the cells. For example,
// 80 columns of 8 px and 24 lines of 16 px give 640 by 24 * 16 + 8 = 392, the extra half line
// going below the text.
void popup_window_size(int saved_width, int saved_height, int columns, int lines, int cell_width, int line_height,
                       const popup_area &work, int *width, int *height) {
    int64_t w, h;
    if (saved_width > 0 && saved_height > 0) {
        w = saved_width;
        h = saved_height;
    } else {
        w = int64_t(popup_columns(columns)) * std::max(cell_width, 1);
        h = int64_t(popup_lines(lines)) * std::max(line_height, 1) + std::max(line_height, 1) / 2;
    }
    // The floor of 1 keeps a zero or negative work area from yielding a size below 1, and the
    // 64-bit values are clamped before they are narrowed to int.
    const int64_t max_w = std::max(work.width, 1), max_h = std::max(work.height, 1);
    *width = int(std::min(std::max<int64_t>(w, 1), max_w));
    *height = int(std::min(std::max<int64_t>(h, 1), max_h));
}

// The x range keeps at least half the window on the display. With width 200 on a 1024 display,
// half is 100 and x may run from -99 to 923, so 924 becomes 48. y must be at least 0 and below
// display_height - 20.
bool popup_open_position(int *x, int *y, int width, int display_width, int display_height) {
    bool changed = false;
    const int64_t half = width / 2;
    if (int64_t(*x) < 1 - half || int64_t(*x) >= int64_t(display_width) - half) {
        if (log_level >= 2)
            log_printf("Warning in vesk_popup_button::toggle_state(), X value %d too near display edge %d, "
                       "resetting.\n",
                       *x, display_width);
        *x = 48;
        changed = true;
    }
    if (*y < 0 || int64_t(*y) >= int64_t(display_height) - 20) {
        if (log_level >= 2)
            log_printf("Warning in vesk_popup_button::toggle_state(), Y value %d too near display edge %d, "
                       "resetting.\n",
                       *y, display_height);
        *y = 48;
        changed = true;
    }
    return changed;
}

// Cuts the name to popup_name_capacity - 1 characters. The name must not be null, since its length
// is taken with strlen.
std::string popup_registry::kept_name(const char *name) {
    return std::string(name, std::min(std::strlen(name), size_t(popup_name_capacity - 1)));
}

// The name is compared after cutting, so a duplicate that differs only beyond 399 characters is
// refused too. serial counts every add and survives clear. The entry is owned here, and the
// returned pointer lives until clear.
popup_entry *popup_registry::add(const char *name, bool menu_only) {
    if (!name || !*name || find(name))
        return nullptr;
    auto entry = std::make_unique<popup_entry>();
    entry->name = kept_name(name);
    entry->menu_only = menu_only;
    entry->serial = ++created;
    // Ids run from first_id to last_id inclusive. With 100 and 115, the first sixteen popups get
    // 100 to 115 and later ones keep menu_id 0.
    if (first_id + items_made <= last_id) {
        entry->menu_id = first_id + items_made;
        items_made++;
    } else if (log_level >= 2) {
        log_printf("vesk_mw::add_popup_menu_item : too many popup windows!\n");
    }
    entries.push_back(std::move(entry));
    return entries.back().get();
}

popup_entry *popup_registry::find(const char *name) const {
    if (!name)
        return nullptr;
    // Names are kept cut to the capacity, so two long names that differ
    // only beyond it name the same popup.
    const std::string kept = kept_name(name);
    for (const auto &e : entries)
        if (e->name == kept)
            return e.get();
    return nullptr;
}

std::vector<popup_entry *> popup_registry::bar() const {
    std::vector<popup_entry *> out;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (!(*it)->menu_only)
            out.push_back(it->get());
    return out;
}

std::vector<popup_entry *> popup_registry::all() const {
    std::vector<popup_entry *> out = bar();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if ((*it)->menu_only)
            out.push_back(it->get());
    return out;
}

// The order is rebuilt on each call, so bar buttons are counted before menu-only popups; n outside
// 1..size gives null.
popup_entry *popup_registry::nth(int n) const {
    std::vector<popup_entry *> order = all();
    if (n < 1 || n > int(order.size()))
        return nullptr;
    return order[size_t(n - 1)];
}

popup_entry *popup_registry::for_menu_id(int id) const {
    // Id 0 marks popups without a menu item, so it must not match any of them.
    if (id == 0)
        return nullptr;
    for (const auto &e : entries)
        if (e->menu_id == id)
            return e.get();
    return nullptr;
}

void popup_registry::clear() {
    // items_made is reset so menu ids start again from first_id. created is not reset, so serials
    // keep rising. Pointers returned by add dangle after this.
    entries.clear();
    items_made = 0;
}

button_rect popup_bar_place(int k, int x, int y, int height) {
    // Buttons are squares of side height - 7 (at least 1), set 4 px apart. With height 27 the side
    // is 20, and button 2 starts at x + 52.
    const int c = std::max(height - 7, 1);
    button_rect r;
    r.x = x + 4 + k * (c + 4);
    r.y = y + 4;
    r.width = r.height = c;
    r.shown = true;
    return r;
}
