#include "core/client_text.h"
#include "core/string_buffer.h"
#include "shell_oracle.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string utf8(int cp) {
    std::string s;
    if (cp < 0x80) {
        s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        s.push_back(static_cast<char>(0x80 | (cp & 63)));
    } else {
        s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 63)));
        s.push_back(static_cast<char>(0x80 | (cp & 63)));
    }
    return s;
}

std::string client(const std::string &in) {
    string_buffer b;
    to_client_text(in.c_str(), b);
    return b.text;
}

struct text_case {
    int code_point;
    const char *expected;
};
const text_case cases[] = {
    {233, "e"},   {192, "A"},  {230, "ae"},  {338, "OE"}, {223, "ss"},   {169, "(C)"}, {174, "(R)"},
    {215, "x"},   {247, "/"},  {8364, "EU"}, {8218, ","}, {8230, "..."}, {8240, "%."}, {8211, "-"},
    {8220, "\""}, {8217, "'"}, {160, " "},   {173, " "},  {945, "."},    {1046, "."},  {17, "-"},
    {18, "\""},   {20, "'"},   {9, "\t"},    {13, "\r"},  {1, ""},       {127, ""},    {8482, "TM"},
};

TEST(ClientText, TransliterationTable) {
    for (const text_case &c : cases)
        EXPECT_EQ(client(utf8(c.code_point)), c.expected) << c.code_point;
}

// Code points 128..159 must read as the characters Windows-1252 puts there.
TEST(ClientText, LowBlockMatchesWindows1252ThroughIconv) {
    int checked = 0;
    for (int b = 128; b < 160; b++) {
        std::string file = write_temp_file(std::string(1, static_cast<char>(b)));
        std::string decoded = shell_output("iconv -f CP1252 -t UTF-8 " + file + " 2>/dev/null");
        unlink(file.c_str());
        if (decoded.empty()) {
            // Bytes the code page leaves undefined have no row.
            EXPECT_EQ(client(utf8(b)), ".") << b;
            continue;
        }
        EXPECT_EQ(client(utf8(b)), client(decoded)) << b;
        EXPECT_NE(client(decoded), ".") << b;
        checked++;
    }
    EXPECT_GE(checked, 27);
}

TEST(ClientText, BrokenUtf8DecodesAsFarAsItGoes) {
    EXPECT_EQ(client("a\xC3"), "a");  // lone lead byte: its own bits (3), a control code, dropped
    EXPECT_EQ(client("\xC3x"), "x");  // the byte that breaks a sequence starts the next character
    EXPECT_EQ(client("\xF8x"), ".x"); // invalid lead byte
    EXPECT_EQ(client("\xA9z"), ")z"); // stray continuation byte taken alone: its low bits, 0x29
    EXPECT_EQ(client("\xC3\xA9\xE2\x82\xAC"), "eEU");
}

TEST(ClientText, ArrayFormCutsAtSizeAndBufferFormAtCapacity) {
    char small[5];
    EXPECT_EQ(to_client_text("\xC3\xA6\xC3\xA6\xC3\xA6", small, sizeof small), 4);
    EXPECT_STREQ(small, "aeae");
    string_buffer b;
    b.quiet = 1;
    std::string many;
    for (int i = 0; i < 4000; i++)
        many += "\xC5\x92"; // OE
    EXPECT_EQ(to_client_text(many.c_str(), b), 5999);
}

} // namespace
