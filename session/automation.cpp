// Highlights, gags, triggers and aliases: compiling the rules, judging
// lines, expanding aliases and the client commands that edit the rules.
#include "session/automation.h"

#include "core/vesk_time.h"
#include "text/vesk_ansi_interpreter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct colour_name {
    const char *name;
    int value;
};

// The names colour_by_name accepts; magenta is a second name for purple.
const colour_name colours[] = {
    {"red", ansi_m_red},       {"green", ansi_m_green},    {"yellow", ansi_m_yellow}, {"blue", ansi_m_blue},
    {"purple", ansi_m_purple}, {"magenta", ansi_m_purple}, {"cyan", ansi_m_cyan},     {"white", ansi_m_white},
};

// Lowers ASCII letters only; other bytes stay as they are.
std::string lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return text;
}

// Text that is all blanks gives "".
std::string trim(const std::string &text) {
    size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = text.find_last_not_of(" \t\r\n");
    return text.substr(a, b - a + 1);
}

// Commands separated by ';'; "\;" stays a semicolon. Empty ones are dropped.
std::vector<std::string> split_commands(const std::string &text, size_t most) {
    std::vector<std::string> out;
    std::string current;
    // The loop runs to i == size so the last command is flushed too: "say a\;b; smile ;;" gives
    // "say a;b" and "smile". At most most commands are kept, and later ones are dropped.
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
            current += ';';
            i++;
        } else if (i == text.size() || text[i] == ';') {
            std::string one = trim(current);
            if (!one.empty() && out.size() < most)
                out.push_back(one);
            current.clear();
        } else {
            current += text[i];
        }
    }
    return out;
}

// Splits on blanks and tabs; a run of them counts as one separator.
std::vector<std::string> split_words(const std::string &text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            break;
        size_t end = text.find_first_of(" \t", at);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// $0..$9 from groups, $* from all, $$ a dollar; tells whether any appeared.
std::string substitute(const std::string &text, const std::vector<std::string> &groups, const std::string &all,
                       bool &used) {
    std::string out;
    // "say $1 and $5" with groups ["k", "orc"] gives "say orc and ": a missing group adds nothing
    // but still sets used. "$$" does not set used, and a '$' before any other character or at the
    // end stays as it is.
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '$' && i + 1 < text.size()) {
            char n = text[i + 1];
            if (n >= '0' && n <= '9') {
                size_t g = size_t(n - '0');
                if (g < groups.size())
                    out += groups[g];
                used = true;
                i++;
                continue;
            }
            if (n == '*') {
                out += all;
                used = true;
                i++;
                continue;
            }
            if (n == '$') {
                out += '$';
                i++;
                continue;
            }
        }
        out += c;
    }
    return out;
}

const char *kind_title(automation_kind kind) {
    switch (kind) {
    case automation_kind::highlight:
        return "Highlight";
    case automation_kind::gag:
        return "Gag";
    case automation_kind::trigger:
        return "Trigger";
    case automation_kind::alias:
        return "Alias";
    }
    // Reached only for a value outside the four kinds.
    return "Rule";
}

const char *kind_plural(automation_kind kind) {
    switch (kind) {
    case automation_kind::highlight:
        return "highlights";
    case automation_kind::gag:
        return "gags";
    case automation_kind::trigger:
        return "triggers";
    case automation_kind::alias:
        return "aliases";
    }
    return "rules";
}

const char *kind_usage(automation_kind kind) {
    switch (kind) {
    case automation_kind::highlight:
        return "Usage: //highlight [add] [-case] PATTERN = COLOUR, //highlight remove N, //highlight list.\n"
               "A PATTERN between slashes (/like this/) is a regular expression.\n";
    case automation_kind::gag:
        return "Usage: //gag [add] [-case] PATTERN, //gag remove N, //gag list.\n"
               "A PATTERN between slashes (/like this/) is a regular expression.\n";
    case automation_kind::trigger:
        return "Usage: //trigger [add] [-case] PATTERN = COMMANDS, //trigger sound [-case] PATTERN = SOUND,\n"
               "//trigger remove N, //trigger list. COMMANDS are separated by ';', $0 is the line and $1..$9\n"
               "the groups of a regular expression. A PATTERN between slashes (/like this/) is a regular "
               "expression.\n";
    case automation_kind::alias:
        return "Usage: //alias [add] WORD = COMMANDS, //alias remove N, //alias list.\n"
               "COMMANDS are separated by ';'; $1..$9 are the words typed after WORD and $* all of them.\n";
    }
    return "";
}

} // namespace

int automation::colour_by_name(const std::string &name) {
    // Blanks around the name and letter case are ignored, so "  Red " finds red; check_rule takes
    // 0 as an unknown colour.
    std::string wanted = lower(trim(name));
    for (const colour_name &c : colours)
        if (wanted == c.name)
            return c.value;
    return 0;
}

const char *automation::colour_names() { return "red, green, yellow, blue, purple, cyan, white"; }

// Returns "" for a usable rule and the reason otherwise; the size limits come first for every
// kind.
std::string automation::check_rule(const automation_rule &rule) {
    if (rule.pattern.empty())
        return rule.kind == automation_kind::alias ? "the alias needs a word" : "the pattern is empty";
    if (rule.pattern.size() > automation_rule::max_pattern)
        return "the pattern is too long (at most 400 characters)";
    if (rule.action.size() > automation_rule::max_action)
        return "the commands are too long (at most 2000 characters)";
    switch (rule.kind) {
    // Aliases return inside this case: their word is never compiled as a pattern, so the pattern
    // check at the end does not apply to them.
    case automation_kind::alias:
        if (rule.pattern.find_first_of(" \t") != std::string::npos)
            return "an alias is one word";
        if (rule.pattern.compare(0, 2, "//") == 0)
            return "an alias cannot start with //";
        // A limit of 1 is enough to learn whether any non-empty command exists.
        if (split_commands(rule.action, 1).empty())
            return "the alias needs commands";
        return std::string();
    case automation_kind::highlight:
        if (!colour_by_name(rule.action))
            return std::string("unknown colour \"") + rule.action + "\" (known: " + colour_names() + ")";
        break;
    case automation_kind::trigger:
        if (split_commands(rule.action, 1).empty() && rule.sound.empty())
            return "the trigger needs commands or a sound";
        break;
    case automation_kind::gag:
        break;
    }
    // Every kind but alias ends with the pattern set's own check of the pattern, the regex flag
    // and the case flag.
    return text_pattern_set::check(rule.pattern, rule.regex, rule.match_case);
}

// Gives the form run_command reads back, such as "-case /a.b/ = red"; gags have no action part,
// and a trigger may show only its sound.
std::string automation::describe(const automation_rule &rule) {
    std::string text;
    if (rule.match_case)
        text += "-case ";
    text += rule.regex ? "/" + rule.pattern + "/" : rule.pattern;
    switch (rule.kind) {
    case automation_kind::gag:
        break;
    case automation_kind::trigger:
        if (!rule.action.empty())
            text += " = " + rule.action;
        if (!rule.sound.empty())
            text += " (sound " + rule.sound + ")";
        break;
    default:
        text += " = " + rule.action;
        break;
    }
    return text;
}

// Recompiles only when the list pointer or its revision changed; a null list compiles as empty
// with revision 0, and a null list after a null list does nothing.
void automation::use_rules(const automation_rule_list *rules) {
    if (rules == source && (!rules || rules->revision() == compiled_revision))
        return;
    source = rules;
    if (rules) {
        compiled_revision = rules->revision();
        compile(*rules);
    } else {
        compiled_revision = 0;
        compile(automation_rule_list());
    }
}

// Rebuilds every compiled table from scratch. Aliases are kept whole and never become patterns;
// every other rule takes a pattern id from its set.
void automation::compile(const automation_rule_list &rules) {
    patterns.clear();
    line_rule_list.clear();
    highlight_patterns.clear();
    highlight_colours.clear();
    highlight_names.clear();
    aliases.clear();
    for (const automation_rule &rule : rules.all()) {
        if (rule.kind == automation_kind::alias) {
            if (check_rule(rule).empty())
                aliases.push_back(rule);
            continue;
        }
        std::string problem = check_rule(rule);
        const bool highlight = rule.kind == automation_kind::highlight;
        text_pattern_set &set = highlight ? highlight_patterns : patterns;
        int id = -1;
        if (problem.empty())
            id = set.add(rule.pattern, rule.regex, rule.match_case, highlight, problem);
        // A refused rule takes no slot and leaves a notice, so the compiled tables stay in step
        // with the ids the sets returned.
        if (id < 0) {
            notices.push_back(std::string(kind_title(rule.kind)) + " " + describe(rule) + " is off: " + problem +
                              ".");
            continue;
        }
        // Highlights go to their own set, with colour and name kept in lists indexed by the
        // highlight pattern id.
        if (highlight) {
            highlight_colours.push_back(colour_by_name(rule.action));
            highlight_names.push_back(describe(rule));
            continue;
        }
        compiled_rule c;
        c.kind = rule.kind;
        c.pattern_id = id;
        if (rule.kind == automation_kind::trigger)
            c.commands = split_commands(rule.action, size_t(most_alias_commands));
        c.sound = rule.sound;
        c.name = describe(rule);
        line_rule_list.push_back(c);
    }
    patterns.finish();
    highlight_patterns.finish();
    line_rules = int(line_rule_list.size());
    // One mark per line rule, all cleared and stamp reset, for judge's once-per-line firing.
    seen_stamp.assign(line_rule_list.size(), 0);
    stamp = 0;
}

// A new window starts on the first call 1000 ms or more after the last start, or when the clock
// goes back; at most most_firings_per_second firings pass in a window, and the pause notice is
// given once per window.
bool automation::allow_firing() {
    int64_t now = vesk_time_ms();
    if (now - second_start >= 1000 || now < second_start) {
        second_start = now;
        fired_this_second = 0;
        told_second_limit = false;
    }
    if (fired_this_second >= most_firings_per_second) {
        if (!told_second_limit) {
            notices.push_back("Triggers paused for a moment: more than " + std::to_string(most_firings_per_second) +
                              " fired within a second (a trigger may be answering its own output).");
            told_second_limit = true;
        }
        return false;
    }
    fired_this_second++;
    return true;
}

void automation::fire(const compiled_rule &rule, const char *plain, size_t length, int &commands_left) {
    if (!allow_firing())
        return;
    trigger_firing f;
    f.sound = rule.sound;
    if (!rule.commands.empty()) {
        std::vector<std::string> groups;
        // groups[0] is then replaced by the whole line, so $0 always means the line; an empty
        // group list gets one slot for it first.
        patterns.groups(rule.pattern_id, plain, length, groups);
        if (groups.empty())
            groups.emplace_back();
        groups[0].assign(plain, length);
        for (const std::string &command : rule.commands) {
            // commands_left is shared by every trigger on the line; when it runs out, the rest of
            // this trigger's commands are dropped with a notice.
            if (commands_left <= 0) {
                notices.push_back("Trigger limit: at most " + std::to_string(most_commands_per_line) +
                                  " commands for one line; the rest were not sent.");
                break;
            }
            bool used = false;
            std::string text = substitute(command, groups, std::string(plain, length), used);
            f.commands.push_back(text);
            commands_left--;
        }
    }
    // A firing with neither commands nor a sound, for instance when all its commands were cut off
    // by the limit, is not queued.
    if (!f.commands.empty() || !f.sound.empty())
        firings.push_back(std::move(f));
}

namespace {

std::string too_slow(automation_kind kind, const std::string &name) {
    return std::string(kind_title(kind)) + " " + name + " is off: it took longer than " +
           std::to_string(text_pattern_set::regex_time_limit_ms) + " ms on one line.";
}

} // namespace

// Maps each timed-out pattern id back to rule names for the notice: line rules are searched by
// pattern_id, and highlights are indexed directly.
void automation::note_timed_out() {
    for (int id : patterns.take_timed_out())
        for (const compiled_rule &r : line_rule_list)
            if (r.pattern_id == id)
                notices.push_back(too_slow(r.kind, r.name));
    for (int id : highlight_patterns.take_timed_out())
        if (size_t(id) < highlight_names.size())
            notices.push_back(too_slow(automation_kind::highlight, highlight_names[size_t(id)]));
}

// Returns spans sorted and without overlap: hits (0,5,id 1), (3,8,id 0) and (6,9,id 2) sort by
// start, and (0,5) and (6,9) are kept because 3 falls before the kept end 5. Empty hits and ids
// without a colour are dropped.
void automation::find(const char *text, size_t length, std::vector<highlight_span> &spans) {
    spans.clear();
    refresh();
    if (highlight_patterns.empty() || !text || !length)
        return;
    highlight_hits.clear();
    highlight_patterns.scan(text, length, highlight_hits);
    if (highlight_patterns.any_timed_out())
        note_timed_out();
    // Earlier starts first, equal starts in rule order (pattern ids are the
    // highlights' order); where highlights overlap the earlier one wins.
    std::sort(highlight_hits.begin(), highlight_hits.end(), [](const pattern_hit &a, const pattern_hit &b) {
        return a.start != b.start ? a.start < b.start : a.id < b.id;
    });
    for (const pattern_hit &h : highlight_hits)
        if (h.end > h.start && size_t(h.id) < highlight_colours.size())
            spans.push_back(highlight_span{h.start, h.end, highlight_colours[size_t(h.id)]});
    size_t kept = 0;
    for (const highlight_span &h : spans)
        if (!kept || h.start >= spans[kept - 1].end)
            spans[kept++] = h;
    spans.resize(kept);
}

// Returns false only when the scan itself fails; with no line rules or no hits it returns true
// with no gag. verdict may be null when only triggers matter.
bool automation::judge(const char *plain, size_t length, line_verdict *verdict, bool raw, const scan_start &from) {
    if (verdict)
        verdict->gag = false;
    if (!line_rules)
        return true;
    hits.clear();
    if (!patterns.scan(plain, length, hits, raw, from))
        return false;
    if (patterns.any_timed_out())
        note_timed_out();
    if (hits.empty())
        return true;
    // A trigger's commands are made from the plain text: a line with colour
    // codes has it made once, for the triggers it fires. (Hits across codes
    // and regular expressions on such a line were left to its plain text by
    // the scan.)
    const char *fire_text = plain;
    size_t fire_length = length;
    // The plain text is built into fire_plain only when the raw line had codes and at least one
    // hit is a trigger.
    if (raw && patterns.last_line_had_codes()) {
        for (const pattern_hit &h : hits) {
            if (line_rule_list[size_t(h.id)].kind == automation_kind::trigger) {
                line_plain_text(plain, length, fire_plain, nullptr);
                fire_text = fire_plain.data();
                fire_length = fire_plain.size();
                break;
            }
        }
    }
    // Each line gets a new stamp that marks which rules have fired; when the counter wraps to 0,
    // every mark is cleared so an old mark cannot equal a new stamp.
    if (++stamp == 0) {
        std::fill(seen_stamp.begin(), seen_stamp.end(), 0);
        stamp = 1;
    }
    // Pattern ids are rule indexes: each rule added one pattern, in order.
    int commands_left = most_commands_per_line;
    // By id, by an insertion sort: a line has few hits, often in order.
    for (size_t i = 1; i < hits.size(); i++)
        for (size_t j = i; j > 0 && hits[j].id < hits[j - 1].id; j--)
            std::swap(hits[j], hits[j - 1]);
    for (const pattern_hit &h : hits) {
        const compiled_rule &rule = line_rule_list[size_t(h.id)];
        // A rule hit several times on one line fires once: the first hit stamps it, and later hits
        // find their own stamp.
        bool first = seen_stamp[size_t(h.id)] != stamp;
        seen_stamp[size_t(h.id)] = stamp;
        switch (rule.kind) {
        case automation_kind::gag:
            if (verdict)
                verdict->gag = true;
            break;
        case automation_kind::trigger:
            if (first)
                fire(rule, fire_text, fire_length, commands_left);
            break;
        case automation_kind::highlight:
        case automation_kind::alias:
            break;
        }
    }
    return true;
}

void automation::examine(const char *plain, size_t length, line_verdict &verdict) { judge(plain, length, &verdict); }

bool automation::examine_raw(const char *raw, size_t length, line_verdict &verdict, const scan_start &from) {
    return judge(raw, length, &verdict, true, from);
}

void automation::examine_triggers_only(const char *plain, size_t length) { judge(plain, length, nullptr); }

// Only the first word of the line is compared, ignoring case unless the alias has match_case; the
// first matching alias in list order wins.
bool automation::expand_alias(const char *line, std::vector<std::string> &commands) const {
    commands.clear();
    if (!line || aliases.empty())
        return false;
    std::string text(line);
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return false;
    size_t end = text.find_first_of(" \t", at);
    if (end == std::string::npos)
        end = text.size();
    std::string word = text.substr(at, end - at);
    for (const automation_rule &alias : aliases) {
        bool same = alias.match_case ? word == alias.pattern : lower(word) == lower(alias.pattern);
        if (!same)
            continue;
        std::string rest = trim(text.substr(end));
        std::vector<std::string> groups = split_words(rest);
        // $0 is the alias word, $1 and on are the words after it, and $* is all of them as typed.
        groups.insert(groups.begin(), word);
        bool used = false;
        std::vector<std::string> parts = split_commands(alias.action, size_t(most_alias_commands));
        for (std::string &part : parts)
            part = trim(substitute(part, groups, rest, used));
        // When no $ group appears, the rest of the line is added to the last command: greet = "say
        // hi" on "greet bob" gives "say hi bob", while k = "kill $1; loot" on "k orc" gives "kill
        // orc" and "loot".
        if (!used && !rest.empty() && !parts.empty())
            parts.back() += " " + rest;
        commands = parts;
        return true;
    }
    return false;
}

// Hands the queue over and leaves it empty; take_notices works the same way.
std::vector<trigger_firing> automation::take_firings() {
    std::vector<trigger_firing> out;
    out.swap(firings);
    return out;
}

std::vector<std::string> automation::take_notices() {
    std::vector<std::string> out;
    out.swap(notices);
    return out;
}

std::string automation::run_command(automation_kind kind, const char *argument, automation_rule_list &rules,
                                    bool &changed) {
    changed = false;
    std::string arg = trim(argument ? argument : "");
    std::vector<std::string> words = split_words(arg);
    // An empty argument lists the rules; the verb is compared ignoring case.
    std::string verb = words.empty() ? "list" : lower(words[0]);
    std::string title = kind_title(kind);
    if (verb == "list") {
        std::string text;
        size_t n = 0;
        for (const automation_rule &rule : rules.all())
            if (rule.kind == kind)
                text += "  " + std::to_string(++n) + ". " + describe(rule) + "\n";
        if (!n)
            return std::string("No ") + kind_plural(kind) + ".\n" + kind_usage(kind);
        std::string heading = kind_plural(kind);
        // Turns the lower-case first letter into a capital: "highlights" becomes "Highlights".
        heading[0] = char(heading[0] - 32);
        return heading + ":\n" + text;
    }
    if (verb == "remove" || verb == "delete") {
        // N counts only rules of this kind, from 1, as list numbers them; a missing or non-numeric
        // N gives 0 and is refused.
        long n = words.size() > 1 ? std::strtol(words[1].c_str(), nullptr, 10) : 0;
        if (n < 1 || !rules.remove(kind, size_t(n)))
            return "There is no " + lower(title) + " " + (words.size() > 1 ? words[1] : "") + ".\n";
        changed = true;
        return title + " " + std::to_string(n) + " removed.\n";
    }
    if (verb == "help")
        return kind_usage(kind);
    std::string rest = arg;
    automation_rule rule;
    rule.kind = kind;
    bool sound = false;
    // Without a known verb the whole argument is the rule. "sound" exists only for triggers and
    // puts the text after " = " into sound instead of action.
    if (verb == "add" || (kind == automation_kind::trigger && verb == "sound")) {
        sound = verb == "sound";
        rest = trim(rest.substr(words[0].size()));
    }
    if (rest.compare(0, 6, "-case ") == 0) {
        rule.match_case = true;
        rest = trim(rest.substr(6));
    }
    std::string pattern = rest;
    std::string action;
    // The separator is " = " with its blanks; only gags may leave it out, and other kinds get the
    // usage text.
    size_t eq = rest.find(" = ");
    if (eq != std::string::npos) {
        pattern = trim(rest.substr(0, eq));
        action = trim(rest.substr(eq + 3));
    } else if (kind != automation_kind::gag) {
        return kind_usage(kind);
    }
    // Slashes at both ends make a regex and are stripped, so "/dies/" becomes the regex "dies"; an
    // alias word is never a regex.
    if (kind != automation_kind::alias && pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/') {
        rule.regex = true;
        pattern = pattern.substr(1, pattern.size() - 2);
    }
    rule.pattern = pattern;
    if (sound)
        rule.sound = action;
    else
        rule.action = action;
    bool replaced = false;
    std::string problem = store_rule(rule, rules, replaced);
    if (!problem.empty())
        return title + " refused: " + problem + ".\n";
    changed = true;
    if (replaced)
        return title + " replaced: " + describe(rule) + "\n";
    // The number reported is the count of rules of this kind after the addition.
    size_t n = 0;
    for (const automation_rule &r : rules.all())
        if (r.kind == kind)
            n++;
    return title + " " + std::to_string(n) + " added: " + describe(rule) + "\n";
}

// Case is ignored and the rule at index except is skipped; returns npos when no alias has the
// word.
size_t automation::find_alias(const automation_rule_list &rules, const std::string &word, size_t except) {
    const std::string wanted = lower(word);
    for (size_t i = 0; i < rules.all().size(); i++) {
        const automation_rule &r = rules.all()[i];
        if (i != except && r.kind == automation_kind::alias && lower(r.pattern) == wanted)
            return i;
    }
    return std::string::npos;
}

std::string automation::store_rule(const automation_rule &rule, automation_rule_list &rules, bool &replaced) {
    replaced = false;
    std::string problem = check_rule(rule);
    if (!problem.empty())
        return problem;
    if (rule.kind == automation_kind::alias) {
        // One alias per word: a new one replaces the old.
        size_t old = find_alias(rules, rule.pattern);
        if (old != std::string::npos) {
            rules.replace(old, rule);
            replaced = true;
            return std::string();
        }
    }
    rules.add(rule);
    return std::string();
}
