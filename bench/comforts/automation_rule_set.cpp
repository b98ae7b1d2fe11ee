// The benchmarks' triggers and highlights.
#include "bench/comforts/automation_rule_set.h"

#include <string>

namespace {

// Builds one rule from its four fields; callers that pass no regex flag get false.
automation_rule make_rule(automation_kind kind, const std::string &pattern, const std::string &action,
                          bool regex = false) {
    automation_rule r;
    r.kind = kind;
    r.pattern = pattern;
    r.action = action;
    r.regex = regex;
    return r;
}

} // namespace

void add_bench_triggers(automation_rule_list &rules) {
    // Counts from the list's size on entry, so rules already present do not count toward the 100
    // added here.
    const size_t first = rules.all().size();
    const char *common[] = {"tells you", "arrives from", "You are hungry", "leaves north", "You feel"};
    for (const char *c : common)
        rules.add(make_rule(automation_kind::trigger, c, "look"));
    const char *regexes[] = {"^([A-Za-z]+) whispers", "([0-9]+) gold coins$", "^You died", "^Quest: (.*)$",
                             "lightning bolt"};
    for (const char *r : regexes)
        rules.add(make_rule(automation_kind::trigger, r, "say $1", true));
    // Adds numbered triggers until this call has added 100 rules: after the 5 common and 5 regex
    // rules, 90 remain, with patterns "the rune of 0 glows", "the rune of 7919 glows" and so on,
    // so no two repeat.
    for (int i = 0; rules.all().size() - first < 100; i++)
        rules.add(
            make_rule(automation_kind::trigger, "the rune of " + std::to_string(i * 7919) + " glows", "touch rune"));
}

// Adds ten highlight rules, one per word, all with the action "yellow"; rules already in the list
// are not counted here.
void add_bench_highlights(automation_rule_list &rules) {
    const char *words[] = {"gold", "north", "south", "east", "west", "sword", "dragon", "you", "the king", "rune"};
    for (const char *w : words)
        rules.add(make_rule(automation_kind::highlight, w, "yellow"));
}
