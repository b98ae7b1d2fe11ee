// The server's popup windows without the toolkit: their options, their size
// in the work area, where an opened popup goes, the order of their buttons
// and which menu item belongs to which popup.
#pragma once

#include "panels/button_groups.h"

#include <memory>
#include <string>
#include <vector>

struct popup_options {
    bool noscroll = false;
    bool nowrap = false;
    bool menuonly = false;
};
// Blank-, tab- or newline-separated words, compared without regard to case.
popup_options parse_popup_options(const char *options);

// Columns and lines from the server: 80 and 24 for values below 1.
int popup_columns(int columns);
int popup_lines(int lines);

struct popup_area {
    int x = 0, y = 0, width = 0, height = 0;
};
// The window size for a popup: the saved pixel size when there is one, else
// the cells in the text font's cell size; never larger than the work area
// (computed in 64 bits, so huge cell counts cannot wrap) nor smaller than 1.
void popup_window_size(int saved_width, int saved_height, int columns, int lines, int cell_width, int line_height,
                       const popup_area &work, int *width, int *height);
// Where a popup goes when it is opened: a position too near the display's
// edges (or off it) becomes 48 on that axis. Returns whether it changed.
bool popup_open_position(int *x, int *y, int width, int display_width, int display_height);

constexpr int popup_name_capacity = 400;
constexpr int popup_command_capacity = 255;
constexpr int popup_menu_item_count = 16;

// One popup as the manager keeps it; the window side hangs off it.
struct popup_entry {
    std::string name;
    bool menu_only = false;
    int menu_id = 0; // 0: no menu item (the seventeenth popup and later)
    int serial = 0;  // order of creation
    void *window_side = nullptr;
};

class popup_registry {
  public:
    popup_registry(int first_menu_id, int last_menu_id) : first_id(first_menu_id), last_id(last_menu_id) {}
    // A new popup; none for an empty name or a name already there. The
    // popup gets the next menu id while there are ids left.
    popup_entry *add(const char *name, bool menu_only);
    popup_entry *find(const char *name) const;
    // The n-th popup counted from 1: the bar buttons newest first, then the
    // menu-only ones newest first (Control with a digit).
    popup_entry *nth(int n) const;
    // The popup whose menu item has this id.
    popup_entry *for_menu_id(int id) const;
    // Bar buttons, newest first.
    std::vector<popup_entry *> bar() const;
    // Every popup: the bar, then the menu-only ones, newest first.
    std::vector<popup_entry *> all() const;
    void clear();
    int menu_items_made() const { return items_made; }

  private:
    static std::string kept_name(const char *name);

    int first_id, last_id;
    int items_made = 0;
    int created = 0;
    std::vector<std::unique_ptr<popup_entry>> entries; // oldest first
};

// Button k of the popup bar at (x, y) and `height` high.
button_rect popup_bar_place(int k, int x, int y, int height);
