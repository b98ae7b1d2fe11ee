// One named command history: slot 1 holds the line being edited while the
// player browses, slots 2..101 the submitted commands, newest in slot 2.
#pragma once

#include <string>
#include <vector>

class history_set {
  public:
    static const int slot_count = 102;
    static const int first_entry = 2;
    static const int last_slot = slot_count - 1;

    explicit history_set(const char *name);

    const std::string &name() const { return set_name; }
    // An empty text means the slot is empty; slots 0 and 1 always exist.
    const std::string &slot(int index) const;
    void set_slot(int index, const std::string &text);
    // Puts text into slot 2, moving every entry one slot older; the entry in
    // the last slot drops out.
    void insert_newest(const std::string &text);

    int position = 1;

  private:
    std::string set_name;
    std::vector<std::string> slots;
};
