// URL detection around a click and what reaches the browser.
#include "text/vesk_url_detect.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// A null expected value means find_url_at must report no URL for that click.
struct url_case {
    const char *line;
    const char *clicked;  // a substring of line; the click is on its first character
    const char *expected; // nullptr: no URL
};

// The table checks how trailing punctuation is trimmed: in the first case the balanced "(b)" is
// kept, while in the second the closing parenthesis and period are dropped.
TEST(url_detect, Table) {
    const url_case cases[] = {
        {"go to (http://x.org/a_(b)).", "x.org", "http://x.org/a_(b)"},
        {"go to (http://x.org/page).", "page", "http://x.org/page"},
        {"see www.sable.org now", "sable", "www.sable.org"},
        {"mail me@host.com", "host", nullptr},
        {"at host.net:8080/path ok", "net", "host.net:8080/path"},
        {"a.b is not", "a.b", nullptr},
        {"x..y.com", "y.com", nullptr},
        {"plain words", "words", nullptr},
        {"ftp://files.x.org/f.txt,", "files", "ftp://files.x.org/f.txt"},
        {"<https://a.org/x>", "a.org", "https://a.org/x"},
        {"text(http://q.org/{a}]) more", "q.org", "http://q.org/{a}"},
        {"call foo.bar(1)", "foo", nullptr},
        {"javascript:alert(1).com", "alert", nullptr},
        {"host.com:0/x", "host", nullptr},
    };
    for (const auto &c : cases) {
        // strstr takes the first occurrence, so each clicked substring must appear first at the
        // intended spot in its line.
        const char *at = std::strstr(c.line, c.clicked);
        ASSERT_NE(nullptr, at) << c.line;
        url_match m;
        // The arguments are the line, its length and the click offset; the match is written into
        // m, and found tells whether there was one.
        bool found = find_url_at(c.line, int(std::strlen(c.line)), int(at - c.line), m);
        if (!c.expected) {
            // On an unexpected match, m.text is printed to show what was wrongly taken as a URL.
            EXPECT_FALSE(found) << c.line << " -> " << m.text;
        } else {
            EXPECT_TRUE(found) << c.line;
            EXPECT_EQ(c.expected, m.text) << c.line;
        }
    }
}

TEST(url_detect, ClickOnABlankOrOutsideFindsNothing) {
    url_match m;
    const char *line = "http://x.org y";
    EXPECT_FALSE(find_url_at(line, 14, 12, m));
    EXPECT_FALSE(find_url_at(line, 14, 14, m));
    EXPECT_FALSE(find_url_at(line, 14, -1, m));
}

TEST(url_detect, OnlyWebSchemesReachTheBrowser) {
    EXPECT_EQ("http://x.org/a", url_for_browser("http://x.org/a"));
    EXPECT_EQ("https://x.org", url_for_browser("https://x.org"));
    EXPECT_EQ("ftp://x.org", url_for_browser("ftp://x.org"));
    EXPECT_EQ("http://www.x.org", url_for_browser("www.x.org"));
    EXPECT_EQ("http://x.org:81/p", url_for_browser("x.org:81/p"));
    EXPECT_EQ("", url_for_browser("file:///etc/passwd"));
    EXPECT_EQ("", url_for_browser("javascript:alert(1)"));
    EXPECT_EQ("", url_for_browser("http://x.org/ --new-window"));
    EXPECT_EQ("", url_for_browser(""));
}

} // namespace
