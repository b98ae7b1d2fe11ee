// The automation rules of a character and their XML form.
#include "config/automation_rules.h"

#include "config/xml_reader.h"
#include "config/xml_writer.h"
#include "core/word_utils.h"

#include <algorithm>
#include <atomic>

namespace {

// Shared by all lists and starting at 1. A touched list therefore never keeps the default revision
// 0, and no two touches get the same value, even across threads.
std::atomic<uint64_t> next_revision{1};

struct kind_name {
    automation_kind kind;
    const char *name;
};

// One table serves both directions of the kind/name mapping, so a new kind needs only a new row
// here.
const kind_name kind_names[] = {
    {automation_kind::highlight, "highlight"},
    {automation_kind::gag, "gag"},
    {automation_kind::trigger, "trigger"},
    {automation_kind::alias, "alias"},
};

// Size of the tag and text buffers that read_xml reads into.
const int text_buffer = 4096;

} // namespace

// Any kind not found in the table falls back to "trigger".
const char *automation_kind_name(automation_kind kind) {
    for (const kind_name &k : kind_names)
        if (k.kind == kind)
            return k.name;
    return "trigger";
}

// When no name matches, kind is left as it was and false is returned.
bool automation_kind_from_name(const char *name, automation_kind &kind) {
    for (const kind_name &k : kind_names) {
        if (word_equal(name, k.name)) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// Even a new empty list takes a revision of its own.
automation_rule_list::automation_rule_list() { touch(); }

// The copy gets a fresh revision instead of the source's, so a compiled form built for the source
// is seen as stale for the copy.
automation_rule_list::automation_rule_list(const automation_rule_list &other) : rules(other.rules) { touch(); }

automation_rule_list &automation_rule_list::operator=(const automation_rule_list &other) {
    // Self-assignment changes nothing, so the list keeps its revision.
    if (this != &other) {
        rules = other.rules;
        touch();
    }
    return *this;
}

void automation_rule_list::touch() { rev = next_revision.fetch_add(1); }

void automation_rule_list::add(const automation_rule &rule) {
    rules.push_back(rule);
    touch();
}

// n counts only rules of the given kind, starting from 1, so n of 0 never matches. For example,
// with [trigger, alias, trigger], remove(trigger, 2) erases index 2. The revision changes only
// when a rule was removed.
bool automation_rule_list::remove(automation_kind kind, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < rules.size(); i++) {
        if (rules[i].kind == kind && ++seen == n) {
            rules.erase(rules.begin() + long(i));
            touch();
            return true;
        }
    }
    return false;
}

void automation_rule_list::clear() {
    rules.clear();
    touch();
}

// Unlike remove, the index counts every rule regardless of kind.
bool automation_rule_list::replace(size_t index, const automation_rule &rule) {
    if (index >= rules.size())
        return false;
    rules[index] = rule;
    touch();
    return true;
}

bool automation_rule_list::erase(size_t index) {
    if (index >= rules.size())
        return false;
    rules.erase(rules.begin() + long(index));
    touch();
    return true;
}

// Each rule is an element named by its kind; unknown elements and rules
// without a pattern are skipped, over-long texts are cut to their limits.
void automation_rule_list::read_xml(vesk_xml_reader &reader) {
    char tag[text_buffer];
    char text[text_buffer];
    // Rules already in the list are replaced by those read, not added to.
    rules.clear();
    while (reader.read_tag(tag, sizeof tag)) {
        automation_rule rule;
        if (!automation_kind_from_name(tag, rule.kind)) {
            reader.skip_data();
            continue;
        }
        // Reads the rule's children until read_tag reports the end of this rule's element.
        while (reader.read_tag(tag, sizeof tag)) {
            int value = 0;
            if (word_equal(tag, "pattern")) {
                // The text is stored whole and then cut; for example, a 500-character pattern
                // keeps its first 400.
                if (reader.read_data(text, sizeof text))
                    rule.pattern.assign(text).resize(std::min(rule.pattern.size(), automation_rule::max_pattern));
            } else if (word_equal(tag, "action")) {
                if (reader.read_data(text, sizeof text))
                    rule.action.assign(text).resize(std::min(rule.action.size(), automation_rule::max_action));
            } else if (word_equal(tag, "sound")) {
                // The sound shares the pattern's 400-character limit.
                if (reader.read_data(text, sizeof text))
                    rule.sound.assign(text).resize(std::min(rule.sound.size(), automation_rule::max_pattern));
            } else if (word_equal(tag, "regex")) {
                // Any nonzero number reads as true.
                if (reader.read_data(&value))
                    rule.regex = value != 0;
            } else if (word_equal(tag, "match_case")) {
                if (reader.read_data(&value))
                    rule.match_case = value != 0;
            } else {
                reader.skip_data();
            }
        }
        if (!rule.pattern.empty())
            rules.push_back(rule);
    }
    // The revision changes even when the element held no rules.
    touch();
}

// Writes the enclosing "automation_list" element itself, whereas read_xml expects its caller to
// have read that tag already.
void automation_rule_list::write_xml(vesk_xml_writer &writer) const {
    writer.write_tag("automation_list", 1);
    for (const automation_rule &rule : rules) {
        const char *name = automation_kind_name(rule.kind);
        writer.write_tag(name, 1);
        writer.write_leaf("pattern", rule.pattern.c_str());
        // Flags are written as 0 or 1, which read_xml turns back into the same bools.
        writer.write_leaf("regex", rule.regex ? 1 : 0);
        writer.write_leaf("match_case", rule.match_case ? 1 : 0);
        writer.write_leaf("action", rule.action.c_str());
        // An empty sound is left out. read_xml leaves sound empty when the element is absent, so
        // the rule reads back the same.
        if (!rule.sound.empty())
            writer.write_leaf("sound", rule.sound.c_str());
        writer.end_tag(name, 1);
    }
    writer.end_tag("automation_list", 1);
}
