// Highlights, gags, triggers and aliases: the pattern engine, the line
// filter in front of the display, alias expansion, the trigger limits, the
// client commands and the rules in the character configuration.
#include "session_fakes.h"

#include "../core/manual_clock.h"
#include "config/character_config.h"
#include "config/xml_reader.h"
#include "config/xml_writer.h"
#include "session/automation.h"
#include "session/automation_editor.h"
#include "session/game_line_filter.h"
#include "session/text_patterns.h"
#include "text/vesk_ansi_interpreter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

// Builds a rule from the five given fields and leaves the others at their defaults. With no flags
// given, the pattern is plain text matched without regard to case, and the rule has no action.
automation_rule rule(automation_kind kind, const std::string &pattern, const std::string &action = "",
                     bool regex = false, bool match_case = false) {
    automation_rule r;
    r.kind = kind;
    r.pattern = pattern;
    r.action = action;
    r.regex = regex;
    r.match_case = match_case;
    return r;
}

// Records what the filter gives the display.
class recording_output : public game_line_output {
  public:
    // Appends each piece in turn, so shown holds everything the filter passed on since the last
    // clear.
    void game_text(const char *bytes, size_t length) override { shown.append(bytes, length); }
    std::string shown;
};

// The rules the filter tables judge lines with.
void add_line_rules(automation_rule_list &rules) {
    rules.add(rule(automation_kind::gag, "advertises"));
    rules.add(rule(automation_kind::highlight, "gold", "yellow"));
    rules.add(rule(automation_kind::highlight, "[0-9]+ hp", "red", true));
    // The regex trigger captures the first word of the line, which replaces $1, and the ';' splits
    // the action into two commands. For "Anna arrives" it sends "greet Anna" and then "bow".
    rules.add(rule(automation_kind::trigger, "^(\\w+) arrives", "greet $1;bow", true));
    // The table rows show that $0 becomes the whole line's plain text, not just the matched
    // "waves". For example, "Kim waves with gold" sends "say Kim waves with gold".
    rules.add(rule(automation_kind::trigger, "waves", "say $0"));
}

// The engine reads its rules through a callback that returns this fixture's list, so edits made to
// rules later reach the engine. Because the lambda captures this, the fixture must stay where it
// was built.
struct filter_fixture {
    automation_rule_list rules;
    automation engine;
    game_line_filter filter{engine};
    recording_output out;
    filter_fixture() {
        engine.set_rule_source([this] { return &rules; });
    }
    // Drains the engine's firings and flattens their commands in the order they fired. What is
    // drained is gone, so each call returns only the firings since the previous call.
    std::vector<std::string> sent() {
        std::vector<std::string> all;
        for (const trigger_firing &f : engine.take_firings())
            for (const std::string &c : f.commands)
                all.push_back(c);
        return all;
    }
};

TEST(TextPatterns, PlainAndRegexMatchesAsATable) {
    struct row {
        const char *pattern;
        bool regex, match_case;
        const char *line;
        int hits; // occurrences reported with all_hits
    };
    const row rows[] = {
        {"dragon", false, false, "A red Dragon roars, the dragon flies.", 2},
        {"dragon", false, true, "A red Dragon roars, the dragon flies.", 1},
        {"DRAGON", false, false, "dragon", 1},
        {"aa", false, false, "aaaa", 3}, // overlapping
        {"xyz", false, false, "abc", 0},
        {"^You", true, false, "you say hello", 1},
        {"^You", true, true, "you say hello", 0},
        {"[0-9]+ gold", true, false, "You find 12 gold and 3 gold.", 2},
        {"tells you", false, false, "", 0},
        {"a.c", false, false, "abc a.c", 1}, // plain: the dot is a dot
    };
    for (const row &r : rows) {
        text_pattern_set set;
        std::string error;
        // add returns 0 on success and fills error on failure. The fourth argument is true here,
        // and the row comment calls that all_hits, so every occurrence is reported.
        ASSERT_EQ(set.add(r.pattern, r.regex, r.match_case, true, error), 0) << r.pattern << ": " << error;
        // finish is called once after every add and before the first scan.
        set.finish();
        std::vector<pattern_hit> hits;
        std::string line = r.line;
        set.scan(line.data(), line.size(), hits);
        // Plain patterns ignore case unless match_case is set, and hits may overlap. "aa" in
        // "aaaa" gives three hits, starting at 0, 1 and 2.
        EXPECT_EQ(int(hits.size()), r.hits) << r.pattern << " in " << r.line;
    }
}

TEST(TextPatterns, ManyPlainPatternsShareOneScanWithCorrectSpans) {
    text_pattern_set set;
    std::string error;
    const char *words[] = {"he", "she", "his", "hers", "ushers"};
    for (const char *w : words)
        set.add(w, false, false, true, error);
    set.finish();
    std::string line = "USHERS";
    std::vector<pattern_hit> hits;
    // The hit ids are the indexes of the words in the order they were added, and spans are
    // half-open byte offsets. "she" in "USHERS" covers bytes 1 to 3, so it shows as 1-4, and case
    // is ignored.
    set.scan(line.data(), line.size(), hits);
    std::vector<std::string> found;
    for (const pattern_hit &h : hits)
        found.push_back(std::string(words[h.id]) + "@" + std::to_string(h.start) + "-" + std::to_string(h.end));
    // The scan order is not part of the contract, so the found hits are sorted before they are
    // compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"he@2-4", "hers@2-6", "she@1-4", "ushers@0-6"}));
}

// The patterns the raw-scan tests use: plain, plain with case, and a
// regular expression with a literal gate.
void add_raw_patterns(text_pattern_set &set, bool regex_without_literal) {
    std::string error;
    // Ids 0 and 1 are plain patterns, one ignoring case and one matching it. Id 2 is a regex
    // containing literal text, added with the fourth argument false. The optional id 3, "^[a-z]",
    // has no literal text to look for.
    set.add("dragon", false, false, true, error);
    set.add("Dragon", false, true, true, error);
    set.add("([0-9]+) gold coins", true, false, false, error);
    if (regex_without_literal)
        set.add("^[a-z]", true, false, false, error);
    set.finish();
}

// Turns each hit into the key "id@start-end" and sorts the keys, so that two scans are compared
// without regard to the order of their hits.
std::vector<std::string> hit_keys(const std::vector<pattern_hit> &hits) {
    std::vector<std::string> k;
    for (const pattern_hit &h : hits)
        k.push_back(std::to_string(h.id) + "@" + std::to_string(h.start) + "-" + std::to_string(h.end));
    std::sort(k.begin(), k.end());
    return k;
}

// Scans the line as received and its plain text; true when the raw scan
// judged it, and then `got` and `want` are the two scans' hits as offsets
// into the line as received.
bool scan_both(text_pattern_set &set, const std::string &raw, std::vector<std::string> &got,
               std::vector<std::string> &want) {
    std::string plain;
    std::vector<uint32_t> raw_at;
    line_plain_text(raw.data(), raw.size(), plain, &raw_at);
    std::vector<pattern_hit> plain_hits, raw_hits;
    set.scan(plain.data(), plain.size(), plain_hits);
    // The start maps through the hit's first byte, and the end maps through its last byte plus
    // one. A hit that ends just before a colour code therefore does not stretch over the code. For
    // example, "dragon" after "\x1b[1;31mthe " maps from 4-10 to 11-17.
    for (pattern_hit &h : plain_hits) {
        h.start = raw_at[h.start];
        h.end = raw_at[h.end - 1] + 1;
    }
    // The trailing true asks for a scan of the line as received. The return value says whether
    // that scan judged the line. When it declines, the test expects raw_hits to be empty.
    bool judged = set.scan(raw.data(), raw.size(), raw_hits, true);
    got = hit_keys(raw_hits);
    want = hit_keys(plain_hits);
    return judged;
}

// A line as received is scanned where it lies: colour codes, line ends and
// null bytes are passed over as its plain text leaves them out. It finds what
// the plain text's scan finds, at the same bytes of the line as received, or
// declines (a hit across a code, or a regular expression to try on a line
// with codes) so that the caller scans the plain text.
TEST(TextPatterns, RawLinesFindWhatTheirPlainTextFindsOrDecline) {
    using namespace std::string_literals;
    struct row {
        std::string raw;
        bool regex_without_literal;
        bool judged_raw;
    };
    // Rows decline when a hit is split by a code or by a carriage return, when the line starts
    // with the reset sequence ESC c, or when the literal-less regex meets a line with codes. Null
    // bytes and a trailing lone escape are still judged.
    const row rows[] = {
        {"nothing to see here"s, false, true},
        {"the DRAGON breathes"s, false, true},
        {"\x1b[1;31mnothing\x1b[0m to see"s, false, true},
        {"\x1b[1;31mthe dragon\x1b[0m breathes"s, false, true},
        {"\x1b[1;31mthe Dragon\x1b[0m and a \x1b[33mdragon"s, false, true},
        {"the dra\x1b[33mgon breathes"s, false, false},
        {"the dra\rgon breathes"s, false, false},
        {"nothing\r here\x1b"s, false, true},
        {"a null\0byte"s, false, true},
        {"a dragon, then a\0null"s, false, true},
        {"a drag\0n"s, false, true},
        {"\x1b[32ma\0dragon"s, false, true},
        {"\x1b[32mdragon\x1b"s, false, true},
        {"Gold: 12 gold coins"s, false, true},
        {"\x1b"
         "cGold: 12 gold coins"s,
         false, false},
        {"\x1b[0mno coins"s, true, false},
        {"no coins at all"s, true, true},
    };
    for (const row &r : rows) {
        text_pattern_set set;
        add_raw_patterns(set, r.regex_without_literal);
        std::vector<std::string> got, want;
        bool judged = scan_both(set, r.raw, got, want);
        EXPECT_EQ(judged, r.judged_raw) << r.raw;
        if (judged)
            EXPECT_EQ(got, want) << r.raw;
        else
            EXPECT_TRUE(got.empty()) << r.raw;
    }
}

// A line's plain text: escape sequences left out whole, carriage returns
// and line feeds dropped, null bytes read as '.'; the copy made for judging
// (stretches copied whole) is the one that maps each byte back.
TEST(TextPatterns, PlainTextOfALineAsATableAndAgainstItsMappedCopy) {
    using namespace std::string_literals;
    // In these rows, complete and unfinished escape sequences disappear whole, carriage returns
    // and line feeds vanish, and each null byte becomes '.'. For example, "a\rb\nc\0d" becomes
    // "abc.d".
    const std::pair<std::string, std::string> rows[] = {
        {"plain words"s, "plain words"s},
        {"\x1b[1;31mred\x1b[0m and not\r\n"s, "red and not"s},
        {"a\rb\nc\0d"s, "abc.d"s},
        {"\x1b"
         "cx\x1b[\r\n"s,
         "x"s},
        {"\r\n"s, ""s},
        {"\0\0\x1b[m\0"s, "..."s},
        {"ends in an escape\x1b"s, "ends in an escape"s},
    };
    for (const auto &r : rows) {
        std::string plain;
        line_plain_text(r.first.data(), r.first.size(), plain, nullptr);
        EXPECT_EQ(plain, r.second) << r.first;
    }
    // The pieces include a lone escape, an unfinished "\x1b[" and the reset ESC c, so random joins
    // make sequences that run across piece boundaries.
    const std::string pieces[] = {"gold"s, " "s,    "\x1b[33m"s, "\x1b[0m"s, "\r"s,  "\n"s,
                                  "\0"s,   "\x1b"s, "c"s,        "\x1b["s,   "\r\n"s};
    unsigned seed = 4242;
    for (int n = 0; n < 2000; n++) {
        std::string raw;
        for (int k = 0; k < 10; k++) {
            // A fixed linear congruential step. The bits from 16 up choose the piece, and the
            // fixed seed makes every run build the same 2000 lines.
            seed = seed * 1103515245u + 12345u;
            raw += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        std::string copied, mapped;
        std::vector<uint32_t> raw_at;
        line_plain_text(raw.data(), raw.size(), copied, nullptr);
        line_plain_text(raw.data(), raw.size(), mapped, &raw_at);
        // The plain text made without a map and the one made with a map take different paths in
        // line_plain_text, and they must agree on every line.
        EXPECT_EQ(copied, mapped) << raw;
    }
}

// Lines pieced together at random from words, colour codes, line ends and
// null bytes: a raw scan that judges a line finds what its plain text finds.
TEST(TextPatterns, RandomColouredLinesAgreeWithTheirPlainText) {
    using namespace std::string_literals;
    const std::string pieces[] = {
        "dragon"s, "Dragon"s, "drag"s, "on"s, " "s,  "\x1b[33m"s,    "\x1b[0m"s, "\x1b[1;31m"s,
        "\r"s,     "\0"s,     "\x1b"s, "c"s,  "12"s, " gold coins"s, "gon"s,     "x"s,
    };
    // One pattern set serves every line, so state left by one scan must not change the verdict on
    // the next line.
    text_pattern_set set;
    add_raw_patterns(set, false);
    unsigned seed = 12345;
    int judged_with_codes = 0, declined = 0;
    for (int n = 0; n < 4000; n++) {
        std::string raw;
        for (int k = 0; k < 12; k++) {
            seed = seed * 1103515245u + 12345u;
            raw += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        std::vector<std::string> got, want;
        // A declined line carries no raw hits. Nothing is compared against its plain scan, because
        // the caller would scan the plain text instead.
        if (!scan_both(set, raw, got, want)) {
            declined++;
            EXPECT_TRUE(got.empty()) << raw;
            continue;
        }
        EXPECT_EQ(got, want) << raw;
        // Counts the lines that were judged raw, had codes and had a hit. Together with the
        // declined count, this keeps random lines from passing while never reaching the coloured
        // path or the declining path.
        judged_with_codes += set.last_line_had_codes() && !want.empty();
    }
    EXPECT_GT(judged_with_codes, 100) << "the coloured lines' own scan was exercised";
    EXPECT_GT(declined, 100) << "hits across codes were declined";
}

// A block of lines walked in one pass: every line a scan of its own finds
// anything in is among the marked lines (so the lines left out need no
// judging), the marks are line starts in order, and most lines are left out.
TEST(TextPatterns, AWalkOverManyLinesMarksEveryLineWithAHit) {
    using namespace std::string_literals;
    const std::string pieces[] = {
        "dragon"s,
        "Dragon"s,
        "drag"s,
        "on"s,
        " "s,
        "\x1b[33m"s,
        "\x1b[0m"s,
        "\x1b[1;31m"s,
        "\r"s,
        "\0"s,
        "\x1b"s,
        "c"s,
        "12"s,
        "\n"s,
        "\n"s,
        " gold coins"s,
        "gon"s,
        "x"s,
        "\x1b["s,
        "the quiet hall is empty, "s,
        "and nothing stirs in it "s,
    };
    struct row {
        bool regex_without_literal;
        bool every_line_marked;
    };
    // With only literal-gated patterns, lines with no hit may be left unmarked. With "^[a-z]"
    // added, the test expects every line to be marked.
    for (const row &r : {row{false, false}, row{true, true}}) {
        text_pattern_set set;
        add_raw_patterns(set, r.regex_without_literal);
        unsigned seed = 777;
        int left_out = 0, resumed = 0;
        for (int n = 0; n < 300; n++) {
            std::string block;
            // Short blocks, and long ones walked in parts side by side.
            const int count = n % 4 ? 40 : 600;
            for (int k = 0; k < count; k++) {
                seed = seed * 1103515245u + 12345u;
                block += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
            }
            // The closing "\n" gives every line an end, so find below never returns npos. Without
            // it, npos + 1 would be 0 and the walk would start over.
            block += "\n";
            std::vector<marked_line> marked;
            set.mark_lines(block.data(), block.size(), marked);
            size_t line_start = 0, next_mark = 0;
            while (line_start < block.size()) {
                const size_t end = block.find('\n', line_start) + 1;
                const bool is_marked = next_mark < marked.size() && marked[next_mark].start == line_start;
                if (is_marked) {
                    // Scanned from where the walk left it, the line (without
                    // its end) is judged as a scan from its start judges it.
                    const scan_start from = marked[next_mark].from;
                    resumed += from.at > 0;
                    // The line is passed without its '\n' or any '\r' just before it, as a
                    // finished line reaches scan.
                    size_t ends = end - 1;
                    while (ends > line_start && block[ends - 1] == '\r')
                        ends--;
                    std::vector<pattern_hit> whole, rest;
                    const bool whole_judged = set.scan(block.data() + line_start, ends - line_start, whole, true);
                    const bool whole_codes = set.last_line_had_codes();
                    const bool rest_judged = set.scan(block.data() + line_start, ends - line_start, rest, true, from);
                    EXPECT_EQ(rest_judged, whole_judged) << block.substr(line_start, end - line_start);
                    EXPECT_EQ(hit_keys(rest), hit_keys(whole)) << block.substr(line_start, end - line_start);
                    if (whole_judged) {
                        EXPECT_EQ(set.last_line_had_codes(), whole_codes)
                            << block.substr(line_start, end - line_start);
                    }
                }
                // next_mark moves on only when the mark sits exactly at this line's start. A mark
                // that is out of order or does not fall on a line start is therefore caught by the
                // count check after the block.
                next_mark += is_marked;
                std::string plain;
                line_plain_text(block.data() + line_start, end - line_start, plain, nullptr);
                std::vector<pattern_hit> hits;
                set.scan(plain.data(), plain.size(), hits);
                // Any line whose plain text has a hit must be marked, because an unmarked line is
                // never scanned again.
                if (!hits.empty() || r.every_line_marked) {
                    EXPECT_TRUE(is_marked) << "line " << block.substr(line_start, end - line_start);
                }
                left_out += !is_marked;
                line_start = end;
            }
            EXPECT_EQ(next_mark, marked.size()) << "marks are line starts, in order";
        }
        if (r.every_line_marked) {
            EXPECT_EQ(left_out, 0);
        } else {
            EXPECT_GT(left_out, 300) << "lines without a hit are left out";
            // from.at above 0 means the walk had already gone partway into the line, so the
            // resumed path was really taken.
            EXPECT_GT(resumed, 300) << "marked lines are scanned from where the walk left them";
        }
    }
}

TEST(TextPatterns, BadOrUnboundedRegexIsRefusedWithItsReason) {
    struct row {
        const char *pattern;
        const char *reason_part;
    };
    const row rows[] = {
        {"(unclosed", "Unmatched ("},
        {"[z-a]", "range"},
        {"(a)\\1", "back-references"},
        {"((a{100}){100}){100}", "repeat counts"},
        {"", "empty"},
    };
    for (const row &r : rows) {
        // check gives the refusal text, or "" when the pattern is accepted. add refuses the same
        // patterns and returns -1.
        std::string error = text_pattern_set::check(r.pattern, true, false);
        EXPECT_NE(error.find(r.reason_part), std::string::npos) << r.pattern << " gave: " << error;
        text_pattern_set set;
        std::string add_error;
        EXPECT_EQ(set.add(r.pattern, true, false, false, add_error), -1) << r.pattern;
    }
    // Inside brackets, "\\1" is a character class and not a back-reference, so the check must not
    // refuse it.
    EXPECT_EQ(text_pattern_set::check("a{3}b[\\1]", true, false), "") << "a 1 inside brackets is no back-reference";
}

// Highlights leave the text as received (the display colours them).
TEST(AutomationFilter, GagsAndTriggersPerLine) {
    struct row {
        const char *line;     // as the server sends it
        const char *shown;    // what reaches the display
        const char *commands; // what the triggers send, joined by '|'
    };
    // One fixture serves all the rows. Since sent() drains the firings, each row sees only the
    // commands its own line fired.
    filter_fixture f;
    add_line_rules(f.rules);
    // A gagged line vanishes, end included, and fires nothing, even when a trigger pattern ("Eve
    // arrives") is also in it. A "gold" split by a colour code is passed on byte for byte.
    const row rows[] = {
        {"Bob advertises cheap gold.\n", "", ""},
        {"You find gold.\n", "You find gold.\n", ""},
        {"\x1b[32mgo\x1b[33mld\r\n", "\x1b[32mgo\x1b[33mld\r\n", ""},
        {"\x1b[31mIt hits you for 12 hp\x1b[0m\n", "\x1b[31mIt hits you for 12 hp\x1b[0m\n", ""},
        {"Anna arrives from the north.\n", "Anna arrives from the north.\n", "greet Anna|bow"},
        {"\x1b[36mAnna arrives\x1b[0m\r\n", "\x1b[36mAnna arrives\x1b[0m\r\n", "greet Anna|bow"},
        {"\x1b[33mKim waves with gold\x1b[0m\r\n", "\x1b[33mKim waves with gold\x1b[0m\r\n",
         "say Kim waves with gold"},
        {"Eve advertises; Eve arrives\n", "", ""},
        {"\x1b[1;31mEve advertises gold\x1b[0m\r\n", "", ""},
        {"Nothing here.\n", "Nothing here.\n", ""},
    };
    for (const row &r : rows) {
        f.out.shown.clear();
        // Each row is one whole line with its end, so the filter judges it within this single
        // feed.
        f.filter.feed(r.line, std::strlen(r.line), f.out);
        EXPECT_EQ(f.out.shown, r.shown) << r.line;
        std::string joined;
        for (const std::string &c : f.sent())
            joined += (joined.empty() ? "" : "|") + c;
        EXPECT_EQ(joined, r.commands) << r.line;
    }
}

// A coloured line whose plain patterns fire a trigger is judged where it
// lies, and the trigger's commands are made from its plain text; a regular expression to
// try, or a hit across a code, still leaves the line to its plain text.
TEST(AutomationFilter, AColouredLineFiresFromItsPlainTextJudgedWhereItLies) {
    using namespace std::string_literals;
    struct row {
        std::string raw;      // a finished line as received, without its end
        bool judged_raw;      // examine_raw judged it
        const char *commands; // what the triggers send, joined by '|'
    };
    // The carriage return and codes drop out of the commands ("Kimwaves gold"), and a null byte
    // becomes '.'. The coloured "arrives" line declines, because its regex trigger must be tried,
    // and a "waves" split by a code declines too.
    const row rows[] = {
        {"\x1b[33mKim waves with gold\x1b[0m"s, true, "say Kim waves with gold"},
        {"Kim waves with gold"s, true, "say Kim waves with gold"},
        {"\x1b[1mKim\rwaves\x1b[0m \x1b[33mgold"s, true, "say Kimwaves gold"},
        {"\x1b[1mA\0waves\x1b[0m"s, true, "say A.waves"},
        {"\x1b[32mgold\x1b[0m, no trigger"s, true, ""},
        {"\x1b[36mAnna arrives and waves\x1b[0m"s, false, ""},
        {"Kim wa\x1b[1mves"s, false, ""},
    };
    for (const row &r : rows) {
        filter_fixture f;
        add_line_rules(f.rules);
        // examine_raw is called directly rather than through feed, so refresh brings the engine up
        // to the rule list first.
        f.engine.refresh();
        line_verdict verdict;
        // A line that is declined fires nothing here, and its plain-text judging is left to the
        // caller.
        EXPECT_EQ(f.engine.examine_raw(r.raw.data(), r.raw.size(), verdict), r.judged_raw) << r.raw;
        std::string joined;
        for (const std::string &c : f.sent())
            joined += (joined.empty() ? "" : "|") + c;
        EXPECT_EQ(joined, r.commands) << r.raw;
    }
}

// Many lines in one read are shown and fire as each would alone, however
// the reads cut them: gagged coloured lines,
// lines longer than a line is judged by, a partial line and then its end.
TEST(AutomationFilter, ABlockOfLinesShowsWhatEachLineShowsAlone) {
    using namespace std::string_literals;
    // The long line holds both "gold" and "advertises", yet it is shown whole and fires nothing.
    // That is because it exceeds most_line_bytes, the most a line is judged by.
    const std::string long_plain(game_line_filter::most_line_bytes + 10, 'x');
    const std::string long_line = "gold " + long_plain + " advertises\n";
    const std::string long_shown = long_line;
    struct row {
        std::string line;
        std::string shown;
        const char *commands;
    };
    const row rows[] = {
        {"quiet line\n", "quiet line\n", ""},
        {"\x1b[32mgo\x1b[33mld\r\n", "\x1b[32mgo\x1b[33mld\r\n", ""},
        {"\x1b[1;31mEve advertises\x1b[0m here\r\n", "", ""},
        {"another quiet one\r\n", "another quiet one\r\n", ""},
        {"Anna arrives\n", "Anna arrives\n", "greet Anna|bow"},
        {long_line, long_shown, ""},
        {"\x1b[36mKim waves\x1b[0m\n", "\x1b[36mKim waves\x1b[0m\n", "say Kim waves"},
        {"It hits you for 12 hp\n", "It hits you for 12 hp\n", ""},
        {"a null\0byte and gold\n"s, "a null\0byte and gold\n"s, ""},
        {"a null\0byte advertises\n"s, "", ""},
        {"last quiet line\n", "last quiet line\n", ""},
    };
    // The expected display output and commands are the rows' values joined in order, as if each
    // line had come on its own.
    std::string block, shown, commands;
    for (const row &r : rows) {
        block += r.line;
        shown += r.shown;
        if (*r.commands)
            commands += (commands.empty() ? "" : "|") + std::string(r.commands);
    }
    auto joined = [](const std::vector<std::string> &sent) {
        std::string all;
        for (const std::string &c : sent)
            all += (all.empty() ? "" : "|") + c;
        return all;
    };
    const size_t partial = block.size() - 5; // "last quiet line" arrives without its end first
    // The first feed ends at each cut: the whole block in one go, after 1, 7, 40 or 60 bytes,
    // exactly after the long line, or partway through the last line. Each cut gets a fresh
    // fixture, so no state carries over between cuts.
    for (size_t cut : {block.size(), size_t(1), size_t(7), size_t(40), size_t(60), long_line.size(), partial}) {
        filter_fixture f;
        add_line_rules(f.rules);
        f.filter.feed(block.data(), cut, f.out);
        if (cut < block.size())
            f.filter.feed(block.data() + cut, block.size() - cut, f.out);
        EXPECT_EQ(f.out.shown, shown) << "cut at " << cut;
        EXPECT_EQ(joined(f.sent()), commands) << "cut at " << cut;
    }
}

// However the reads cut a line, it is shown and fires as when it came whole.
TEST(AutomationFilter, LinesSplitAcrossReadsAreJudgedAsWhole) {
    const char *lines[] = {
        "\x1b[33mKim waves with gold\x1b[0m\r\nnext\n",
        "\x1b[1;31mEve advertises gold\x1b[0m\r\nkept\n",
        "\x1b[32mgo\x1b[33mld and 7 hp\r\nAnna arrives\n",
    };
    for (const char *line : lines) {
        filter_fixture whole;
        add_line_rules(whole.rules);
        whole.filter.feed(line, std::strlen(line), whole.out);
        std::vector<std::string> whole_sent = whole.sent();
        ASSERT_FALSE(whole.out.shown.empty()) << line;
        // Every possible cut point is tried, including those inside escape sequences and between
        // "\r" and "\n".
        for (size_t cut = 1; cut < std::strlen(line); cut++) {
            filter_fixture split;
            add_line_rules(split.rules);
            // Each split feeds a fresh fixture, so its output and firings compare cleanly with the
            // whole feed.
            split.filter.feed(line, cut, split.out);
            split.filter.feed(line + cut, std::strlen(line) - cut, split.out);
            EXPECT_EQ(split.out.shown, whole.out.shown) << line << " cut at " << cut;
            EXPECT_EQ(split.sent(), whole_sent) << line << " cut at " << cut;
        }
    }
}

TEST(AutomationFilter, LinesInPiecesAreJudgedWholeAndPromptsShowAtTheRepaint) {
    filter_fixture f;
    f.rules.add(rule(automation_kind::gag, "spam"));
    f.rules.add(rule(automation_kind::trigger, "Password:", "secret"));
    // The game protocol hands text over in pieces (at every ';'): a line
    // whose end comes before the repaint is judged whole.
    f.filter.feed("first sp", 8, f.out);
    EXPECT_EQ(f.out.shown, "") << "held until its end or the repaint";
    // This piece completes "first spam; line", which the gag removes whole, while "ok" is a line
    // of its own.
    f.filter.feed("am; line\nok\n", 12, f.out);
    EXPECT_EQ(f.out.shown, "ok\n") << "the gag saw the whole line";
    f.out.shown.clear();
    f.filter.feed("Passw", 5, f.out);
    f.filter.feed("ord:", 4, f.out);
    // release_partial pushes out the unfinished piece held since the last line end, as happens at
    // a repaint. It does not judge that piece as a line.
    f.filter.release_partial(f.out);
    EXPECT_EQ(f.out.shown, "Password:") << "a prompt shows at the repaint";
    EXPECT_TRUE(f.sent().empty()) << "an unfinished prompt fires nothing";
    // The end of the line arrives after the prompt was released. The whole line "Password: spam"
    // is then judged: it fires the trigger, and only the tail is newly shown.
    f.filter.feed(" spam\n", 6, f.out);
    EXPECT_EQ(f.out.shown, "Password: spam\n") << "shown already, so the gag cannot take it back";
    EXPECT_EQ(f.sent(), std::vector<std::string>{"secret"}) << "the finished line fires";
    f.out.shown.clear();
    f.filter.feed("spam\nreal\n", 10, f.out);
    EXPECT_EQ(f.out.shown, "real\n");
}

TEST(AutomationFilter, WithoutRulesTextPassesUntouchedAndRulesApplyOnceAdded) {
    filter_fixture f;
    const char text[] = "\x1b[31mred\x1b[0m text\n";
    f.filter.feed(text, sizeof text - 1, f.out);
    EXPECT_EQ(f.out.shown, text);
    f.rules.add(rule(automation_kind::gag, "text"));
    f.out.shown.clear();
    f.filter.feed(text, sizeof text - 1, f.out);
    // Rules are added after the first feed. The next feed must use them, so the engine sees the
    // change to the list.
    EXPECT_EQ(f.out.shown, "") << "the edited list is compiled again";
    // Removal numbers count from 1 within a kind, so 1 is the only gag.
    f.rules.remove(automation_kind::gag, 1);
    f.filter.feed(text, sizeof text - 1, f.out);
    EXPECT_EQ(f.out.shown, text);
}

// Every line of a store with its colour runs and style bytes (what the
// display paints and the saved logs write).
std::string store_dump(const vesk_line_store &store) {
    std::string out;
    // Walks line numbers from the first up to the end number, which is excluded, and skips any
    // number numbered_line cannot give.
    for (uint64_t n = store.first_line_number(); n < store.end_line_number(); n++) {
        vesk_line_store::line_view line;
        if (!store.numbered_line(n, line))
            continue;
        // Each line prints as text|, followed by every colour run as start:rgb:style, so two
        // stores compare as equal only when their text, colours and styles all match.
        out += std::string(line.text, line.length) + "|";
        for (uint32_t k = 0; k < line.run_count; k++)
            out += std::to_string(line.runs[k].start) + ":" + std::to_string(line.runs[k].rgb) + ":" +
                   std::to_string(line.runs[k].style) + " ";
        out += "\n";
    }
    return out;
}

// Game text through the rules' filter into a real interpreter and store,
// as the main display shows it.
struct filtered_display {
    automation_rule_list rules;
    automation engine;
    game_line_filter filter{engine};
    vesk_textctrl_core control{nullptr};
    vesk_ansi_interpreter interp{&control};
    interpreter_line_output out{interp};
    filtered_display() {
        engine.set_rule_source([this] { return &rules; });
    }
    void feed(const std::string &text) { filter.feed(text.data(), text.size(), out); }
};

// A coloured line that a trigger also fires on is judged by its plain text;
// it is stored exactly as a line no rule applies to (the same text, colour
// runs and style bytes).
TEST(AutomationFilter, ALineJudgedByItsPlainTextIsStoredAsReceived) {
    const char *lines[] = {
        "\x1b[33mKim waves with gold\x1b[0m\r\n",  "\x1b[32mgold, \x1b[33mmore gold waves\x1b[0m\r\n",
        "\x1b[36mwaves\x1b[0m and gold\x1b[31m\n", "\x1b[32mgo\x1b[33mld waves\r\n",
        "gold \x1b[1mwaves\x1b[0m gold\n",
    };
    for (const char *line : lines) {
        std::string dumps[2];
        for (int with_trigger = 0; with_trigger < 2; with_trigger++) {
            filtered_display d;
            d.rules.add(rule(automation_kind::highlight, "gold", "yellow"));
            if (with_trigger)
                d.rules.add(rule(automation_kind::trigger, "waves", "say $0"));
            const char before[] = "\x1b[35mbefore\n";
            // A magenta line goes straight to the output, skipping the filter, so every case
            // starts with an interpreter that has already seen coloured text.
            d.out.game_text(before, sizeof before - 1);
            d.feed(line);
            d.feed("after\n");
            dumps[with_trigger] = store_dump(d.control.store());
            // Exactly one firing with the trigger and none without it, so the trigger path was
            // really taken in the run whose store must match.
            EXPECT_EQ(d.engine.take_firings().size(), size_t(with_trigger)) << line;
        }
        // Storage must be the same whether or not a trigger fired on the line.
        EXPECT_EQ(dumps[1], dumps[0]) << line;
    }
}

// Many lines in one read, quiet, gagged, coloured and triggering ones,
// reach the display in one call; the store holds what it holds when each
// line comes in a read of its own.
TEST(AutomationFilter, ABlockStoresWhatItsLinesStoreOneByOne) {
    const char *lines[] = {
        "quiet line\n",
        "You find gold to the north.\r\n",
        "\x1b[32mgold, \x1b[33mmore gold\x1b[0m\r\n",
        "another quiet one\n",
        "\x1b[1;31mEve advertises gold\x1b[0m\r\n",
        "\x1b[36mKim waves at the gold\x1b[0m\n",
        "\x1b[32mgo\x1b[33mld north\r\n",
        "north\n",
        "last quiet line\n",
    };
    std::string dumps[2];
    for (int one_by_one = 0; one_by_one < 2; one_by_one++) {
        filtered_display d;
        d.rules.add(rule(automation_kind::highlight, "gold", "yellow"));
        d.rules.add(rule(automation_kind::highlight, "north", "cyan"));
        d.rules.add(rule(automation_kind::gag, "advertises"));
        d.rules.add(rule(automation_kind::trigger, "waves", "say $0"));
        std::string block;
        for (const char *line : lines) {
            if (one_by_one)
                d.feed(line);
            block += line;
        }
        if (!one_by_one)
            d.feed(block);
        dumps[one_by_one] = store_dump(d.control.store());
        // Of these lines, only the Kim line contains "waves", so one firing is expected whether
        // the lines are fed as a block or one by one.
        EXPECT_EQ(d.engine.take_firings().size(), size_t(1));
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

// The display asks for a line's highlights when it draws it: every match of
// each highlight, sorted, the earlier start winning where two overlap (the
// earlier rule where they start together); gags and triggers play no part.
TEST(AutomationHighlights, EveryMatchInItsColourTheEarlierWinning) {
    struct row {
        const char *line;  // as the display shows it
        const char *spans; // start-end:colour, joined by ' '
    };
    // "red dragon" (4-14) and "dragon" (8-14) overlap, and the earlier start wins, so 8-14 is
    // dropped. "golden" gives gold at 0-4, because plain patterns match inside words. The gagged
    // "Bob" line still gets its highlight, since find ignores gags.
    const row rows[] = {
        {"You find gold.", "9-13:51"},
        {"GOLD and Gold and gold", "0-4:51 9-13:51 18-22:51"},
        {"It hits you for 12 hp and takes gold.", "16-21:49 32-36:51"},
        {"goldsmith's gold", "0-4:51 12-16:51"},
        {"the red dragon, a dragon", "4-14:54 18-24:50"}, // "red dragon" starts first
        {"golden dragon", "0-4:51 7-13:50"},
        {"Bob advertises gold", "15-19:51"},
        {"Nothing here.", ""},
        {"", ""},
    };
    filter_fixture f;
    add_line_rules(f.rules);
    f.rules.add(rule(automation_kind::highlight, "red dragon", "cyan"));
    f.rules.add(rule(automation_kind::highlight, "dragon", "green"));
    for (const row &r : rows) {
        std::vector<highlight_span> spans;
        // find writes the spans sorted by start. Gags and triggers play no part, as the check
        // after the loop confirms.
        f.engine.find(r.line, std::strlen(r.line), spans);
        std::string got;
        for (const highlight_span &s : spans)
            got += (got.empty() ? "" : " ") + std::to_string(s.start) + "-" + std::to_string(s.end) + ":" +
                   std::to_string(s.colour);
        EXPECT_EQ(got, r.spans) << r.line;
    }
    EXPECT_TRUE(f.sent().empty()) << "looking for highlights fires no trigger";
    // A highlight added later applies at the next look; one removed, no more.
    std::vector<highlight_span> spans;
    // With this rule added, the list holds five highlights (gold, hp, red dragon, dragon, here),
    // so "here" is highlight 5.
    f.rules.add(rule(automation_kind::highlight, "here", "red"));
    f.engine.find("Nothing here.", 13, spans);
    EXPECT_EQ(spans.size(), size_t(1));
    f.rules.remove(automation_kind::highlight, 5);
    // The same vector is passed again and comes back empty after the removal, so find replaces its
    // contents instead of appending to them.
    f.engine.find("Nothing here.", 13, spans);
    EXPECT_TRUE(spans.empty());
}

// Highlights alone give the filter nothing to judge: text goes straight on.
TEST(AutomationHighlights, HighlightsAloneLeaveTheFilterIdle) {
    filter_fixture f;
    f.rules.add(rule(automation_kind::highlight, "gold", "yellow"));
    f.engine.refresh();
    // A rule list holding only highlights gives the engine nothing to judge lines by, so the
    // filter passes text straight on.
    EXPECT_FALSE(f.engine.judges_lines());
    const char text[] = "\x1b[33mgold\x1b[0m\n";
    f.filter.feed(text, sizeof text - 1, f.out);
    EXPECT_EQ(f.out.shown, text);
}

TEST(AutomationTriggers, ALoopingTriggerIsHeldToTheLimits) {
    manual_clock clock;
    filter_fixture f;
    // Answers its own echo: every "You say" line makes another one.
    f.rules.add(rule(automation_kind::trigger, "You say", "say again;say more;say and more;1;2;3;4;5;6;7;8;9"));
    const char line[] = "You say again\n";
    size_t sent = 0;
    // The manual clock stands still during the 100 lines, so all of them fall in one second of the
    // limits.
    for (int i = 0; i < 100; i++) {
        f.filter.feed(line, sizeof line - 1, f.out);
        for (const trigger_firing &firing : f.engine.take_firings()) {
            EXPECT_LE(firing.commands.size(), size_t(automation::most_commands_per_line));
            sent += firing.commands.size();
        }
    }
    // The total equals most_firings_per_second times most_commands_per_line. Every firing is cut
    // to exactly the per-line cap, and firings stop once the count for the second is used up.
    EXPECT_EQ(sent, size_t(automation::most_firings_per_second * automation::most_commands_per_line));
    std::vector<std::string> notices = f.engine.take_notices();
    ASSERT_FALSE(notices.empty());
    bool told_second = false, told_line = false;
    for (const std::string &n : notices) {
        told_second |= n.find("Triggers paused") != std::string::npos;
        told_line |= n.find("commands for one line") != std::string::npos;
    }
    EXPECT_TRUE(told_second);
    EXPECT_TRUE(told_line);
    // Once a second has passed, a single line fires again.
    clock.advance_ms(1000);
    f.filter.feed(line, sizeof line - 1, f.out);
    EXPECT_EQ(f.engine.take_firings().size(), 1u) << "a new second allows firing again";
}

TEST(AutomationAliases, ExpansionAsATable) {
    automation_rule_list rules;
    rules.add(rule(automation_kind::alias, "gg", "get gold;put gold in bag"));
    rules.add(rule(automation_kind::alias, "k", "kill"));
    rules.add(rule(automation_kind::alias, "tt", "tell $1 $2 says: $*;smile $1"));
    rules.add(rule(automation_kind::alias, "cost", "say it costs $$5\\; really"));
    automation engine;
    // The engine gets the list directly here, not through a source callback.
    engine.use_rules(&rules);
    struct row {
        const char *typed;
        bool alias;
        const char *commands; // joined by '|'
    };
    // The alias word matches without regard to case, and only as the whole first word, so "ggg"
    // does not match. Extra spaces between words are dropped. $1 and $2 are words and $* is all
    // the arguments, and a missing argument becomes empty. "$$" gives "$", and "\\;" gives a ';'
    // that does not split.
    const row rows[] = {
        {"gg", true, "get gold|put gold in bag"},
        {"GG", true, "get gold|put gold in bag"},
        {"k orc", true, "kill orc"},
        {"  k   big orc ", true, "kill big orc"},
        {"tt anna bob", true, "tell anna bob says: anna bob|smile anna"},
        {"tt", true, "tell   says:|smile"},
        {"cost", true, "say it costs $5; really"},
        {"kill orc", false, ""},
        {"ggg", false, ""},
        {"", false, ""},
    };
    for (const row &r : rows) {
        std::vector<std::string> out;
        // A line that is not an alias returns false and leaves out empty.
        EXPECT_EQ(engine.expand_alias(r.typed, out), r.alias) << r.typed;
        std::string joined;
        for (const std::string &c : out)
            joined += (joined.empty() ? "" : "|") + c;
        EXPECT_EQ(joined, r.commands) << r.typed;
    }
}

TEST(AutomationCommands, AddListRemoveAndRefusals) {
    automation_rule_list rules;
    bool changed = false;
    struct row {
        automation_kind kind;
        const char *argument;
        const char *answer_part;
        bool changes;
    };
    // "add" is optional, and /.../ marks a regex. "sound -case" sets a sound together with
    // match_case, and numbers count from 1 within a kind. Colour names ignore case. An alias with
    // the same word replaces the old one, and an empty argument on an empty list answers "No
    // aliases.".
    const row rows[] = {
        {automation_kind::trigger, "add /^(\\w+) arrives/ = greet $1", "Trigger 1 added", true},
        {automation_kind::trigger, "You are hungry = eat bread", "Trigger 2 added", true},
        {automation_kind::trigger, "sound -case Thunder = weather/thunder", "Trigger 3 added", true},
        {automation_kind::trigger, "add /(broken/ = x", "Trigger refused: ", false},
        {automation_kind::trigger, "no separator", "Usage: //trigger", false},
        {automation_kind::trigger, "list", "2. You are hungry = eat bread", false},
        {automation_kind::trigger, "remove 1", "Trigger 1 removed.", true},
        {automation_kind::trigger, "remove 9", "There is no trigger 9.", false},
        {automation_kind::highlight, "add gold = pink", "unknown colour \"pink\"", false},
        {automation_kind::highlight, "add gold = Yellow", "Highlight 1 added", true},
        {automation_kind::gag, "add Bob advertises", "Gag 1 added: Bob advertises", true},
        {automation_kind::alias, "add gg = get gold;put gold in bag", "Alias 1 added", true},
        {automation_kind::alias, "GG = get all", "Alias replaced", true},
        {automation_kind::alias, "two words = x", "an alias is one word", false},
        {automation_kind::alias, "", "No aliases.", false},
    };
    for (const row &r : rows) {
        // The empty-argument row runs against an empty list, so the answer is the empty listing
        // rather than the aliases added so far.
        if (r.kind == automation_kind::alias && !*r.argument) {
            automation_rule_list none;
            EXPECT_NE(automation::run_command(r.kind, r.argument, none, changed).find(r.answer_part),
                      std::string::npos);
            continue;
        }
        std::string answer = automation::run_command(r.kind, r.argument, rules, changed);
        EXPECT_NE(answer.find(r.answer_part), std::string::npos) << r.argument << " answered " << answer;
        EXPECT_EQ(changed, r.changes) << r.argument;
    }
    // Five rules remain: two triggers once trigger 1 is removed, one highlight, one gag, and one
    // alias that was replaced rather than added. all() keeps the order rules were added across
    // kinds, so index 1 is the sound trigger and index 4 is the alias.
    ASSERT_EQ(rules.all().size(), 5u);
    EXPECT_EQ(rules.all()[1].sound, "weather/thunder");
    EXPECT_TRUE(rules.all()[1].match_case);
    EXPECT_EQ(rules.all()[4].action, "get all");
    std::string refused = automation::run_command(automation_kind::trigger, "add /(broken/ = x", rules, changed);
    // The refusal quotes the regex compiler's own message.
    EXPECT_NE(refused.find("Unmatched ("), std::string::npos) << "the compiler's own message: " << refused;
}

TEST(AutomationStorage, RulesSurviveTheCharacterFileAndOlderReadersSkipThem) {
    character_config config("Monospace", 10, "Sans", 10);
    config.set_name("Anna");
    // The pattern and action contain <, >, & and quotes, so the round trip tests the escaping in
    // both the writer and the reader.
    config.automation.add(rule(automation_kind::trigger, "a <b> & \"c\"", "say <hi> & bye", false, true));
    config.automation.add(rule(automation_kind::highlight, "[0-9]+", "red", true));
    automation_rule sound = rule(automation_kind::trigger, "thunder");
    sound.sound = "weather/thunder";
    config.automation.add(sound);
    char *data = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&data, &size);
    {
        vesk_xml_file_writer writer(out);
        config.write_config_xml(writer);
    }
    std::fclose(out);
    std::string text(data, size);
    // open_memstream's buffer is freed only after it has been copied into text.
    std::free(data);
    EXPECT_NE(text.find("<automation_list>"), std::string::npos);

    FILE *in = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    vesk_xml_file_reader reader(in);
    char tag[100];
    // The root tag is read first, and load_config_xml then reads what follows it.
    ASSERT_TRUE(reader.read_tag(tag, sizeof tag));
    character_config loaded("Monospace", 10, "Sans", 10);
    loaded.load_config_xml(reader);
    std::fclose(in);
    ASSERT_EQ(loaded.automation.all().size(), 3u);
    const automation_rule &a = loaded.automation.all()[0];
    EXPECT_EQ(a.pattern, "a <b> & \"c\"");
    EXPECT_EQ(a.action, "say <hi> & bye");
    EXPECT_TRUE(a.match_case);
    EXPECT_TRUE(loaded.automation.all()[1].regex);
    EXPECT_EQ(loaded.automation.all()[2].sound, "weather/thunder");
    // A plain setting must also come through unchanged alongside the automation list.
    EXPECT_EQ(loaded.get(ck_local_echo), config.get(ck_local_echo));
}

// The main window's logic with rules: aliases reach the server expanded,
// triggers' commands go out on the next tick like a button's.
class automation_ports : public recording_ports {
  public:
    automation_rule_list rules;
    std::vector<std::string> sounds;
    automation_rule_list *automation_rules() override { return &rules; }
    void play_sound(const char *name) override { sounds.push_back(name); }
};

struct AutomationWindow : ::testing::Test {
    automation_ports ui;
    fake_link_factory links;
    fake_resolver resolver;
    session_identity ids;
    std::unique_ptr<main_window_logic> window;
    void SetUp() override {
        window = std::make_unique<main_window_logic>(ui.ports(), ids, &links, &resolver);
        window->construction_finished();
    }
    // Brings a fake link through connect, transport up, success and authentication, in that order,
    // and returns it so the test can read what was sent.
    fake_link *connect() {
        window->connect_to_server(0);
        fake_link *link = links.last();
        link->transport_connected = true;
        window->connection().link_connect_success(link);
        window->connection().link_authenticated(link);
        return link;
    }
};

TEST_F(AutomationWindow, TypedAliasSendsItsCommandsButNotInHiddenInput) {
    fake_link *link = connect();
    window->process_command_line("//alias add gg = get gold;put gold in bag", true);
    // A client command that changes the rules saves the configuration.
    EXPECT_TRUE(ui.called("save_config"));
    window->process_command_line("gg", true);
    EXPECT_EQ(link->text_blocks, (std::vector<std::string>{"get gold\n", "put gold in bag\n"}));
    link->text_blocks.clear();
    ui.password = true;
    // With hidden input on, the typed text goes out as it is, with no alias expansion.
    window->process_command_line("gg", true);
    EXPECT_EQ(link->text_blocks, std::vector<std::string>{"gg\n"}) << "a password is never an alias";
}

TEST_F(AutomationWindow, TriggersSendOnTheTickAndCannotEditRules) {
    fake_link *link = connect();
    // The ';' falls inside this trigger's action. The trigger therefore sends "reply thanks" and
    // then tries "//trigger add x = y", which is refused, so only two rules exist.
    window->process_command_line("//trigger add tells you = reply thanks;//trigger add x = y", true);
    window->process_command_line("//trigger sound -case Thunder = weather/thunder", true);
    recording_output out;
    const char text[] = "Anna tells you hello.\nThunder rolls.\n";
    window->game_lines().feed(text, sizeof text - 1, out);
    EXPECT_TRUE(link->text_blocks.empty()) << "nothing is sent from inside the text path";
    // Commands that triggers fire while text is being fed wait for the timer tick to be sent.
    window->on_timer();
    ASSERT_EQ(link->text_blocks.size(), 1u);
    EXPECT_EQ(link->text_blocks[0], "reply thanks\n");
    // The Thunder trigger has a sound and no commands, so it only plays its sound and sends
    // nothing.
    EXPECT_EQ(ui.sounds, std::vector<std::string>{"weather/thunder"});
    EXPECT_NE(ui.screen.find("That client command can only be typed."), std::string::npos)
        << "a trigger may not add triggers";
    EXPECT_EQ(ui.rules.all().size(), 2u);
}

TEST_F(AutomationWindow, AutomationCommandsFromAServerButtonAreRefused) {
    // A rule command coming from a server button is refused, and no rule is added.
    window->process_command_line("//gag add anything", true, command_origin::server_button);
    EXPECT_TRUE(ui.rules.all().empty());
}

// The rules dialog's model: the same refusals as the commands (one check),
// edits by kind, and the fields left when the player presses OK.
TEST(AutomationEditor, RefusesWhatTheCommandsRefuseWithTheSameReason) {
    struct refusal {
        automation_kind kind;
        const char *command; // the argument of the "//" command
        automation_rule rule;
    };
    // Each case pairs a "//" command argument with the same rule as the dialog would build it: an
    // unclosed bracket, a back-reference, an unknown colour, an unbounded repeat, and an alias
    // word that starts with "//".
    const refusal cases[] = {
        {automation_kind::trigger, "/([a-z]/ = look", rule(automation_kind::trigger, "([a-z]", "look", true)},
        {automation_kind::trigger, "/(a)\\1/ = look", rule(automation_kind::trigger, "(a)\\1", "look", true)},
        {automation_kind::highlight, "gold = mauve", rule(automation_kind::highlight, "gold", "mauve")},
        {automation_kind::gag, "/x{200}{200}/", rule(automation_kind::gag, "x{200}{200}", "", true)},
        {automation_kind::alias, "//x = look", rule(automation_kind::alias, "//x", "look")},
    };
    for (const refusal &c : cases) {
        automation_rule_list list;
        bool changed = false;
        std::string said = automation::run_command(c.kind, c.command, list, changed);
        automation_editor editor(list);
        editor.choose_kind(c.kind);
        std::string problem = editor.add(c.rule);
        ASSERT_FALSE(problem.empty()) << c.command;
        // The command's answer must contain " refused: " followed by the dialog's problem and a
        // full stop, so the two paths share one check and one wording.
        EXPECT_NE(said.find(" refused: " + problem + "."), std::string::npos) << said << " / " << problem;
        EXPECT_FALSE(editor.changed());
        EXPECT_TRUE(editor.rules().all().empty());
    }
}

TEST(AutomationEditor, AddReplaceRemoveByKind) {
    automation_rule_list start;
    start.add(rule(automation_kind::trigger, "tells you", "reply hi"));
    start.add(rule(automation_kind::alias, "gg", "get gold"));
    start.add(rule(automation_kind::trigger, "arrives", "wave"));
    automation_editor editor(start);
    // The dialog opens on aliases, even though a trigger comes first in the list.
    EXPECT_EQ(editor.kind(), automation_kind::alias) << "aliases come first";
    EXPECT_EQ(editor.rows(), std::vector<std::string>{"gg = get gold"});
    editor.choose_kind(automation_kind::trigger);
    EXPECT_EQ(editor.rows(), (std::vector<std::string>{"tells you = reply hi", "arrives = wave"}));
    EXPECT_EQ(editor.rule_at(1).action, "wave");
    // A row past the end gives an empty rule of the current kind, which is what a new row's form
    // starts from.
    EXPECT_TRUE(editor.rule_at(5).pattern.empty());
    EXPECT_EQ(editor.rule_at(5).kind, automation_kind::trigger);

    // Editor rows count from 0, unlike the 1-based command numbers. The replacement takes the kind
    // being listed, not the gag kind it was given.
    EXPECT_EQ(editor.replace(1, rule(automation_kind::gag, "/^(\\w+) arrives/", "wave $1", true)), "");
    EXPECT_EQ(editor.rule_at(1).kind, automation_kind::trigger) << "the rule takes the listed kind";
    EXPECT_EQ(editor.replace(1, rule(automation_kind::trigger, "([", "x", true)).empty(), false);
    EXPECT_EQ(editor.rule_at(1).action, "wave $1") << "a refused edit leaves the rule";
    // Row 7 does not exist, so replace refuses it, and remove(3) below likewise returns false.
    EXPECT_NE(editor.replace(7, rule(automation_kind::trigger, "x", "y")), "");
    EXPECT_TRUE(editor.remove(0));
    EXPECT_FALSE(editor.remove(3));
    EXPECT_EQ(editor.rows().size(), 1u);

    editor.choose_kind(automation_kind::alias);
    // "GG" replaces "gg" because alias words ignore case, so the alias row count stays at one.
    EXPECT_EQ(editor.add(rule(automation_kind::alias, "GG", "get all")), "");
    EXPECT_EQ(editor.rows(), std::vector<std::string>{"GG = get all"}) << "one alias a word, as //alias does";
    EXPECT_EQ(editor.add(rule(automation_kind::alias, "hh", "hide")), "");
    EXPECT_EQ(editor.last_row(), 1);
    EXPECT_NE(editor.replace(1, rule(automation_kind::alias, "gg", "x")), "") << "a word already taken";
    editor.choose_kind(automation_kind::highlight);
    automation_rule h = rule(automation_kind::highlight, "gold", "cyan");
    h.sound = "ding";
    EXPECT_EQ(editor.add(h), "");
    EXPECT_TRUE(editor.rule_at(0).sound.empty()) << "a field the kind has not is dropped";
    EXPECT_TRUE(editor.changed());
    // The editor works on its own copy, so the starting list still holds its three rules.
    EXPECT_EQ(start.all().size(), 3u) << "the dialog edits a copy";
}

TEST(AutomationEditor, TheFieldsLeftAtOkAreKept) {
    struct leftover {
        const char *name;
        int row;
        automation_rule form;
        bool refused;
        size_t rules_after;
        bool changed;
    };
    // Row -1 means the form is a new rule. Empty fields add nothing and an unchanged row marks no
    // change, while a half-filled or bad alias is refused and leaves the rules as they were.
    const leftover cases[] = {
        {"empty fields", -1, rule(automation_kind::alias, "", ""), false, 1, false},
        {"a new alias", -1, rule(automation_kind::alias, "kk", "kick"), false, 2, true},
        {"an unchanged row", 0, rule(automation_kind::alias, "gg", "get gold"), false, 1, false},
        {"a changed row", 0, rule(automation_kind::alias, "gg", "get all"), false, 1, true},
        {"commands without a word", -1, rule(automation_kind::alias, "", "kick"), true, 1, false},
        {"a bad alias", -1, rule(automation_kind::alias, "two words", "x"), true, 1, false},
    };
    for (const leftover &c : cases) {
        automation_rule_list start;
        start.add(rule(automation_kind::alias, "gg", "get gold"));
        automation_editor editor(start);
        EXPECT_EQ(!editor.commit_form(c.row, c.form).empty(), c.refused) << c.name;
        EXPECT_EQ(editor.rules().all().size(), c.rules_after) << c.name;
        EXPECT_EQ(editor.changed(), c.changed) << c.name;
    }
}

// A menu window that ignores everything except the rules dialog. For that dialog it records each
// rule's description.
class rules_menu_window : public menu_window_port {
  public:
    std::vector<std::string> opened;
    void check_menu_item(int, int) override {}
    void show_outcome(exit_outcome) override {}
    void save_logfile() override {}
    void change_text_font_size(int) override {}
    void choose_font(bool) override {}
    void apply_keypad_walking(int) override {}
    void repaint_background() override {}
    // Records automation::describe of each rule, in list order, so the test can see which rules
    // the menu handed to the dialog.
    void edit_automation_rules(const automation_rule_list &rules) override {
        for (const automation_rule &r : rules.all())
            opened.push_back(automation::describe(r));
    }
};

TEST_F(AutomationWindow, TheRulesDialogOpensFromTheMenuAndItsRulesAreSavedAndUsed) {
    fake_link *link = connect();
    ui.rules.add(rule(automation_kind::trigger, "tells you", "reply hi"));
    rules_menu_window menus;
    // The menu item opens the dialog with the character's current rules.
    window->run_menu(menu_automation_rules, menus);
    EXPECT_EQ(menus.opened, std::vector<std::string>{"tells you = reply hi"});

    automation_editor editor(ui.rules);
    EXPECT_EQ(editor.add(rule(automation_kind::alias, "gg", "get gold;put gold in")), "");
    // Saving installs the edited copy as the character's rules and writes the configuration. The
    // new alias is then used on the next typed line.
    EXPECT_TRUE(window->save_automation_rules(editor.rules()));
    EXPECT_TRUE(ui.called("save_config"));
    EXPECT_EQ(ui.rules.all().size(), 2u);
    window->process_command_line("gg bag", true);
    EXPECT_EQ(link->text_blocks, (std::vector<std::string>{"get gold\n", "put gold in bag\n"}));
}

} // namespace
