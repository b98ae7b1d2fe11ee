/*
 * Tests how a character name becomes a configuration file name and path. Letters, digits, '_' and
 * '-' pass through unchanged. Characters such as '.', '/', space, '%' and backslash become '%'
 * followed by two uppercase hex digits. Empty and null names, control and non-ASCII bytes, and
 * names over 80 characters are refused with 0 and an empty result.
 */
#include "config/config_file_name.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigFileName, Mapping) {
    struct name_case {
        std::string name;
        int ok;
        std::string file;
    } cases[] = {
        {"Gandalf", 1, "Gandalf"},
        {"bilbo_the-2nd", 1, "bilbo_the-2nd"},
        {"..", 1, "%2E%2E"},
        {".", 1, "%2E"},
        {"../../etc/passwd", 1, "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
        {"a b", 1, "a%20b"},
        {"100%", 1, "100%25"},
        {"back\\slash", 1, "back%5Cslash"},
        {"", 0, ""},
        {std::string(80, 'x'), 1, std::string(80, 'x')},
        {std::string(81, 'x'), 0, ""},
        {"tab\there", 0, ""},
        {"new\nline", 0, ""},
        {"caf\xc3\xa9", 0, ""},
        {"bell\x07", 0, ""},
    };
    for (const name_case &c : cases) {
        // The output starts as junk so the checks show that a refused name also empties it.
        std::string file = "junk";
        EXPECT_EQ(config_file_name(c.name.c_str(), file), c.ok) << c.name;
        EXPECT_EQ(file, c.file) << c.name;
    }
    std::string file;
    EXPECT_EQ(config_file_name(nullptr, file), 0);
}

// Encoded names never collide with plain ones and never leave the folder.
TEST(ConfigFileName, EncodedNamesStayPlain) {
    // Every printable ASCII character placed between two letters must be accepted, and the result
    // must hold no '/', '.' or space, so it can neither name a parent folder nor leave
    // char_configs.
    for (int c = 32; c <= 126; c++) {
        std::string name = std::string("a") + static_cast<char>(c) + "b";
        std::string file;
        ASSERT_EQ(config_file_name(name.c_str(), file), 1);
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(file.find('.'), std::string::npos);
        EXPECT_EQ(file.find(' '), std::string::npos);
    }
}

class ConfigFilePath : public config_test::temp_config_dir {};

TEST_F(ConfigFilePath, InsideCharConfigs) {
    std::string path;
    // The path is the fixture's configuration directory plus char_configs, the encoded name and
    // .cfg.
    ASSERT_EQ(config_file_path("../x", path), 1);
    EXPECT_EQ(path, config + "/char_configs/%2E%2E%2Fx.cfg");
    EXPECT_EQ(config_file_path("", path), 0);
}

} // namespace
