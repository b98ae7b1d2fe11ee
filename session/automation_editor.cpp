// The rules dialog's model: a working copy of the rules, edited by kind.
#include "session/automation_editor.h"

#include "session/automation.h"

namespace {

// clang-format off
const automation_kind kind_order[automation_editor::kind_count] = {
    automation_kind::alias, automation_kind::trigger, automation_kind::highlight, automation_kind::gag,
};
// clang-format on

bool same_rule(const automation_rule &a, const automation_rule &b) {
    // Two rules count as the same when these six fields all match; this lets an unchanged form be
    // skipped and lets add find the rule it just stored.
    return a.kind == b.kind && a.pattern == b.pattern && a.regex == b.regex && a.match_case == b.match_case &&
           a.action == b.action && a.sound == b.sound;
}

// What the form's kind cannot hold is dropped, so a hidden field never
// keeps a stale value.
automation_rule fitted(automation_rule rule, automation_kind kind) {
    rule.kind = kind;
    // Aliases never keep the regex flag, only triggers keep a sound, and gags, whose action_label
    // is null, keep no action.
    if (!automation_editor::has_regex(kind))
        rule.regex = false;
    if (!automation_editor::has_sound(kind))
        rule.sound.clear();
    if (!automation_editor::action_label(kind))
        rule.action.clear();
    return rule;
}

} // namespace

automation_kind automation_editor::kind_at(int index) {
    // An index outside 0..3 falls back to alias, the first kind offered.
    return index >= 0 && index < kind_count ? kind_order[index] : automation_kind::alias;
}

int automation_editor::index_of_kind(automation_kind kind) {
    for (int i = 0; i < kind_count; i++)
        if (kind_order[i] == kind)
            return i;
    // A kind missing from kind_order yields row 0 of the kind list.
    return 0;
}

const char *automation_editor::kind_label(automation_kind kind) {
    switch (kind) {
    case automation_kind::alias:
        return "Aliases";
    case automation_kind::trigger:
        return "Triggers";
    case automation_kind::highlight:
        return "Highlights";
    case automation_kind::gag:
        return "Gags";
    }
    // Reached only for a value outside the four enumerators.
    return "Rules";
}

const char *automation_editor::action_label(automation_kind kind) {
    switch (kind) {
    case automation_kind::alias:
    case automation_kind::trigger:
        return "Commands";
    case automation_kind::highlight:
        return "Colour";
    case automation_kind::gag:
        return nullptr;
    }
    return nullptr;
}

automation_editor::automation_editor(const automation_rule_list &rules) : list(rules) {}

size_t automation_editor::index_of(int row) const {
    if (row < 0)
        return none;
    // Counts only rules of the current kind; with [alias, trigger, alias] and current alias, row 1
    // maps to index 2, because seen is compared before it is incremented.
    int seen = 0;
    for (size_t i = 0; i < list.all().size(); i++)
        if (list.all()[i].kind == current && seen++ == row)
            return i;
    return none;
}

int automation_editor::row_of(size_t index) const {
    // The inverse of index_of: index 2 in [alias, trigger, alias] gives row 1, the number of alias
    // rules before it.
    int row = 0;
    for (size_t i = 0; i < index && i < list.all().size(); i++)
        if (list.all()[i].kind == current)
            row++;
    return row;
}

std::vector<std::string> automation_editor::rows() const {
    std::vector<std::string> out;
    for (const automation_rule &rule : list.all())
        if (rule.kind == current)
            out.push_back(automation::describe(rule));
    return out;
}

automation_rule automation_editor::rule_at(int row) const {
    size_t i = index_of(row);
    // An out-of-range row yields a blank rule of the current kind, so the form clears instead of
    // failing.
    if (i == none) {
        automation_rule empty;
        empty.kind = current;
        return empty;
    }
    return list.all()[i];
}

std::string automation_editor::add(automation_rule rule) {
    rule = fitted(rule, current);
    bool replaced = false;
    std::string problem = automation::store_rule(rule, list, replaced);
    if (!problem.empty())
        return problem;
    edited = true;
    // An alias may have replaced the one of its word; find where it is.
    for (size_t i = list.all().size(); i-- > 0;) {
        const automation_rule &r = list.all()[i];
        // store_rule does not report where the rule went, so it is found again by content;
        // scanning from the end picks the latest of identical rules.
        if (r.kind == current && same_rule(r, rule)) {
            last = row_of(i);
            break;
        }
    }
    return std::string();
}

std::string automation_editor::replace(int row, automation_rule rule) {
    size_t at = index_of(row);
    if (at == none)
        return "no rule is selected";
    rule = fitted(rule, current);
    std::string problem = automation::check_rule(rule);
    if (!problem.empty())
        return problem;
    if (rule.kind == automation_kind::alias) {
        // The row's own index is excluded, so an alias edited without changing its word does not
        // collide with itself.
        size_t other = automation::find_alias(list, rule.pattern, at);
        if (other != std::string::npos)
            return "there is already an alias \"" + list.all()[other].pattern + "\"";
    }
    // An identical rule leaves edited false, so changed() reports no edit.
    if (!same_rule(list.all()[at], rule)) {
        list.replace(at, rule);
        edited = true;
    }
    last = row;
    return std::string();
}

bool automation_editor::remove(int row) {
    size_t at = index_of(row);
    if (at == none)
        return false;
    list.erase(at);
    edited = true;
    // The removed row no longer exists, so nothing is left to select.
    last = -1;
    return true;
}

std::string automation_editor::commit_form(int row, const automation_rule &form) {
    automation_rule rule = fitted(form, current);
    // An existing row is replaced only when the form differs from it after fitting to the current
    // kind.
    if (index_of(row) != none) {
        if (same_rule(rule_at(row), rule))
            return std::string();
        return replace(row, rule);
    }
    // With no row selected, a form whose pattern, action and sound are all empty adds nothing;
    // anything else goes through add and its checks.
    if (rule.pattern.empty() && rule.action.empty() && rule.sound.empty())
        return std::string();
    return add(rule);
}
