// Popup geometry list.
#include "config/popup_geometry.h"

// A null text becomes an empty name, and a name longer than max_name is cut to max_name
// characters, so stored names never exceed that length.
void popup_geometry::set_name(const char *text) {
    name = text ? text : "";
    if (name.size() > max_name)
        name.resize(max_name);
}

popup_geometry popup_geometry_list::lookup(const char *name) const {
    popup_geometry result;
    // The name is cut the same way a stored name is, so a name longer than max_name still finds
    // its entry. A miss returns the default geometry carrying that name.
    result.set_name(name);
    for (const popup_geometry &entry : entries)
        if (entry.name == result.name)
            return entry;
    return result;
}

void popup_geometry_list::store(const popup_geometry &entry) {
    for (popup_geometry &existing : entries) {
        if (existing.name == entry.name) {
            existing = entry;
            return;
        }
    }
    // A name not yet in the list goes before all older entries.
    entries.insert(entries.begin(), entry);
}
