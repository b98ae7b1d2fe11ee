/*
 * Tests PConfig, which keeps a default configuration plus one per character, loads and saves them
 * under char_configs, and pushes settings to the windows through pconfig_hooks. recording_hooks
 * answers font, login and audio questions from its public fields and logs each side-effect call.
 * That log lets a test check which effects a setter, switch or reset triggered. The fixture
 * provides a temporary configuration directory and loads sable_rune.cfg, which holds the current
 * character name and the audio switches that PConfig reads and updates.
 */
#include "config/pconfig.h"

#include "config/character_config_file.h"
#include "config/menu_ids.h"
#include "config_test_support.h"
#include "config/system_config.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using config_test::file_exists;
using config_test::read_file;

// Records what the manager asks of the windows.
class recording_hooks : public pconfig_hooks {
  public:
    // Last on/off value given to each menu id.
    std::map<int, int> marks;
    // Side-effect calls in order, as short strings that saw() searches.
    std::vector<std::string> calls;
    int relayouts = 0;
    bool logged_in = false;
    // Value start_audio returns and stores in audio_on; setting it to 0 makes starting audio fail.
    int audio_starts_ok = 1;
    int audio_on = 0;
    // Fonts the window reports, which PConfig takes as the default configuration's fonts.
    std::string text_face = "Mono", panel_face = "Sans";
    int text_size = 11, panel_size = 9;

    void current_text_font(std::string &face, int &size) override { face = text_face, size = text_size; }
    void current_panel_font(std::string &face, int &size) override { face = panel_face, size = panel_size; }
    int font_face_known(const char *face) override { return std::string(face) != "NoSuchFont"; }
    // A null face keeps the current face and changes only the size.
    void set_text_font(const char *face, int size) override {
        if (face)
            text_face = face;
        text_size = size;
        calls.push_back("text_font " + std::to_string(size));
    }
    void set_panel_font(const char *face, int size) override {
        if (face)
            panel_face = face;
        panel_size = size;
        calls.push_back("panel_font " + std::to_string(size));
    }
    void check_menu_item(int id, int on) override { marks[id] = on; }
    void request_relayout() override { relayouts++; }
    void apply_background_theme() override { calls.push_back("background"); }
    void apply_button_theme() override { calls.push_back("button theme"); }
    void show_channel_window(int on) override { calls.push_back("channel " + std::to_string(on)); }
    void show_status_display(int on) override { calls.push_back("status display " + std::to_string(on)); }
    void show_sky_bar(int on) override { calls.push_back("sky " + std::to_string(on)); }
    void hide_group_display() override { calls.push_back("hide group"); }
    void select_ansi_scheme(int s) override { calls.push_back("ansi " + std::to_string(s)); }
    void apply_url_hotlinking(int on) override { calls.push_back("links " + std::to_string(on)); }
    bool character_logged_in() override { return logged_in; }
    int audio_running() override { return audio_on; }
    int start_audio() override { return audio_on = audio_starts_ok; }
    void stop_audio() override {
        audio_on = 0;
        calls.push_back("stop audio");
    }

    int saw(const std::string &call) const {
        for (const std::string &c : calls)
            if (c == call)
                return 1;
        return 0;
    }
};

class PConfigTest : public config_test::temp_config_dir {
  protected:
    recording_hooks hooks;
    vesk_client_system_config system;

    void SetUp() override {
        temp_config_dir::SetUp();
        // Loading the system file makes curr_config and the audio switches available to PConfig.
        system.load_system_config_file("sable_rune.cfg");
    }
    std::string file_of(const std::string &name) const { return config + "/char_configs/" + name + ".cfg"; }
    // Counts every .cfg file under the configuration directory, the system file included; -1 if
    // find's output cannot be read.
    int count_files() {
        FILE *pipe = ::popen(("find '" + config + "' -name '*.cfg' | wc -l").c_str(), "r");
        int n = 0;
        if (pipe && std::fscanf(pipe, "%d", &n) != 1)
            n = -1;
        if (pipe)
            ::pclose(pipe);
        return n;
    }
};

// Font and sizes come from the hooks: 11 for text and 9 for the panel.
TEST_F(PConfigTest, DefaultConfigurationComesFromTheDisplayAndIsNeverWritten) {
    PConfig p(&hooks, &system);
    EXPECT_EQ(p.font(), "Mono");
    EXPECT_EQ(p.get(ck_font_size), 11);
    EXPECT_EQ(p.get(ck_button_font_size), 9);
    for (int i = 0; i < config_key_count; i++)
        p.set(static_cast<config_key>(i), 1);
    // Even with every key changed, the default configuration has an empty name, so both saves
    // return 0 and no file appears.
    EXPECT_EQ(p.save_character_config_file(), 0);
    p.setup_default_config("");
    EXPECT_EQ(p.save_character_config_file(), 0);
    EXPECT_EQ(count_files(), 0);
}

// At boot the manager exists before the window: the window's fonts become
// the default configuration's when it arrives, so a first run keeps them
// (9 point) instead of the stand-in size, and a new character stores them.
TEST_F(PConfigTest, DefaultConfigurationTakesTheFontsOfTheWindowThatArrivesLater) {
    PConfig p(nullptr, &system);
    hooks.text_size = 9;
    p.setup_default_config("");
    // Only when hooks arrive can the default configuration read the window fonts, here 9 point
    // text.
    p.set_hooks(&hooks);
    EXPECT_EQ(p.font(), "Mono");
    EXPECT_EQ(p.get(ck_font_size), 9);
    EXPECT_EQ(p.button_font(), "Sans");
    EXPECT_EQ(p.get(ck_button_font_size), 9);
    p.apply_fonts();
    EXPECT_EQ(hooks.text_size, 9);
    EXPECT_EQ(hooks.panel_size, 9);
    // Newbie starts as a copy of the default, so it inherits the 9 point fonts and saves them.
    p.switch_config("Newbie");
    ASSERT_EQ(p.save_character_config_file(), 1);
    const std::string saved = read_file(file_of("Newbie"));
    for (const char *element : {"<font>Mono</font>", "<font_size>9</font_size>", "<button_font>Sans</button_font>",
                                "<button_font_lsize>9</button_font_lsize>"})
        EXPECT_NE(saved.find(element), std::string::npos) << element << " in\n" << saved;
    // A later window (or the same one again) does not replace them.
    hooks.text_size = 14;
    p.set_hooks(&hooks);
    // Still 9 although the window now reports 14, because the fonts are taken only once.
    EXPECT_EQ(p.default_config().get(ck_font_size), 9);
}

TEST_F(PConfigTest, FirstLoginCopiesTheConfigurationInUse) {
    PConfig p(&hooks, &system);
    // Before any switch the default configuration is current, so these changes land in it.
    p.set(ck_input_height, 90);
    popup_geometry pos;
    pos.set_name("map");
    pos.x = 7;
    p.store_popup(pos);
    p.switch_config("Frodo");
    EXPECT_EQ(p.name(), "Frodo");
    EXPECT_EQ(p.get(ck_input_height), 90);
    EXPECT_EQ(p.lookup_popup("map").x, 7);
    EXPECT_STREQ(system.curr_config(), "Frodo");
    EXPECT_FALSE(file_exists(file_of("Frodo"))); // written at the next save
    ASSERT_EQ(p.save_character_config_file(), 1);
    EXPECT_TRUE(file_exists(file_of("Frodo")));
    EXPECT_EQ(count_files(), 2); // Frodo's and the system configuration
    EXPECT_EQ(config_test::xmllint_noout(file_of("Frodo")), 0);
    // The default configuration was not changed by the copy's life.
    p.set(ck_input_height, 120);
    // The change went to Frodo's copy, leaving the default at 90.
    EXPECT_EQ(p.default_config().get(ck_input_height), 90);
}

TEST_F(PConfigTest, SwitchSavesTheOldCharacterAndCopiesIt) {
    PConfig p(&hooks, &system);
    p.switch_config("Frodo");
    p.set(ck_automap_size, 33);
    // Leaving Frodo writes Frodo's file, and Sam, being new, starts from Frodo's current values,
    // so it also has 33.
    p.switch_config("Sam");
    ASSERT_TRUE(file_exists(file_of("Frodo")));
    EXPECT_NE(read_file(file_of("Frodo")).find("<automap_size>33</automap_size>"), std::string::npos);
    EXPECT_EQ(p.name(), "Sam");
    EXPECT_EQ(p.get(ck_automap_size), 33);
    p.set(ck_automap_size, 44);
    p.switch_config("Frodo"); // saves Sam, loads Frodo from its file
    // 33 comes from Frodo's saved file, not from Sam's 44.
    EXPECT_EQ(p.get(ck_automap_size), 33);
    EXPECT_STREQ(system.curr_config(), "Frodo");
    EXPECT_NE(read_file(file_of("Sam")).find("<automap_size>44</automap_size>"), std::string::npos);
}

TEST_F(PConfigTest, BootLoadsTheSavedConfiguration) {
    {
        PConfig first(&hooks, &system);
        first.switch_config("Frodo");
        first.set(ck_input_height, 77);
        // The block ends here so the first manager is destroyed before the second one reads the
        // same files.
        first.save_character_config_file();
    }
    recording_hooks fresh;
    PConfig second(&fresh, &system);
    // curr_config still names Frodo from the first manager's switch, so boot setup loads Frodo's
    // file and applies its fonts through the new hooks.
    second.setup_default_config(system.curr_config());
    EXPECT_EQ(second.name(), "Frodo");
    EXPECT_EQ(second.get(ck_input_height), 77);
    EXPECT_TRUE(fresh.saw("text_font 11"));
}

TEST_F(PConfigTest, GetOrLoadKeepsCurrentValid) {
    PConfig p(&hooks, &system);
    p.switch_config("Frodo");
    // Asking again for Sam must return the same object, not a new one, and an empty name gives the
    // default configuration.
    character_config *other = p.get_or_load("Sam");
    // The current configuration followed the replacement; reading it is safe.
    EXPECT_EQ(&p.current(), other);
    EXPECT_EQ(p.name(), "Sam");
    EXPECT_EQ(p.get_or_load("Sam"), other);
    EXPECT_EQ(p.get_or_load(""), &p.default_config());
}

TEST_F(PConfigTest, FontSizesAreAppliedOnlyWhenSane) {
    PConfig p(&hooks, &system);
    p.switch_config("Frodo");
    // 5000 and 0 lie outside 2 to 150, so apply_fonts falls back to 10 for the text font and keeps
    // 9, the window's size, for the panel.
    p.current().set(ck_button_font_size, 5000);
    p.current().set(ck_font_size, 0);
    hooks.calls.clear();
    p.apply_fonts();
    EXPECT_TRUE(hooks.saw("text_font 10"));
    EXPECT_TRUE(hooks.saw("panel_font 9")); // the panel font keeps its size
    p.current().set(ck_button_font_size, 14);
    p.apply_fonts();
    EXPECT_TRUE(hooks.saw("panel_font 14"));
}

TEST_F(PConfigTest, SettersRunTheirSideEffects) {
    PConfig p(&hooks, &system);
    hooks.logged_in = true;

    p.set(ck_local_echo, 0);
    EXPECT_EQ(hooks.marks[menu_local_echo], 0);
    EXPECT_EQ(hooks.relayouts, 0);

    // Hiding the sky bar changes the layout, so it asks for one relayout, whereas local echo only
    // ticks its menu.
    p.set(ck_sky_bar, 0);
    EXPECT_EQ(hooks.marks[menu_sky_bar], 0);
    EXPECT_TRUE(hooks.saw("sky 0"));
    EXPECT_EQ(hooks.relayouts, 1);
    p.set(ck_sky_bar, 0); // unchanged: nothing happens
    EXPECT_EQ(hooks.relayouts, 1);

    p.set(ck_hpbar_enable, 0);
    p.set(ck_exp_display, 0);
    p.set(ck_enemy_hpbar_enable, 0);
    // Once all three status parts are off, the status display is hidden.
    EXPECT_TRUE(hooks.saw("status display 0"));

    p.set(ck_group_status_display, 0);
    EXPECT_EQ(hooks.marks[menu_group_off], 1);
    EXPECT_TRUE(hooks.saw("hide group"));

    p.set(ck_current_theme, 40);
    // Theme value 40 marks the item one past the first button-colour item.
    EXPECT_EQ(hooks.marks[menu_id(menu_button_colour_first + 1)], 1);
    EXPECT_TRUE(hooks.saw("button theme"));
    p.set(ck_theme_bg_setting, 4);
    EXPECT_EQ(hooks.marks[menu_background_style_last], 1);
    p.set(ck_current_background_theme, 70);
    EXPECT_EQ(hooks.marks[menu_id(menu_background_colour_first + 5)], 1);
    p.set(ck_font_colors_setting, 3);
    EXPECT_TRUE(hooks.saw("ansi 3"));
    p.set(ck_channel_window_enable, 1);
    EXPECT_TRUE(hooks.saw("channel 1"));

    p.set(ck_input_height, 5); // outside 24..800: the range rule applies
    EXPECT_EQ(p.get(ck_input_height), 48);
    // 20 is inside the automap range and is kept.
    p.set(ck_automap_size, 20);
    EXPECT_EQ(p.get(ck_automap_size), 20);
}

// reset_to_defaults restores key values (hotlinking 1, input height 48) but keeps the name, font
// and stored popups, then pushes the restored values to the menus and hooks.
TEST_F(PConfigTest, ResetKeepsNameFontsAndPopups) {
    PConfig p(&hooks, &system);
    p.switch_config("Frodo");
    p.set(ck_url_hotlinking, 0);
    p.set(ck_input_height, 300);
    popup_geometry pos;
    pos.set_name("who");
    p.store_popup(pos);
    hooks.calls.clear();
    p.reset_to_defaults();
    EXPECT_EQ(p.get(ck_url_hotlinking), 1);
    EXPECT_EQ(p.get(ck_input_height), 48);
    EXPECT_EQ(p.name(), "Frodo");
    EXPECT_EQ(p.font(), "Mono");
    EXPECT_EQ(p.current().popups.all().size(), 1u);
    EXPECT_EQ(hooks.marks[menu_url_linking], 1);
    EXPECT_TRUE(hooks.saw("links 1"));
}

TEST_F(PConfigTest, ApplyToWindowTicksTheMenus) {
    PConfig p(&hooks, &system);
    // Values set on current() run no side effects; apply_to_window then pushes all settings at
    // once.
    p.current().set(ck_current_layout, 1);
    p.current().set(ck_group_status_display, 2);
    p.current().set(ck_current_theme, 12);
    p.current().set(ck_font_colors_setting, 2);
    p.current().set(ck_compact_mode, 1);
    p.apply_to_window();
    EXPECT_EQ(hooks.marks[menu_layout_left_top], 1);
    EXPECT_EQ(hooks.marks[menu_group_horizontal], 1);
    EXPECT_EQ(hooks.marks[menu_button_colour_first], 1); // unknown theme value
    EXPECT_EQ(hooks.marks[menu_font_colours_zmud], 1);
    EXPECT_EQ(hooks.marks[menu_compact_font], 1);
    // The sound item follows the system configuration's audio switch, which is on after loading.
    EXPECT_EQ(hooks.marks[menu_enable_sounds], 1);
    EXPECT_GE(hooks.relayouts, 1);
}

TEST_F(PConfigTest, AudioSwitches) {
    PConfig p(&hooks, &system);
    p.SetSystemAudio(0);
    EXPECT_EQ(system.system_audio_enable(), 0);
    EXPECT_EQ(hooks.marks[menu_enable_sounds], 0);
    EXPECT_FALSE(hooks.saw("stop audio")); // music still on
    // With sound and music both off, the audio is stopped and the system file is rewritten with
    // the new value.
    p.SetSystemMusic(0);
    EXPECT_TRUE(hooks.saw("stop audio"));
    EXPECT_NE(read_file(config + "/sable_rune.cfg").find("<system_music_enable>0</system_music_enable>"),
              std::string::npos);
    // start_audio will return 0, so turning music on fails and the switch stays off.
    hooks.audio_starts_ok = 0;
    p.SetSystemMusic(1);
    EXPECT_EQ(system.system_music_enable(), 0); // could not start: stays off
    hooks.audio_starts_ok = 1;
    p.SetSystemMusic(1);
    EXPECT_EQ(system.system_music_enable(), 1);
    EXPECT_EQ(hooks.marks[menu_enable_music], 1);
}

TEST_F(PConfigTest, HostileLoginNameStaysInside) {
    PConfig p(&hooks, &system);
    // The name keeps its slashes in memory; only the file name is encoded, so the file lands
    // inside char_configs.
    p.switch_config("../../evil");
    EXPECT_EQ(p.name(), "../../evil");
    ASSERT_EQ(p.save_character_config_file(), 1);
    EXPECT_TRUE(file_exists(config + "/char_configs/%2E%2E%2F%2E%2E%2Fevil.cfg"));
    EXPECT_FALSE(file_exists(root + "/evil.cfg"));
    p.switch_config(std::string(300, 'x').c_str()); // refused as a file name
    EXPECT_EQ(p.save_character_config_file(), 0);
}

} // namespace
