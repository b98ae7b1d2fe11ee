// The rules the automation's figures are measured with: 100 triggers and
// 10 highlights of words that many lines of a session hold.
#pragma once

#include "config/automation_rules.h"

// 100 triggers: most watch for words a session rarely shows, some for
// common ones, a few are regular expressions.
void add_bench_triggers(automation_rule_list &rules);
// 10 highlights of common words ("you", "north", "the king", ...).
void add_bench_highlights(automation_rule_list &rules);
