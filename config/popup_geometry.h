// Saved positions and sizes of the server's popup windows, one entry per
// popup name (exact, case-sensitive), kept with the character configuration.
#pragma once

#include <string>
#include <vector>

struct popup_geometry {
    static const size_t max_name = 99;

    std::string name;
    int x = 48;
    int y = 48;
    int columns = 0; // size in text cells: kept in memory only
    int lines = 0;
    int width = 0; // pixels; 0 means no saved size
    int height = 0;

    void set_name(const char *text);
};

class popup_geometry_list {
  public:
    // The entry of that name, or one with the defaults and the name.
    popup_geometry lookup(const char *name) const;
    // Replaces the entry of that name, or puts a new one at the front.
    void store(const popup_geometry &entry);
    // Appends behind the others (file order is kept when loading).
    void add_back(const popup_geometry &entry) { entries.push_back(entry); }
    void clear() { entries.clear(); }
    const std::vector<popup_geometry> &all() const { return entries; }

  private:
    std::vector<popup_geometry> entries; // front first
};
