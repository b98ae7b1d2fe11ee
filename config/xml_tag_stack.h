// Stack of open element names shared by the XML reader and writer; it checks
// the nesting and decides which element a closing tag closes.
#pragma once

#include <string>
#include <vector>

class vesk_xml_tag_stack {
  public:
    // Names longer than this are cut.
    static const size_t max_name = 999;

    void push(const char *name);
    // Removes the top name into `name` (when not null); 0 when the stack is empty.
    int pop(std::string *name);
    const std::string *top() const { return names.empty() ? nullptr : &names.back(); }
    size_t depth() const { return names.size(); }
    int empty() const { return names.empty(); }

  private:
    std::vector<std::string> names;
};
