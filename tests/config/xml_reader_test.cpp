/*
 * Drives the XML reader over in-memory text to fix how it walks elements, decodes values and
 * recovers from bad input. string_reader supplies the bytes through read_byte. read_list repeats
 * the loaders' pattern: open the root with read_tag, then read each child tag and its value until
 * read_tag returns 0 at the root's end. The tests cover entities, refused values that must still
 * be consumed, integers, skipping, self-closing elements, stray and mismatched end tags, end of
 * input, short buffers, bad arguments, header lines and random bytes.
 */
#include "config/xml_reader.h"

#include "config_test_support.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

class string_reader : public vesk_xml_reader {
  public:
    explicit string_reader(std::string text) : text(std::move(text)) {}
    // The cast keeps a 0xff byte from reading as -1, which signals the end of input.
    int read_byte() override { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; }
    // Shows exactly what the reader has not yet consumed.
    std::string rest() const { return text.substr(at); }

  private:
    std::string text;
    size_t at = 0;
};

// Reads every leaf of a one-level list the way the configuration loaders do
// and returns "name=value" for each value that was accepted.
std::vector<std::string> read_list(const std::string &body) {
    string_reader r(body);
    std::vector<std::string> got;
    char tag[1000], value[1000];
    // The first call opens the root element; the loop's later calls return 0 at the root's closing
    // tag.
    EXPECT_EQ(r.read_tag(tag, sizeof tag), 1);
    while (r.read_tag(tag, sizeof tag)) {
        // A refused value returns 0 and is left out, so the result lists only accepted values.
        if (r.read_data(value, sizeof value))
            got.push_back(std::string(tag) + "=" + value);
    }
    return got;
}

TEST(XmlReader, ValuesAndEntities) {
    // Only lt, gt and amp are decoded, and an empty element gives an empty value.
    EXPECT_EQ(read_list("<l>\n  <a>x&lt;y&gt;z&amp;w</a>\n  <b></b>\n</l>\n"),
              (std::vector<std::string>{"a=x<y>z&w", "b="}));
}

TEST(XmlReader, UnknownEntityKeptWithReport) {
    config_test::log_capture log;
    // Any other entity stays as written in the value, and a warning is logged.
    EXPECT_EQ(read_list("<l><a>say &quot;hi&quot;</a></l>"), (std::vector<std::string>{"a=say &quot;hi&quot;"}));
    EXPECT_TRUE(log.contains("Warning in vesk_xml_reader::compact_string(), unknown '&' conversion found?"));
}

// One bad value must not end the loop: the next siblings still load.
TEST(XmlReader, BadValueConsumesItsElement) {
    struct bad_case {
        const char *why;
        const char *element;
    } cases[] = {
        {"tab", "<a>x\ty</a>"},
        {"high byte", "<a>caf\xe9</a>"},
        {"line end", "<a>x\ny</a>"},
        {"nested element", "<a>\n  <deep><deeper>1</deeper></deep>\n</a>"},
    };
    for (const bad_case &c : cases) {
        std::string body = std::string("<l>\n  <before>1</before>\n  ") + c.element + "\n  <after>2</after>\n</l>\n";
        // Each bad value is refused and its whole element consumed, so the next read_tag lands on
        // after.
        EXPECT_EQ(read_list(body), (std::vector<std::string>{"before=1", "after=2"})) << c.why;
    }
}

TEST(XmlReader, IntegerValues) {
    string_reader r("<l><n>42</n><m>-7</m><bad>x1</bad><big>99999999999</big><after>5</after></l>");
    char tag[100];
    int n = 0, m = 0, bad = 13, big = 0, after = 0;
    config_test::log_capture log;
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_EQ(r.read_data(&n), 1);
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_EQ(r.read_data(&m), 1);
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    // A non-number fails and leaves the variable at 13. A value past the int range is accepted as
    // 2147483647.
    EXPECT_EQ(r.read_data(&bad), 0);
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_EQ(r.read_data(&big), 1);
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "after");
    EXPECT_EQ(r.read_data(&after), 1);
    // At </l>, read_tag returns 0 and the depth is back to 0.
    EXPECT_EQ(r.read_tag(tag, sizeof tag), 0);
    EXPECT_EQ(r.depth(), 0u);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(m, -7);
    EXPECT_EQ(bad, 13);
    EXPECT_EQ(big, 2147483647);
    EXPECT_EQ(after, 5);
    EXPECT_TRUE(log.contains("Warning in vesk_xml_reader::read_data(int) - got non-number'x1'."));
}

TEST(XmlReader, SkipDataStopsAfterTheElement) {
    string_reader r("<skip><x><y>1</y></x><!-- note --><z>2</z></skip><next>3</next>");
    char tag[100], value[100];
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    // skip_data consumes the rest of the open element, nested children and the comment included,
    // up to its own end tag.
    r.skip_data();
    EXPECT_EQ(r.depth(), 0u);
    EXPECT_EQ(r.rest(), "<next>3</next>");
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_EQ(r.read_data(value, sizeof value), 1);
    EXPECT_STREQ(value, "3");
}

TEST(XmlReader, DeclarationsAndCommentsAreNotTags) {
    EXPECT_EQ(read_list("<?xml version=\"1.0\"?>\n<!-- hello -->\n<l><a>1</a></l>"),
              (std::vector<std::string>{"a=1"}));
}

TEST(XmlReader, EmptyElementTags) {
    // A self-closing element reads as an empty value. c is left out because its content is an
    // element, but reading carries on to e.
    EXPECT_EQ(read_list("<l><a/><b>2</b><c><d/></c><e>5</e></l>"), (std::vector<std::string>{"a=", "b=2", "e=5"}));
    string_reader r("<l><list/><skipped/><after>1</after></l>");
    char tag[100];
    r.read_tag(tag, sizeof tag);
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "list");
    // A self-closing list opens and closes at once, so asking for its first child returns 0.
    EXPECT_EQ(r.read_tag(tag, sizeof tag), 0); // no children
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    r.skip_data();
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "after");
    // l and after are open, so the depth is 2.
    EXPECT_EQ(r.depth(), 2u);
}

TEST(XmlReader, StrayClosingTagAtTopLevelIsPassedOver) {
    string_reader r("</nothing>\n<a>1</a>");
    char tag[100];
    // An end tag with nothing open is passed over on the way to the next opening tag.
    EXPECT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "a");
}

TEST(XmlReader, MismatchedClosingTagIsReportedAndPopped) {
    config_test::log_capture log;
    string_reader r("<a><b>1</c></a>");
    char tag[100], value[100];
    r.read_tag(tag, sizeof tag);
    r.read_tag(tag, sizeof tag);
    // </c> still ends b, so the value reads and the depth drops to 1, with the mismatch logged.
    EXPECT_EQ(r.read_data(value, sizeof value), 1);
    EXPECT_EQ(r.depth(), 1u);
    EXPECT_TRUE(log.contains("popped tag 'c' did not match expected tag 'b'."));
}

TEST(XmlReader, EndOfInputInsideValue) {
    config_test::log_capture log;
    string_reader r("<a>unfinished");
    char tag[100], value[100];
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_EQ(r.read_data(value, sizeof value), 0);
    // Running out of bytes inside a value fails the read and leaves the reader at its end.
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(log.contains("got EOF before trailing bracket."));
}

TEST(XmlReader, LongValuesAreCutToTheBuffer) {
    string_reader r("<a>" + std::string(50, 'v') + "</a><b>2</b>");
    char tag[100], value[10];
    r.read_tag(tag, sizeof tag);
    EXPECT_EQ(r.read_data(value, sizeof value), 1);
    // A buffer of 10 holds nine characters and the terminator. The rest of the value is still
    // consumed, so b comes next.
    EXPECT_STREQ(value, "vvvvvvvvv");
    EXPECT_EQ(r.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "b");
}

TEST(XmlReader, BadArgumentsFailQuietly) {
    string_reader r("<a>1</a>");
    char tag[10];
    // A null buffer, a zero size or a null int pointer each return 0, and skip_data with nothing
    // open is called too. Reading afterwards still finds the first tag.
    EXPECT_EQ(r.read_tag(nullptr, 10), 0);
    EXPECT_EQ(r.read_tag(tag, 0), 0);
    EXPECT_EQ(r.read_data(static_cast<int *>(nullptr)), 0);
    r.skip_data(); // nothing opened yet
    EXPECT_EQ(r.read_tag(tag, sizeof tag), 1);
}

TEST(XmlReader, HeaderLines) {
    struct header_case {
        const char *line;
        int ok;
        const char *report;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 1, nullptr},
        {"<?xml encoding=\"UTF-8\" version=\"1.1\"?>", 1, nullptr},
        {"<?XML version = \"1.0\"  encoding= \"x\" ?>", 1, nullptr},
        {"<?xml version=\"1.0\"?>", 0, "didn't get encoding."},
        {"<?xml encoding=\"x\"?>", 0, "didn't get version."},
        {"<?xml", 0, "didn't get either version or encoding."},
        {"<xml version=\"1.0\" encoding=\"x\"?>", 0, "missing opening '<?xml' tag."},
        {"<?xml version \"1.0\" encoding=\"x\"?>", 0, "'version' tag found, but no version."},
        {"<?xml version=1.0 encoding=\"x\"?>", 0, "'version' tag found, but no opening version quote."},
        {"<?xml version=\"1.0 encoding=x?>", 0, "'version' tag found, but no closing version quote."},
        {"<?xml version=\"1\" encoding='x'?>", 0, "'encoding' tag found, but no opening encoding quote."},
        {"<?xml version=\"1\" standalone=\"yes\"?>", 0, "unknown tag found."},
    };
    for (const header_case &c : cases) {
        config_test::log_capture log;
        // A header needs both version and encoding in double quotes, in either order. XML in
        // capitals and spaces around '=' are accepted; any other attribute is refused, each
        // failure with its own report.
        EXPECT_EQ(vesk_xml_reader::check_xml_header_string(c.line), c.ok) << c.line;
        if (c.report) {
            EXPECT_TRUE(log.contains(c.report)) << c.line << "\n" << log.text();
        }
    }
}

// Arbitrary bytes: the reader always finishes and never reads past its input.
TEST(XmlReader, RandomInputAlwaysEnds) {
    // The fixed seed makes every run draw the same inputs.
    std::mt19937 random(1234);
    const char alphabet[] = "<>/&;!? \tab\n\xff";
    log_level = 0;
    for (int round = 0; round < 3000; round++) {
        std::string text;
        int length = random() % 60;
        for (int i = 0; i < length; i++)
            text += alphabet[random() % (sizeof alphabet - 1)];
        string_reader r(text);
        char tag[16], value[16];
        int n;
        // Every call of any kind must return. The cap of 200 calls bounds those that consume
        // nothing, and the loop also stops once the input is used up.
        for (int steps = 0; steps < 200 && !r.at_end(); steps++) {
            switch (random() % 4) {
            case 0:
                r.read_tag(tag, sizeof tag);
                break;
            case 1:
                r.read_data(value, sizeof value);
                break;
            case 2:
                r.read_data(&n);
                break;
            default:
                r.skip_data();
            }
        }
    }
    log_level = 1;
}

} // namespace
