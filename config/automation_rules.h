// The player's automation of one character: highlights, gags, triggers and
// aliases, kept with the character configuration ("automation_list", an
// element older readers skip).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class vesk_xml_reader;
class vesk_xml_writer;

enum class automation_kind { highlight, gag, trigger, alias };

struct automation_rule {
    static constexpr size_t max_pattern = 400;
    static constexpr size_t max_action = 2000;

    automation_kind kind = automation_kind::trigger;
    // A plain text found anywhere in the line, or a regular expression; for
    // an alias the word typed.
    std::string pattern;
    bool regex = false;
    bool match_case = false;
    // Highlight: a colour name; trigger and alias: commands separated by ';'.
    std::string action;
    // Trigger: a soundpack sound played when it fires.
    std::string sound;
};

// The element name of a kind in files and its word in client commands.
const char *automation_kind_name(automation_kind kind);
bool automation_kind_from_name(const char *name, automation_kind &kind);

class automation_rule_list {
  public:
    automation_rule_list();
    automation_rule_list(const automation_rule_list &other);
    automation_rule_list &operator=(const automation_rule_list &other);

    const std::vector<automation_rule> &all() const { return rules; }
    void add(const automation_rule &rule);
    // Removes the n-th rule of a kind (from 1); false when there is none.
    bool remove(automation_kind kind, size_t n);
    void clear();
    // Replaces the rule at an index into all(); false when out of range.
    bool replace(size_t index, const automation_rule &rule);
    bool erase(size_t index);
    // Changes with every edit, and no two lists share a value, so a compiled
    // form knows when it is stale.
    uint64_t revision() const { return rev; }

    // The "automation_list" element's children.
    void read_xml(vesk_xml_reader &reader);
    void write_xml(vesk_xml_writer &writer) const;

  private:
    void touch();
    std::vector<automation_rule> rules;
    uint64_t rev = 0;
};
