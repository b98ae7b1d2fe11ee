/*
 * Tests string_buffer. Appends are cut to 5999 characters, and an overflow is logged on reset or
 * when the buffer is destroyed unless quiet is set. Each append form in the table must give the
 * exact text and length.
 */
#include "core/string_buffer.h"
#include "log_capture.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(StringBuffer, KeepsFirstCapacityCharacters) {
    string_buffer b;
    b.quiet = 1;
    std::string big(7000, 'x');
    b.append(big.c_str());
    EXPECT_EQ(b.length, 5999);
    EXPECT_EQ(std::string(b.text), std::string(5999, 'x'));
}

TEST(StringBuffer, OverflowIsReportedOnResetWithFirstHundredPrintable) {
    log_capture log(1);
    string_buffer b;
    // The leading control byte appears as a dot in the report, followed by 99 y characters, so the
    // report shows the first hundred characters with unprintable ones replaced.
    std::string big = "\x01" + std::string(6999, 'y');
    b.append(big.c_str());
    b.reset();
    EXPECT_EQ(b.length, 0);
    EXPECT_STREQ(b.text, "");
    EXPECT_TRUE(log.contains("vesk_core.softfail String Buffer overflow, first few chars were ->." +
                             std::string(99, 'y') + "<-\n"));
    log.clear();
    b.append("short");
    // After a reported reset the overflow state is cleared, so a short append and reset log
    // nothing.
    b.reset();
    EXPECT_EQ(log.text(), "");
}

TEST(StringBuffer, OverflowIsReportedWhenItDiesUnlessQuiet) {
    log_capture log(1);
    {
        string_buffer b;
        b.quiet = 1;
        b.append(std::string(6000, 'q').c_str());
    }
    EXPECT_EQ(log.text(), "");
    {
        string_buffer b;
        b.append(std::string(6000, 'q').c_str());
    }
    EXPECT_TRUE(log.contains("String Buffer overflow"));
}

struct append_case {
    const char *name;
    void (*fill)(string_buffer &);
    const char *expected;
};
// A null append writes "(null)", append_line stops before the newline, and INT_MIN prints in full.
const append_case append_cases[] = {
    {"null", [](string_buffer &b) { b.append(nullptr); }, "(null)"},
    {"line stops at newline", [](string_buffer &b) { b.append_line("ab\ncd"); }, "ab"},
    {"ints",
     [](string_buffer &b) {
         b.append_int(-12);
         b.append_int(INT_MIN);
         b.append_int(0);
     },
     "-12-21474836480"},
    {"printf", [](string_buffer &b) { b.printf("%s=%d", "x", 5); }, "x=5"},
    {"bytes", [](string_buffer &b) { b.append_bytes("abcdef", 3); }, "abc"},
};

TEST(StringBuffer, AppendTable) {
    for (const append_case &c : append_cases) {
        string_buffer b;
        c.fill(b);
        EXPECT_STREQ(b.text, c.expected) << c.name;
        EXPECT_EQ(b.length, static_cast<int>(strlen(c.expected))) << c.name;
    }
}

} // namespace
