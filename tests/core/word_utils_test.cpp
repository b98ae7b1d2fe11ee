/*
 * Table-driven tests pin down the word helpers: abbreviation matching against a command with a
 * minimum length, case-insensitive word and word-list matching, argument and line cutting, integer
 * parsing, bounded copying, and line reading with fget_line from a temporary file. Tests that pass
 * null or oversized input wrap the calls in a log_capture and then search its text, so the exact
 * wording of those messages is part of what is checked.
 */
#include "core/fget_line.h"
#include "core/word_utils.h"
#include "log_capture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// One row: input is matched against command, minimum is the shortest abbreviation accepted, and
// expected is what word_abbrev must return, the matched length or 0 for no match.
struct abbrev_case {
    const char *input, *command;
    int minimum, expected;
};
// Matching ignores case and stops at a space ("//DEBUGLEVEL 3" gives 12). The full command is
// accepted even below the minimum ("//go" gives 4 with minimum 5). An input longer than the
// command fails, and an empty input gives 0 even with minimum 0.
const abbrev_case abbrev_cases[] = {
    {"//debugl", "//debuglevel", 5, 8},
    {"//deb", "//debuglevel", 5, 5},
    {"//de", "//debuglevel", 5, 0},
    {"//debuglevelx", "//debuglevel", 5, 0},
    {"//DEBUGLEVEL 3", "//debuglevel", 5, 12},
    {"//go", "//go", 5, 4},
    {"//g", "//go", 5, 0},
    {"x", "//go", 0, 0},
    {"", "//go", 0, 0},
    {"/", "//go", 0, 1},
};

TEST(WordUtils, AbbreviationTable) {
    for (const abbrev_case &c : abbrev_cases)
        EXPECT_EQ(word_abbrev(c.input, c.command, c.minimum), c.expected) << c.input << " vs " << c.command;
    EXPECT_EQ(word_abbrev(nullptr, "x", 0), 0);
    // word_prefix accepts a case-insensitive prefix (3 for "LOO" of "look") but not an input that
    // runs past the word.
    EXPECT_EQ(word_prefix("LOO", "look"), 3);
    EXPECT_EQ(word_prefix("looks", "look"), 0);
}

// word_equal compares only the first word: case is ignored and a space or tab ends it, so "look
// here" equals "LOOK", and two empty strings are equal.
struct equal_case {
    const char *a, *b;
    int expected;
};
const equal_case equal_cases[] = {
    {"text_block", "TEXT_BLOCK", 1},
    {"look here", "LOOK", 1},
    {"look", "looks", 0},
    {"a\tb", "a", 1},
    {"", "", 1},
    {"x", "", 0},
};

TEST(WordUtils, EqualityAndListsTable) {
    for (const equal_case &c : equal_cases)
        EXPECT_EQ(word_equal(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(word_equal(nullptr, "a"), 0);
    // The input must abbreviate some list word at the given minimum: "//res" reaches 4, "//su" is
    // one short of 5, and "//resumed" runs past "//resume".
    EXPECT_EQ(word_list_abbrev("//res", "//suspend //resume", 4), 1);
    EXPECT_EQ(word_list_abbrev("//su", "//suspend //resume", 5), 0);
    EXPECT_EQ(word_list_abbrev("//resumed", "//suspend //resume", 4), 0);
    // The first word of the input must equal a whole list word, ignoring case, so a prefix such as
    // "nor" is not enough.
    EXPECT_EQ(word_list_contains("North now", "south NORTH east"), 1);
    EXPECT_EQ(word_list_contains("nor", "south north"), 0);
    // The two strings differ only at position 420.
    std::string long_a(450, 'a'), long_b = std::string(420, 'a') + "b";
    EXPECT_EQ(word_equal(long_a.c_str(), long_b.c_str()), 1); // only 400 characters compared
}

TEST(WordUtils, CuttingTable) {
    // next_arg skips leading blanks, the first word and the blanks after it, then returns the
    // rest; with no second word it returns null, even when trailing blanks follow.
    const char *t = "  say   hello world ";
    EXPECT_STREQ(next_arg(t), "hello world ");
    EXPECT_EQ(next_arg("single"), nullptr);
    EXPECT_EQ(next_arg("single   "), nullptr);
    const char *l = "one two three";
    // last_arg returns a pointer into the string at the last word, here offset 8, or the whole
    // string when there is one word.
    EXPECT_EQ(last_arg(l), l + 8);
    EXPECT_EQ(last_arg("one"), std::string("one"));
    // A "\r\n" or "\n\r" pair counts as one break, but "\n\n" counts as two. Null is returned when
    // there is no break or nothing follows it.
    EXPECT_STREQ(next_line("a\r\nb"), "b");
    EXPECT_STREQ(next_line("a\n\rb"), "b");
    EXPECT_STREQ(next_line("a\n\nb"), "\nb");
    EXPECT_EQ(next_line("a\r\n"), nullptr);
    EXPECT_EQ(next_line("abc"), nullptr);
}

TEST(WordUtils, NullInputsAreReported) {
    log_capture log(1);
    EXPECT_EQ(next_arg(nullptr), nullptr);
    EXPECT_EQ(last_arg(nullptr), nullptr);
    EXPECT_EQ(next_line(nullptr), nullptr);
    std::string text = log.text();
    EXPECT_NE(text.find("vesk_core.sanity Error in next_arg(), NULL pointer passed in."), std::string::npos);
    EXPECT_NE(text.find("vesk_core.sanity Error in last_arg(), NULL pointer passed in."), std::string::npos);
    EXPECT_NE(text.find("vesk_core.sanity Error in next_line(), NULL pointer passed in."), std::string::npos);
}

struct int_case {
    const char *text;
    int ok, value;
};
// Rows: an optional sign and digits are read from the very start and the rest is ignored ("-7x"
// gives -7). A leading space, a bare sign or no digit fails, and 99999999999 is clamped to
// 2147483647.
const int_case int_cases[] = {{"42", 1, 42}, {"-7x", 1, -7}, {"+3", 1, 3}, {"x1", 0, 0},
                              {"-", 0, 0},   {"", 0, 0},     {" 5", 0, 0}, {"99999999999", 1, 2147483647}};

TEST(WordUtils, ParseIntTable) {
    for (const int_case &c : int_cases) {
        int v = 0;
        EXPECT_EQ(parse_int(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // A null result pointer is allowed; the call still reports success.
    EXPECT_EQ(parse_int("12", nullptr), 1);
}

TEST(WordUtils, SafeStrcpyCutsAndReports) {
    log_capture log(1);
    char dest[4];
    // The size counts the terminator: "abc" fills all 4 bytes and returns 1, while "abcdef" is cut
    // to "abc", returns 0 and logs the whole source.
    EXPECT_EQ(safe_strcpy(dest, "abc", 4), 1);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(safe_strcpy(dest, "abcdef", 4), 0);
    EXPECT_STREQ(dest, "abc");
    EXPECT_TRUE(log.contains("Error in safe_strcpy(), overflow of dest, size 4. String was: ->abcdef<-"));
    // A null source leaves dest empty. A null dest or a size of 0 returns 0 with its own message.
    EXPECT_EQ(safe_strcpy(dest, nullptr, 4), 0);
    EXPECT_STREQ(dest, "");
    EXPECT_TRUE(log.contains("Error in safe_strcpy(), NULL src."));
    EXPECT_EQ(safe_strcpy(nullptr, "a", 4), 0);
    EXPECT_TRUE(log.contains("Error in safe_strcpy(), NULL dest."));
    EXPECT_EQ(safe_strcpy(dest, "a", 0), 0);
    EXPECT_TRUE(log.contains("Error in safe_strcpy(), dest too short."));
}

TEST(FgetLine, SplitsOnEveryLineEndAndCutsLongLines) {
    log_capture log(1);
    FILE *f = tmpfile();
    const char data[] = "one\r\ntwo\nthree-is-long\nfour";
    fwrite(data, 1, sizeof data - 1, f);
    rewind(f);
    // With this 6-byte buffer each call returns the text length plus one and 0 at end of file. The
    // "\r" and the "\n" each end a line, giving "one" and then an empty line. The long line is cut
    // to the 5 characters that fit, its remainder never comes back as a line, and the cut is
    // logged as a warning and a softfail.
    char buf[6];
    const struct {
        int n;
        const char *text;
    } expected[] = {{4, "one"}, {1, ""}, {4, "two"}, {6, "three"}, {5, "four"}, {0, ""}};
    for (const auto &e : expected) {
        EXPECT_EQ(fget_line(f, buf, sizeof buf), e.n);
        EXPECT_STREQ(buf, e.text);
    }
    fclose(f);
    EXPECT_TRUE(log.contains("Warning in fget_line(), string overflow.  String was:"));
    EXPECT_TRUE(log.contains("vesk_core.softfail three\n"));
}

} // namespace
