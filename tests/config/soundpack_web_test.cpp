// The soundpack web server settings of the system configuration: defaults,
// the saved values, bad values refused, and the one-run port option.
#include "config/system_config.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

namespace {

// Each test runs inside a temporary configuration directory, reachable as config, where
// sable_rune.cfg is written.
class SoundpackWeb : public config_test::temp_config_dir {};

} // namespace

TEST_F(SoundpackWeb, DefaultsSavedValuesAndRefusals) {
    vesk_client_system_config c;
    EXPECT_EQ(c.soundpack_web_port(), 80);
    EXPECT_STREQ(c.soundpack_web_folder(), "soundpack");
    // 0 means no file existed yet. The set_soundpack_web call below writes it, so the second
    // object loads it with 1.
    ASSERT_EQ(c.load_system_config_file("sable_rune.cfg"), 0);
    EXPECT_EQ(c.set_soundpack_web("sounds/pack-2", 8080), 1);
    vesk_client_system_config back;
    ASSERT_EQ(back.load_system_config_file("sable_rune.cfg"), 1);
    EXPECT_EQ(back.soundpack_web_port(), 8080);
    EXPECT_STREQ(back.soundpack_web_folder(), "sounds/pack-2");
    // Folders are refused for parent segments, a leading, doubled or trailing slash, spaces, query
    // or percent characters, and the empty string. Each refusal returns 0.
    for (const char *bad : {"../etc", "a/../b", "/abs", "a//b", "a b", "a?x=1", "a%2e", "", "a/"})
        EXPECT_EQ(c.set_soundpack_web(bad, 80), 0) << bad;
    EXPECT_EQ(c.set_soundpack_web("ok", 0), 0);
    EXPECT_EQ(c.set_soundpack_web("ok", 65536), 0);
    // Refused calls change nothing: the values from the last accepted call remain.
    EXPECT_EQ(c.soundpack_web_port(), 8080);
    EXPECT_STREQ(c.soundpack_web_folder(), "sounds/pack-2");

    // A hand-edited file cannot put a path into the URL.
    config_test::write_file(config + "/sable_rune.cfg",
                            "<system_config_list><soundpack_web_folder>../../x</soundpack_web_folder>"
                            "<soundpack_web_port>70000</soundpack_web_port></system_config_list>");
    vesk_client_system_config edited;
    // Loaded values that fail the same checks fall back to the defaults, not to what was saved
    // earlier.
    edited.load_system_config_file("sable_rune.cfg");
    EXPECT_STREQ(edited.soundpack_web_folder(), "soundpack");
    EXPECT_EQ(edited.soundpack_web_port(), 80);
}

TEST_F(SoundpackWeb, PortOptionForOneRun) {
    vesk_client_system_config c;
    std::string reason;
    std::vector<const char *> args = {"palvent", "--soundpack-port", "8123", "-n"};
    EXPECT_EQ(vesk_take_soundpack_port_option(args, c, reason), 1);
    EXPECT_EQ(args, (std::vector<const char *>{"palvent", "-n"}));
    EXPECT_EQ(c.soundpack_web_port(), 8123);
    // Both forms are refused: 99999 is past 65535 and 12a is not a number. Yet both arguments are
    // still removed, leaving only the program name, and the port from the earlier call stays.
    std::vector<const char *> bad = {"palvent", "--soundpack-port=99999", "--soundpack-port=12a"};
    EXPECT_EQ(vesk_take_soundpack_port_option(bad, c, reason), 0);
    EXPECT_EQ(bad.size(), 1u);
    EXPECT_EQ(c.soundpack_web_port(), 8123);
}
