// The rules dialog's model without the toolkit: a working copy of the
// character's highlights, gags, triggers and aliases, listed by kind and
// edited one rule at a time with the checks the "//" commands use; the
// window hands the copy back to main_window_logic::save_automation_rules.
#pragma once

#include "config/automation_rules.h"

#include <string>
#include <vector>

class automation_editor {
  public:
    // The kinds in the order the dialog offers them.
    static constexpr int kind_count = 4;
    static automation_kind kind_at(int index);
    static int index_of_kind(automation_kind kind);
    // "Aliases", "Triggers", ...: the kind's name in the dialog.
    static const char *kind_label(automation_kind kind);
    // The label of the rule's action field ("Commands", "Colour"), or null
    // when the kind has none (a gag).
    static const char *action_label(automation_kind kind);
    // Triggers may play a sound; aliases are words, never regular expressions.
    static bool has_sound(automation_kind kind) { return kind == automation_kind::trigger; }
    static bool has_regex(automation_kind kind) { return kind != automation_kind::alias; }

    explicit automation_editor(const automation_rule_list &rules);

    // Lists the rules of another kind.
    void choose_kind(automation_kind kind) { current = kind; }
    automation_kind kind() const { return current; }
    // The current kind's rules, one line each as "//alias list" shows them.
    std::vector<std::string> rows() const;
    // The rule of a row; an empty rule of the current kind when out of range.
    automation_rule rule_at(int row) const;

    // Each answers "" when done, otherwise why not (the rule is refused
    // whole, the list unchanged). The rule takes the current kind.
    std::string add(automation_rule rule);
    std::string replace(int row, automation_rule rule);
    bool remove(int row);
    // The form as the player leaves it: a rule typed but not added is added,
    // a row changed but not replaced is replaced, an empty pattern with no
    // row is nothing.
    std::string commit_form(int row, const automation_rule &form);

    // The row of the last rule added or replaced (to select it), -1 if none.
    int last_row() const { return last; }
    bool changed() const { return edited; }
    const automation_rule_list &rules() const { return list; }

  private:
    static constexpr size_t none = size_t(-1);
    size_t index_of(int row) const;
    int row_of(size_t index) const;

    automation_rule_list list;
    automation_kind current = automation_kind::alias;
    bool edited = false;
    int last = -1;
};
