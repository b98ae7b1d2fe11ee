/*
 * Checks the XML writer's text through string_writer, which appends each piece passed to output
 * and can be made to fail from a chosen call on. write_tag and end_tag keep a stack of open names
 * that sets the indentation by depth and chooses which tag is closed. A second argument of 1 puts
 * the element on its own lines, while 0 keeps the opening tag, value and closing tag on one line.
 * failed() reports whether any output call has failed so far.
 */
#include "config/xml_writer.h"

#include "config_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Collects the output; can be told to fail from the n-th write on.
class string_writer : public vesk_xml_writer {
  public:
    std::string out;
    int fail_from = -1;
    int writes = 0;

    // writes is counted only while fail_from is set, because the && stops before the increment
    // otherwise.
    int output(const char *text) override {
        if (fail_from >= 0 && writes++ >= fail_from)
            return 0;
        out += text;
        return 1;
    }
};

TEST(XmlWriter, NestedElementsIndentAndEscape) {
    string_writer w;
    w.write_header();
    w.write_tag("a", 1);
    w.write_tag("b", 0);
    w.write_string("x<y");
    w.end_tag(nullptr, 0);
    w.end_tag(nullptr, 1);
    EXPECT_EQ(w.out, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                     "<a>\n"
                     "  <b>x&lt;y</b>\n"
                     "</a>\n");
    EXPECT_FALSE(w.failed());
}

// The leaves of both configuration files: text escaped, numbers in decimal,
// indented by depth; xmllint reads them back.
TEST(XmlWriter, LeavesOfTextAndNumbers) {
    string_writer w;
    w.write_tag("single_config", 1);
    w.write_leaf("name", "Fish & Chips");
    w.write_leaf("font_size", -12);
    w.write_leaf("empty", "");
    w.end_tag("single_config", 1);
    EXPECT_EQ(w.out, "<single_config>\n"
                     "  <name>Fish &amp; Chips</name>\n"
                     "  <font_size>-12</font_size>\n"
                     "  <empty></empty>\n"
                     "</single_config>\n");
}

TEST(XmlWriter, EscapesOnlyThreeCharacters) {
    string_writer w;
    w.write_string("<&>\"'\t\xe9");
    // Only <, & and > are escaped; quotes, tab and high bytes pass unchanged.
    EXPECT_EQ(w.out, "&lt;&amp;&gt;\"'\t\xe9");
}

TEST(XmlWriter, StackDecidesWhatIsClosed) {
    config_test::log_capture log;
    string_writer w;
    w.write_tag("outer", 1);
    w.write_tag("inner", 0);
    w.end_tag("wrong", 0);
    w.end_tag(nullptr, 1);
    w.end_tag(nullptr, 0);
    // A wrong name draws a warning, but the top of the stack is closed anyway. An end with nothing
    // open writes a placeholder tag and logs an error.
    EXPECT_EQ(w.out, "<outer>\n  <inner></inner>\n</outer>\n</_BOGUS_ENDING_TAG_>\n");
    EXPECT_TRUE(log.contains("Warning in vesk_xml_writer::end_tag(), tried to close wrong tag."));
    EXPECT_TRUE(log.contains("Error in vesk_xml_writer::end_tag(), tag stack empty."));
}

TEST(XmlWriter, NullArgumentsWriteNothing) {
    string_writer w;
    w.write_tag(nullptr, 1);
    w.write_string(nullptr);
    EXPECT_EQ(w.out, "");
    EXPECT_FALSE(w.failed());
}

TEST(XmlWriter, ErrorFlagStaysSetAfterLaterWritesSucceed) {
    string_writer w;
    w.fail_from = 2;
    w.write_tag("a", 1);
    // The third output call fails inside this one write_tag, and the flag stays set after later
    // writes succeed.
    EXPECT_TRUE(w.failed());
    w.fail_from = -1;
    w.write_tag("b", 0);
    w.end_tag(nullptr, 0);
    EXPECT_TRUE(w.failed());
}

TEST(XmlWriter, HeaderReportsFailure) {
    string_writer w;
    w.fail_from = 0;
    EXPECT_EQ(w.write_header(), 0);
    vesk_xml_file_writer none(nullptr);
    // A file writer with no file fails at the first write.
    EXPECT_EQ(none.write_header(), 0);
    EXPECT_TRUE(none.failed());
}

} // namespace
