// The player's automation at work: the current character's gags and
// triggers judged against each finished line of game text, highlights found
// in the lines a display draws or a log writes, aliases expanded from typed
// lines, and the "//alias", "//trigger", "//highlight"
// and "//gag" commands that edit the rules. Triggers are limited per line
// and per second so that one answering its own output cannot loop.
#pragma once

#include "config/automation_rules.h"
#include "session/text_patterns.h"
#include "text/line_highlights.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct line_verdict {
    bool gag = false;
};

// What one fired trigger asks for; run on the next tick.
struct trigger_firing {
    std::vector<std::string> commands;
    std::string sound;
};

class automation : public line_highlighter {
  public:
    static const int most_commands_per_line = 10;
    static const int most_firings_per_second = 20;
    static const int most_alias_commands = 50;

    // The rules of the current character; compiled again whenever they
    // changed. Null: no rules.
    void use_rules(const automation_rule_list *rules);
    // Where the current rules come from; refresh() asks it.
    void set_rule_source(std::function<const automation_rule_list *()> source_of_rules) {
        rule_source = std::move(source_of_rules);
    }
    void refresh() {
        if (rule_source)
            use_rules(rule_source());
    }
    // Any gag or trigger to judge lines with.
    bool judges_lines() const { return line_rules > 0; }

    // The highlights in a line's text as a display shows it (no colour
    // codes): sorted and apart; where two overlap the earlier rule wins.
    void find(const char *text, size_t length, std::vector<highlight_span> &spans) override;

    // Judges one finished line (plain text, no colour codes): the gag goes
    // to the verdict, fired triggers are queued.
    void examine(const char *plain, size_t length, line_verdict &verdict);
    // The triggers alone (a line partly shown before it was finished).
    void examine_triggers_only(const char *plain, size_t length);
    // Judges a finished line as received, without its line end, where
    // that can be done without its plain text. False
    // (and nothing judged) when the line holds colour codes, carriage
    // returns or null bytes and a regular expression or a pattern across a
    // code applies; the caller then examines the plain text. Triggers fire
    // with the plain text either way. from: where the walk over the line
    // found a pattern's end first.
    bool examine_raw(const char *raw, size_t length, line_verdict &verdict, const scan_start &from = scan_start());
    // Finished lines as received (each ended by '\n'), all walked in one
    // pass: those a gag or trigger may apply to go to `marked`, in order,
    // each with where examine_raw may begin. The others need no examining
    // (they would have no gag and fire nothing).
    void lines_to_examine(const char *raw, size_t length, std::vector<marked_line> &marked) {
        patterns.mark_lines(raw, length, marked);
    }

    // The commands a typed line stands for when its first word is an alias
    // ($1..$9 the words after it, $* all of them, $$ a dollar; without any
    // of these the words after it are appended; ';' separates commands and
    // "\;" is a semicolon). False when the line is no alias.
    bool expand_alias(const char *line, std::vector<std::string> &commands) const;

    std::vector<trigger_firing> take_firings();
    // Messages for the player (trigger limits, rules switched off).
    std::vector<std::string> take_notices();

    // "//alias", "//trigger", "//highlight", "//gag" with their argument:
    // list, add or remove. Returns the text for the player; changed is set
    // when the rules were edited (they should be saved).
    static std::string run_command(automation_kind kind, const char *argument, automation_rule_list &rules,
                                   bool &changed);
    // Checks a rule and adds it, or, for an alias of a word that has one,
    // replaces that (replaced is set). Empty when stored, otherwise why not
    // (check_rule's answer).
    static std::string store_rule(const automation_rule &rule, automation_rule_list &rules, bool &replaced);
    // Where the alias of a word (in any case) is in the rules, leaving out
    // the one at `except`; npos when there is none.
    static size_t find_alias(const automation_rule_list &rules, const std::string &word,
                             size_t except = std::string::npos);
    // Empty when a rule can be kept, otherwise why not (bad pattern with the
    // compiler's message, unknown colour, missing action).
    static std::string check_rule(const automation_rule &rule);
    // The highlight colours by name; 0 for an unknown name.
    static int colour_by_name(const std::string &name);
    static const char *colour_names();
    // One line describing a rule, as the lists show it.
    static std::string describe(const automation_rule &rule);

  private:
    struct compiled_rule {
        automation_kind kind;
        int pattern_id;
        std::vector<std::string> commands;
        std::string sound;
        std::string name;
    };
    void compile(const automation_rule_list &rules);
    bool judge(const char *text, size_t length, line_verdict *verdict, bool raw = false,
               const scan_start &from = scan_start());
    void note_timed_out();
    void fire(const compiled_rule &rule, const char *plain, size_t length, int &commands_left);
    bool allow_firing();

    std::function<const automation_rule_list *()> rule_source;
    const automation_rule_list *source = nullptr;
    uint64_t compiled_revision = 0;
    text_pattern_set patterns;                 // gags and triggers
    std::vector<compiled_rule> line_rule_list; // by pattern id
    text_pattern_set highlight_patterns;
    std::vector<int> highlight_colours; // by pattern id
    std::vector<std::string> highlight_names;
    std::vector<pattern_hit> highlight_hits;
    int line_rules = 0;
    std::vector<automation_rule> aliases;
    std::vector<pattern_hit> hits;
    std::string fire_plain; // the plain text of a coloured line whose triggers fire
    std::vector<uint32_t> seen_stamp;
    uint32_t stamp = 0;
    std::vector<trigger_firing> firings;
    std::vector<std::string> notices;
    int64_t second_start = -1000000;
    int fired_this_second = 0;
    bool told_second_limit = false;
};
