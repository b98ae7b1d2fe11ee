// Stack of open element names.
#include "config/xml_tag_stack.h"

// A null name is pushed as empty. A name over max_name characters is cut, so no entry is longer
// than 999.
void vesk_xml_tag_stack::push(const char *name) {
    std::string entry(name ? name : "");
    if (entry.size() > max_name)
        entry.resize(max_name);
    names.push_back(std::move(entry));
}

int vesk_xml_tag_stack::pop(std::string *name) {
    if (names.empty())
        return 0;
    if (name)
        *name = std::move(names.back());
    names.pop_back();
    return 1;
}
