/*
 * Tests for per-character configuration: defaults, loading a character's file from the
 * char_configs folder under a temporary config root, saving it back, range checks, legacy keys,
 * popup geometry and how hostile character names map to files. Serialisation is checked in two
 * ways: string_writer collects write_config_xml output in memory, and save_config_xml writes the
 * real file, which is then compared byte for byte with a golden copy. load_body wraps a fragment
 * in a single_config whose name is "c" and loads it into blank(), so each expected fallback value
 * below comes from the fonts blank() passes in or from the key table's defaults.
 */
#include "config/character_config.h"

#include "config/character_config_file.h"
#include "config_test_support.h"
#include "config/xml_writer.h"

#include <gtest/gtest.h>

namespace {

using config_test::golden;
using config_test::read_file;
using config_test::write_file;

class string_writer : public vesk_xml_writer {
  public:
    std::string out;
    // Every piece of text is appended and reported as written with 1.
    int output(const char *text) override {
        out += text;
        return 1;
    }
};

std::string as_xml(const character_config &c) {
    string_writer w;
    c.write_config_xml(w);
    return w.out;
}

character_config blank() { return character_config("Mono", 10, "Sans", 9); }

class CharacterConfig : public config_test::temp_config_dir {
  protected:
    std::string folder() const { return config + "/char_configs"; }
    std::string file_of(const std::string &file_name) const { return folder() + "/" + file_name + ".cfg"; }
    // The folder may already exist from an earlier put, so mkdir's result is ignored.
    void put(const std::string &file_name, const std::string &text) {
        ::mkdir(folder().c_str(), 0700);
        write_file(file_of(file_name), text);
    }
    // Loads a one-config file body for the character "c".
    character_config load_body(const std::string &body) {
        put("c", "<single_config>\n  <name>c</name>\n" + body + "</single_config>\n");
        character_config cfg = blank();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; a failed load is recorded and the test goes on.
        EXPECT_EQ(load_character_config_file("c", cfg), 1);
        return cfg;
    }
};

TEST_F(CharacterConfig, DefaultsFollowTheKeyTable) {
    character_config c("Mono", 13, "Sans", 8);
    EXPECT_EQ(c.font(), "Mono");
    EXPECT_EQ(c.get(ck_font_size), 13);
    EXPECT_EQ(c.button_font(), "Sans");
    EXPECT_EQ(c.get(ck_button_font_size), 8);
    EXPECT_EQ(c.get(ck_current_layout), 2);
    EXPECT_EQ(c.get(ck_theme_bg_setting), 3);
    EXPECT_EQ(c.get(ck_input_height), 48);
    EXPECT_EQ(c.get(ck_direction_button_enable), 0);
    EXPECT_TRUE(c.popups.all().empty());
    c.set(ck_input_height, 99);
    c.set(ck_font_size, 20);
    c.set_name("x");
    // load_defaults resets the table keys but leaves the fonts and the name as they were.
    c.load_defaults();
    EXPECT_EQ(c.get(ck_input_height), 48);
    EXPECT_EQ(c.get(ck_font_size), 20); // fonts are not part of the defaults
    EXPECT_TRUE(c.name_is("x"));
}

TEST_F(CharacterConfig, GoldenFileIsWellFormedAndRoundTrips) {
    std::string golden_path = std::string(PALVENT_SOURCE_DIR) + "/tests/config/golden/Bilbo_the-2nd.cfg";
    ASSERT_EQ(config_test::xmllint_noout(golden_path), 0);
    put("Bilbo_the-2nd", golden("Bilbo_the-2nd.cfg"));
    character_config c = blank();
    ASSERT_EQ(load_character_config_file("Bilbo_the-2nd", c), 1);
    EXPECT_EQ(c.font(), "DejaVu Sans Mono");
    EXPECT_EQ(c.button_font(), "DejaVu Sans & Co");
    EXPECT_EQ(c.get(ck_button_font_size), 11);
    EXPECT_EQ(c.get(ck_theme_bg_setting), 5);
    EXPECT_EQ(c.popups.lookup("who <list>").x, 48);
    EXPECT_EQ(c.popups.lookup("map").y, -20);
    ::unlink(file_of("Bilbo_the-2nd").c_str());
    ASSERT_EQ(c.save_config_xml(), 1);
    EXPECT_EQ(read_file(file_of("Bilbo_the-2nd")), golden("Bilbo_the-2nd.cfg"));
    EXPECT_EQ(config_test::xmllint_noout(file_of("Bilbo_the-2nd")), 0);
}

TEST_F(CharacterConfig, ReindentedAndCrlfFilesLoadTheSameValues) {
    std::string golden_path = std::string(PALVENT_SOURCE_DIR) + "/tests/config/golden/Bilbo_the-2nd.cfg";
    std::string formatted = config_test::xmllint_format(golden_path);
    // xmllint's formatted output carries an XML declaration, so the loader must accept one.
    ASSERT_NE(formatted.find("<?xml"), std::string::npos);
    std::string variants[] = {formatted, config_test::to_crlf(golden("Bilbo_the-2nd.cfg")),
                              config_test::to_crlf(formatted)};
    for (const std::string &text : variants) {
        put("Bilbo_the-2nd", text);
        character_config c = blank();
        ASSERT_EQ(load_character_config_file("Bilbo_the-2nd", c), 1) << text;
        // Whatever the input layout or line endings, writing produces the golden text exactly.
        EXPECT_EQ(as_xml(c), golden("Bilbo_the-2nd.cfg")) << text;
    }
}

TEST_F(CharacterConfig, RangesAreEnforcedAfterLoading) {
    character_config c = load_body(
        "  <font_size>0</font_size>\n  <automap_size>500</automap_size>\n"
        "  <group_status_display>5</group_status_display>\n"
        "  <current_layout>7</current_layout>\n  <keypad_walking>2</keypad_walking>\n"
        "  <status_bar>3</status_bar>\n  <theme_bg_setting>-4</theme_bg_setting>\n"
        "  <input_height>2</input_height>\n  <button_font_lsize>400</button_font_lsize>\n");
    // An out-of-range font_size of 0 falls back to 10, the size blank() passes in; the other keys
    // end at the values checked below.
    EXPECT_EQ(c.get(ck_font_size), 10);
    EXPECT_EQ(c.get(ck_automap_size), 9);
    EXPECT_EQ(c.get(ck_group_status_display), 0);
    EXPECT_EQ(c.get(ck_current_layout), 2);
    EXPECT_EQ(c.get(ck_keypad_walking), 0);
    EXPECT_EQ(c.get(ck_status_bar), 1);
    EXPECT_EQ(c.get(ck_theme_bg_setting), 3);
    EXPECT_EQ(c.get(ck_input_height), 48);
    EXPECT_EQ(c.get(ck_button_font_size), 400); // stored as read; only its use is limited
}

TEST_F(CharacterConfig, LegacyKeys) {
    struct legacy_case {
        const char *body;
        config_key key;
        int expected;
    } cases[] = {
        {"<button_font_size>8</button_font_size>", ck_button_font_size, 10},
        {"<use_new_layout>1</use_new_layout>", ck_current_layout, 1},
        {"<use_new_layout>0</use_new_layout>", ck_current_layout, 0},
        {"<bright_color_display>1</bright_color_display>", ck_font_colors_setting, 1},
        {"<zmud_color_display>1</zmud_color_display>", ck_font_colors_setting, 2},
        {"<gmud_color_display>1</gmud_color_display>", ck_font_colors_setting, 3},
        {"<gmud_color_display>0</gmud_color_display>", ck_font_colors_setting, 0},
        // A file from before reconnecting existed reconnects.
        {"<session_log>1</session_log>", ck_reconnect, 1},
        {"<reconnect_after_drop>0</reconnect_after_drop>", ck_reconnect, 0},
    };
    for (const legacy_case &c : cases) {
        // Each legacy key is loaded alone, so the value seen comes only from that key.
        character_config cfg = load_body(std::string("  ") + c.body + "\n");
        EXPECT_EQ(cfg.get(c.key), c.expected) << c.body;
    }
    character_config old = load_body("  <button_font_size>8</button_font_size>\n");
    std::string xml = as_xml(old);
    EXPECT_NE(xml.find("  <button_font_lsize>10</button_font_lsize>\n"), std::string::npos);
    // The old key is read but written only under its new name.
    EXPECT_EQ(xml.find("<button_font_size>"), std::string::npos);
}

TEST_F(CharacterConfig, OneBadValueDoesNotLoseTheRest) {
    character_config c = load_body("  <font_size>big</font_size>\n  <font>tab\tface</font>\n"
                                   "  <unknown><a>1</a></unknown>\n  <input_height>100</input_height>\n"
                                   "  <colorflash_enable>0</colorflash_enable>\n");
    // The non-numeric size keeps blank()'s 10, and the font containing a tab keeps "Mono". The
    // unknown nested element is skipped, and the keys after it still load.
    EXPECT_EQ(c.get(ck_font_size), 10);
    EXPECT_EQ(c.font(), "Mono");
    EXPECT_EQ(c.get(ck_input_height), 100);
    EXPECT_EQ(c.get(ck_colorflash_enable), 0);
}

TEST_F(CharacterConfig, NameMustMatch) {
    put("c", "<single_config>\n  <name>someone else</name>\n</single_config>\n");
    character_config c = blank();
    // The name in the file must equal the character asked for. A file without a name, and a
    // character with no file, also return 0.
    EXPECT_EQ(load_character_config_file("c", c), 0);
    put("c", "<single_config>\n  <font_size>20</font_size>\n</single_config>\n");
    EXPECT_EQ(load_character_config_file("c", c), 0);
    EXPECT_EQ(load_character_config_file("nobody", c), 0);
}

TEST_F(CharacterConfig, PopupLookupIsExact) {
    character_config c = blank();
    popup_geometry map;
    map.set_name("map");
    map.x = 5;
    map.columns = 80;
    c.popups.store(map);
    EXPECT_EQ(c.popups.lookup("map").columns, 80);
    // Lookup is case-sensitive. A miss returns a fresh geometry named as asked, at 48,48, with
    // every size field 0.
    popup_geometry other = c.popups.lookup("Map");
    EXPECT_EQ(other.name, "Map");
    EXPECT_EQ(other.x, 48);
    EXPECT_EQ(other.y, 48);
    EXPECT_EQ(other.columns + other.lines + other.width + other.height, 0);
    map.x = 6;
    // Storing under an existing name replaces that entry instead of adding a second one.
    c.popups.store(map);
    EXPECT_EQ(c.popups.all().size(), 1u);
    EXPECT_EQ(c.popups.lookup("map").x, 6);
    // Columns and lines are kept in memory only.
    EXPECT_EQ(as_xml(c).find("80"), std::string::npos);
}

TEST_F(CharacterConfig, CopyTakesEverythingButTheName) {
    character_config a = load_body("  <input_height>70</input_height>\n  <popup_window_list>\n"
                                   "    <single_popup_window><name>p</name><x>1</x></single_popup_window>\n"
                                   "  </popup_window_list>\n");
    character_config b("Other", 20, "Other", 20);
    b.set_name("b");
    // copyfrom takes the values, the fonts and the popups, and keeps the target's own name.
    b.copyfrom(a);
    EXPECT_TRUE(b.name_is("b"));
    EXPECT_EQ(b.get(ck_input_height), 70);
    EXPECT_EQ(b.font(), "Mono");
    EXPECT_EQ(b.popups.lookup("p").x, 1);
}

// Whatever the server calls a character, its file stays in "char_configs".
TEST_F(CharacterConfig, HostileNamesStayInsideCharConfigs) {
    const char *names[] = {"..",    ".",   "../escape", "../../escape", "/tmp/escape", "a/b",
                           "..\\x", "-rf", "~",         "$HOME"};
    for (const char *name : names) {
        character_config c = blank();
        c.set_name(name);
        // Each hostile name saves and loads back under that same name.
        EXPECT_EQ(c.save_config_xml(), 1) << name;
        character_config back = blank();
        EXPECT_EQ(load_character_config_file(name, back), 1) << name;
        EXPECT_TRUE(back.name_is(name)) << name;
    }
    character_config refused = blank();
    refused.set_name(std::string(200, 'x').c_str());
    // A 200-character name is refused, and so is a name containing a control character.
    EXPECT_EQ(refused.save_config_xml(), 0);
    refused.set_name("bell\x07");
    EXPECT_EQ(refused.save_config_xml(), 0);
    // Every file below the temporary root is a .cfg directly in char_configs.
    std::string listing = "cd '" + root + "' && find . -type f | sort";
    FILE *pipe = ::popen(listing.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    int files = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        std::string f(line);
        // The expected prefix is 25 characters long, so a slash found at or after position 25
        // would mean a subfolder.
        EXPECT_EQ(f.rfind("./SableRune/char_configs/", 0), 0u) << f;
        EXPECT_EQ(f.find('/', 25), std::string::npos) << f;
        files++;
    }
    ::pclose(pipe);
    // Ten files, one for each accepted hostile name, so distinct names never share a file, and the
    // refused names wrote nothing.
    EXPECT_EQ(files, 10);
}

TEST_F(CharacterConfig, TruncatedAndDamagedFilesLoadSafely) {
    std::string text = golden("Bilbo_the-2nd.cfg");
    // Logging is turned down while hundreds of broken files load, and restored at the end of the
    // test.
    log_level = 0;
    for (size_t cut = 0; cut <= text.size(); cut += 2) {
        put("Bilbo_the-2nd", text.substr(0, cut));
        character_config c = blank();
        load_character_config_file("Bilbo_the-2nd", c);
        // "</input_height>" is 15 characters, so from here on the cut keeps the whole element, and
        // its value of 64 must be loaded despite the damage after it.
        if (cut >= text.find("</input_height>") + 15) {
            EXPECT_EQ(c.get(ck_input_height), 64) << cut;
        }
    }
    for (size_t at = 0; at < text.size(); at += 5) {
        std::string broken = text;
        // Each fifth byte in turn becomes a stray angle bracket. The input height must never end
        // up below 24, whatever the damage.
        broken[at] = at % 2 ? '<' : '>';
        put("Bilbo_the-2nd", broken);
        character_config c = blank();
        load_character_config_file("Bilbo_the-2nd", c);
        EXPECT_GE(c.get(ck_input_height), 24);
    }
    log_level = 1;
}

TEST_F(CharacterConfig, FailedSaveKeepsTheOldFile) {
    put("Bilbo_the-2nd", golden("Bilbo_the-2nd.cfg"));
    character_config c = blank();
    ASSERT_EQ(load_character_config_file("Bilbo_the-2nd", c), 1);
    c.set(ck_input_height, 300);
    {
        // The limit holds only inside this block, so this save fails partway through writing.
        config_test::file_size_limit full(200);
        EXPECT_EQ(c.save_config_xml(), 0);
    }
    // The failed save left the earlier file exactly as it was.
    EXPECT_EQ(read_file(file_of("Bilbo_the-2nd")), golden("Bilbo_the-2nd.cfg"));
    EXPECT_EQ(c.save_config_xml(), 1);
    EXPECT_NE(read_file(file_of("Bilbo_the-2nd")).find("<input_height>300</input_height>"), std::string::npos);
}

} // namespace
