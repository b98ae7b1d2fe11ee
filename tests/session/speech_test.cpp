// Self-voicing and the high-contrast preset without the toolkit: what is
// spoken of game lines and channel messages, the flood summary, the review
// keys, the keys that reach them, and the preset switching on and back off.
#include "panels/themes.h"
#include "session/high_contrast.h"
#include "session/menu_dispatch.h"
#include "session/shortcut_actions.h"
#include "session/speech_batch.h"
#include "session/speech_policy.h"
#include "session_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What reached the synthesiser: "cancel" or the spoken text.
class recording_speech : public speech_output {
  public:
    std::vector<std::string> said;
    void speak(const std::string &text) override { said.push_back(text); }
    void cancel() override { said.push_back("cancel"); }
};

int64_t fake_now = 0;
int64_t fake_clock() { return fake_now; }

struct speech_fixture {
    recording_speech out;
    vesk_line_store store;
    line_listener_set listeners;
    speech_policy policy{out, fake_clock};

    explicit speech_fixture(bool on = true) {
        fake_now = 5000000;
        policy.set_store(&store);
        listeners.add(&policy);
        speech_settings s;
        s.enabled = on;
        policy.set_settings(s);
    }
    // Text into the display as it arrives, then the tick's announcement.
    void arrive(const std::string &text) {
        store.append(text.data(), text.size(), 0xc0c0c0);
        listeners.announce(store);
        policy.tick();
    }
    // The end of the tick: the growing last line has stood still.
    void settle() { policy.partial_line(store); }
    void pass_ms(int64_t ms) {
        fake_now += ms;
        policy.tick();
    }
    std::vector<std::string> take() {
        std::vector<std::string> s;
        s.swap(out.said);
        return s;
    }
};

using said = std::vector<std::string>;

TEST(SpeechText, LinesAreCleanedAndRulesAndBlanksAreNotSpoken) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"You see a troll.", "You see a troll."},
        {"  two   spaces\tand tab  ", "two spaces and tab"},
        {"field\x1c"
         "separator",
         "field separator"},
        {std::string(73, '-'), ""},
        {"---", ""},
        {"- - - -", ""},
        {"=====", ""},
        {"*~*~*~*", ""},
        {"--", "--"},
        {"...", ""},
        {"... and then", "... and then"},
        {"a-b-c", "a-b-c"},
        {std::string(73, '-') + "The dragon breathes.", "The dragon breathes."},
        {"== Map == ", "== Map =="},
        {"=== Map ===", "Map"},
        {"Hello ---", "Hello"},
        {"--- -Hi", "-Hi"},
        {"--> north", "--> north"},
        {"", ""},
        {"   \t ", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(speakable_text(c.in.data(), c.in.size()), c.out) << "[" << c.in << "]";
        // The quick test a flood uses agrees.
        EXPECT_EQ(has_words(c.in.data(), c.in.size()), !c.out.empty()) << "[" << c.in << "]";
    }
}

TEST(SpeechText, ChannelColourCodesAreNotSpoken) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"~RHello ~Wthere", "Hello there"}, {"~Gthe ~Cguild ~Hmeets~O", "the guild meets"},
        {"100~~ sure", "100~ sure"},        {"~R~G~B", ""},
        {"~x marks", "~x marks"},           {"~R-----~W-----", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(speakable_channel_text(c.in.data(), c.in.size()), c.out) << "[" << c.in << "]";
}

TEST(SpeechPolicy, FinishedLinesAreSpokenOnlyWhileOn) {
    speech_fixture off(false);
    off.arrive("quiet line\n");
    EXPECT_TRUE(off.take().empty());

    speech_fixture f;
    f.arrive("first line\nsecond ");
    EXPECT_EQ(f.take(), said({"first line"}));
    f.arrive("half\n\n" + std::string(73, '-') + "\nthird\n");
    EXPECT_EQ(f.take(), said({"second half", "third"}));

    speech_settings no_game_text;
    no_game_text.enabled = true;
    no_game_text.game_text = false;
    f.policy.set_settings(no_game_text);
    f.arrive("not spoken\n");
    EXPECT_TRUE(f.take().empty());
}

// A prompt without a line end is spoken at the end of the tick that brought
// it, once; its line end later says only what was added to it.
TEST(SpeechPolicy, APromptIsSpokenOnceWhenItStandsStill) {
    const struct {
        std::vector<std::string> ticks; // each tick's text, the tick settled after it
        said spoken;
    } cases[] = {
        {{"Password: ", "", "\n"}, {"Password:"}},
        {{"What is your name? ", "Bob\nWelcome, Bob.\n"}, {"What is your name?", "Bob", "Welcome, Bob."}},
        {{"You see", " a cat.\nNext\n"}, {"You see", "a cat.", "Next"}},
        {{"Name? ", "\n", "Password: ", "\n"}, {"Name?", "Password:"}},
        {{"-----", "\n"}, {}},
        {{"   ", "said later\n"}, {"said later"}},
        {{"first\nHP 20> ", "\nHP 20> "}, {"first", "HP 20>", "HP 20>"}},
    };
    for (const auto &c : cases) {
        speech_fixture f;
        for (const std::string &text : c.ticks) {
            if (!text.empty())
                f.arrive(text);
            f.settle();
        }
        EXPECT_EQ(f.take(), c.spoken) << c.ticks[0];
    }
    speech_fixture off(false);
    off.arrive("Password: ");
    off.settle();
    EXPECT_TRUE(off.take().empty());
    // Repeat says the whole prompt line once its line end came.
    speech_fixture f;
    f.arrive("What is your name? ");
    f.settle();
    f.arrive("Bob\n");
    f.settle();
    f.take();
    f.policy.repeat_last();
    EXPECT_EQ(f.take(), said({"cancel", "What is your name? Bob"}));
}

// A channel message shown in the main display too waits there without its
// line end for the next text: it is not spoken again as a prompt, nor when
// its line end comes.
TEST(SpeechPolicy, AChannelLineInTheMainDisplayIsNoPrompt) {
    speech_fixture f;
    const std::string message = "~RHello ~Wfrom the ~Gsquare";
    f.policy.channel_message("gossip", message.data(), message.size(), true);
    f.arrive("\nHello from the square");
    f.settle();
    f.arrive("\nWhat now? ");
    f.settle();
    EXPECT_EQ(f.take(), said({"gossip: Hello from the square", "What now?"}));
}

// A popup's text: each line cleaned, blank and rule lines left out.
TEST(SpeechText, SpeakableLinesJoinTheLinesWithWords) {
    const struct {
        const char *text;
        const char *spoken;
    } cases[] = {
        {"", ""},
        {"Who is here\n\n-----\n  Ann   \nBob\n", "Who is here\nAnn\nBob"},
        {"no line end", "no line end"},
        {"\n\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(speakable_lines(c.text), c.spoken) << c.text;
}

TEST(SpeechPolicy, TurningSpeechOffStopsIt) {
    speech_fixture f;
    f.arrive("a line\n");
    f.take();
    f.policy.set_settings(speech_settings());
    EXPECT_EQ(f.take(), said({"cancel"}));
    f.policy.repeat_last();
    f.policy.review(-1);
    f.policy.silence();
    EXPECT_TRUE(f.take().empty());
}

TEST(SpeechPolicy, AFloodIsSummarisedOnceTheServerIsQuiet) {
    speech_fixture f;
    std::string flood;
    for (int i = 1; i <= 50; i++)
        flood += "flood line " + std::to_string(i) + "\n";
    f.arrive(flood);
    said first;
    for (int i = 1; i <= speech_policy::burst_lines; i++)
        first.push_back("flood line " + std::to_string(i));
    EXPECT_EQ(f.take(), first);
    EXPECT_EQ(f.policy.held_back_lines(), 50 - speech_policy::burst_lines);
    f.pass_ms(speech_policy::quiet_ms - 1);
    EXPECT_TRUE(f.take().empty());
    f.pass_ms(1);
    EXPECT_EQ(f.take(), said({"44 more lines"}));
    // The next line after the flood is spoken again.
    f.pass_ms(speech_policy::line_credit_ms);
    f.arrive("calm again\n");
    EXPECT_EQ(f.take(), said({"calm again"}));
}

TEST(SpeechPolicy, ConversationAtReadingSpeedIsNeverSummarised) {
    speech_fixture f;
    for (int i = 0; i < 40; i++) {
        f.arrive("say " + std::to_string(i) + "\n");
        f.pass_ms(speech_policy::line_credit_ms);
    }
    said got = f.take();
    ASSERT_EQ(got.size(), 40u);
    EXPECT_EQ(got.back(), "say 39");
}

// A flood that goes on is summarised at intervals; every line is either
// spoken or counted in a summary.
TEST(SpeechPolicy, ALongFloodIsSummarisedAtIntervalsAndNothingIsLost) {
    speech_fixture f;
    const int lines = 400; // one every 50 ms for 20 seconds
    for (int i = 0; i < lines; i++) {
        f.arrive("line " + std::to_string(i) + "\n");
        f.pass_ms(50);
    }
    f.pass_ms(speech_policy::quiet_ms);
    int spoken = 0, summarised = 0, summaries = 0;
    for (const std::string &s : f.take()) {
        if (s.find(" more line") != std::string::npos) {
            summaries++;
            summarised += std::stoi(s);
        } else {
            spoken++;
        }
    }
    EXPECT_EQ(spoken + summarised, lines);
    EXPECT_LE(spoken, speech_policy::burst_lines);
    EXPECT_GE(summaries, 2);
    EXPECT_LE(summaries, int(20000 / speech_policy::summary_every_ms) + 1);
}

TEST(SpeechPolicy, SilenceStopsSpeechAndDropsTheFloodSummary) {
    speech_fixture f;
    std::string flood;
    for (int i = 0; i < 20; i++)
        flood += "x" + std::to_string(i) + "\n";
    f.arrive(flood);
    f.take();
    f.policy.silence();
    f.pass_ms(speech_policy::quiet_ms * 2);
    EXPECT_EQ(f.take(), said({"cancel"}));
}

TEST(SpeechPolicy, RepeatSpeaksTheLastLineEvenFromAFlood) {
    speech_fixture f;
    f.policy.repeat_last();
    EXPECT_TRUE(f.take().empty());
    std::string flood;
    for (int i = 0; i < 20; i++)
        flood += "wave " + std::to_string(i) + "\n";
    f.arrive(flood + "\n" + std::string(10, '=') + "\n");
    f.take();
    f.policy.repeat_last();
    EXPECT_EQ(f.take(), said({"cancel", "wave 19"}));
}

TEST(SpeechPolicy, ReviewWalksTheScrollbackOverUnspokenLines) {
    speech_fixture f;
    f.policy.review(-1);
    EXPECT_EQ(f.take(), said({"cancel", "Top"}));
    f.arrive("one\n\n" + std::string(20, '-') + "\ntwo\nthree\n");
    f.take();
    const struct {
        int step;
        const char *heard;
    } steps[] = {
        {-1, "three"}, {-1, "two"},   {-1, "one"},   {-1, "Top"},   {-1, "Top"}, {1, "two"},
        {1, "three"},  {1, "Bottom"}, {1, "Bottom"}, {-1, "three"}, {-1, "two"},
    };
    for (const auto &s : steps) {
        f.policy.review(s.step);
        EXPECT_EQ(f.take(), said({"cancel", s.heard})) << s.step << " " << s.heard;
    }
    // Lines that arrive while reviewing do not move the cursor.
    f.arrive("four\n");
    f.take();
    f.policy.review(1);
    EXPECT_EQ(f.take(), said({"cancel", "three"}));
    // After a clear the review starts again from the newest line.
    f.listeners.cleared();
    f.store.clear();
    f.arrive("after clear\n");
    f.take();
    f.policy.review(-1);
    EXPECT_EQ(f.take(), said({"cancel", "after clear"}));
    f.policy.review(-1);
    EXPECT_EQ(f.take(), said({"cancel", "Top"}));
}

// A channel message is spoken when it arrives, by its own setting; the
// same line in the main display (duplicated there, or no channel window)
// is not spoken again as game text.
TEST(SpeechPolicy, ChannelMessagesFollowTheirOwnSetting) {
    const struct {
        bool enabled, channels, in_main;
        bool spoken;
    } cases[] = {
        {true, true, false, true}, {true, false, false, false}, {false, true, false, false},
        {true, true, true, true},  {true, false, true, false},
    };
    for (const auto &c : cases) {
        speech_fixture f;
        speech_settings s;
        s.enabled = c.enabled;
        s.channels = c.channels;
        f.policy.set_settings(s);
        f.take();
        const std::string text = "~Rhello ~Wall";
        f.policy.channel_message("gossip", text.data(), text.size(), c.in_main);
        EXPECT_EQ(f.take(), c.spoken ? said({"gossip: hello all"}) : said()) << c.enabled << c.channels << c.in_main;
        if (!c.in_main)
            continue;
        // The main display's copy finishes with the next line; game text
        // around it is spoken.
        f.arrive("\nhello all\nthe next line\n");
        EXPECT_EQ(f.take(), c.enabled ? said({"the next line"}) : said()) << c.channels;
        // A later line with the same words is game text again.
        f.arrive("hello all\n");
        EXPECT_EQ(f.take(), c.enabled ? said({"hello all"}) : said()) << c.channels;
    }
}

TEST(SpeechPolicy, ChannelLinesCountTowardsAFlood) {
    speech_fixture f;
    const std::string text = "spam";
    for (int i = 0; i < 10; i++)
        f.policy.channel_message("ooc", text.data(), text.size(), false);
    EXPECT_EQ(f.take().size(), size_t(speech_policy::burst_lines));
    f.pass_ms(speech_policy::quiet_ms);
    EXPECT_EQ(f.take(), said({"4 more lines"}));
}

TEST(SpeechKeys, AltArrowsHomeAndEndAreTheSpeechKeys) {
    const struct {
        command_key key;
        bool alt, control, shift;
        speech_key speech;
        int lines;
    } cases[] = {
        {command_key::up, true, false, false, speech_key::review, -1},
        {command_key::down, true, false, false, speech_key::review, 1},
        {command_key::home, true, false, false, speech_key::repeat, 0},
        {command_key::end, true, false, false, speech_key::silence, 0},
        {command_key::up, false, false, false, speech_key::none, 0},
        {command_key::up, true, true, false, speech_key::none, 0},
        {command_key::end, true, false, true, speech_key::none, 0},
    };
    for (const auto &c : cases) {
        command_key_press p;
        p.key = c.key;
        p.alt = c.alt;
        p.control = c.control;
        p.shift = c.shift;
        command_line_context context;
        context.cursor_at_start = true; // Home and End would do nothing on an empty line
        context.cursor_at_end = true;
        const command_key_result r = command_key_action(p, context);
        const shortcut_effect e = shortcut_effect_for(r, shortcut_state());
        EXPECT_EQ(e.speech, c.speech) << int(c.key) << c.alt << c.control << c.shift;
        if (c.speech == speech_key::none)
            continue;
        EXPECT_EQ(e.kind, shortcut_effect_kind::speech);
        EXPECT_EQ(e.lines, c.lines);
        // The window carries it out and the command line never sees the key.
        command_editor_state editor;
        EXPECT_EQ(command_editor_steps(r, editor), editor_window_shortcut | editor_consumed);
    }
}

// Control-Tab and Control-Shift-Tab step through the channel tabs, logged in
// or not; plain Tab stays the line's, and Alt with them does nothing.
TEST(SpeechKeys, ControlTabStepsTheChannelTabs) {
    const struct {
        bool control, shift, alt, logged_in;
        shortcut_effect_kind kind;
        int step;
    } cases[] = {
        {true, false, false, true, shortcut_effect_kind::channel_tab, 1},
        {true, true, false, true, shortcut_effect_kind::channel_tab, -1},
        {true, false, false, false, shortcut_effect_kind::channel_tab, 1},
        {false, false, false, true, shortcut_effect_kind::nothing, 0},
        {false, true, false, true, shortcut_effect_kind::nothing, 0},
        {true, false, true, true, shortcut_effect_kind::nothing, 0},
    };
    for (const auto &c : cases) {
        command_key_press p;
        p.key = command_key::tab;
        p.control = c.control;
        p.shift = c.shift;
        p.alt = c.alt;
        command_line_context context;
        context.logged_in = c.logged_in;
        const command_key_result r = command_key_action(p, context);
        const shortcut_effect e = shortcut_effect_for(r, shortcut_state());
        EXPECT_EQ(e.kind, c.kind) << c.control << c.shift << c.alt;
        EXPECT_EQ(e.value, c.step) << c.control << c.shift << c.alt;
        command_editor_state editor;
        EXPECT_EQ(command_editor_steps(r, editor) & editor_consumed,
                  c.kind == shortcut_effect_kind::nothing ? 0u : unsigned(editor_consumed));
    }
}

// Alt+C and Alt+S run their menu items ("High Contrast", "Speak Status");
// without Alt, or with Shift, the letter is typed.
TEST(SpeechKeys, AltLettersRunTheirMenuItems) {
    const struct {
        int character;
        bool alt, control, shift;
        shortcut_effect_kind kind;
        menu_id menu;
    } cases[] = {
        {'C', true, false, false, shortcut_effect_kind::run_menu, menu_high_contrast},
        {'S', true, false, false, shortcut_effect_kind::run_menu, menu_speak_status},
        {'C', false, false, false, shortcut_effect_kind::nothing, {}}, // typing a "c"
        {'S', false, false, false, shortcut_effect_kind::nothing, {}},
        {'C', true, false, true, shortcut_effect_kind::nothing, {}},
        {'S', true, false, true, shortcut_effect_kind::nothing, {}},
        {'D', true, false, false, shortcut_effect_kind::nothing, {}},
    };
    for (const auto &c : cases) {
        command_key_press p;
        p.character = c.character;
        p.alt = c.alt;
        p.control = c.control;
        p.shift = c.shift;
        const command_key_result r = command_key_action(p, command_line_context());
        const shortcut_effect e = shortcut_effect_for(r, shortcut_state());
        EXPECT_EQ(e.kind, c.kind) << char(c.character) << c.alt << c.shift;
        if (c.kind == shortcut_effect_kind::run_menu) {
            EXPECT_EQ(e.menu, c.menu) << char(c.character);
            EXPECT_EQ(command_editor_steps(r, command_editor_state()), editor_window_shortcut | editor_consumed);
        }
    }
}

// What the player asks to hear is said at once, over the current speech,
// only while speech is on; Alt+Home still repeats the last game line.
TEST(SpeechPolicy, AnnounceSpeaksAtOnceAndLeavesRepeatAlone) {
    speech_fixture off(false);
    off.policy.announce("Health: 42 of 50");
    EXPECT_TRUE(off.take().empty());

    speech_fixture f;
    f.arrive("the last line\n");
    f.take();
    f.policy.announce("");
    EXPECT_TRUE(f.take().empty());
    f.policy.announce("Health: 42 of 50");
    EXPECT_EQ(f.take(), said({"cancel", "Health: 42 of 50"}));
    f.policy.repeat_last();
    EXPECT_EQ(f.take(), said({"cancel", "the last line"}));
    // Not a flood line: the burst allowance is left for game text.
    std::string burst;
    for (int i = 0; i < speech_policy::burst_lines; i++)
        burst += "line " + std::to_string(i) + "\n";
    for (int i = 0; i < 10; i++)
        f.policy.announce("Health: 42 of 50");
    f.take();
    f.arrive(burst);
    EXPECT_EQ(f.take().size(), size_t(speech_policy::burst_lines - 1)) << "the earlier line used one";
}

// A screen reader cuts off its message with the next one: what the policy
// says in one tick reaches it as one message, in order; Alt+End drops what
// is not sent yet.
TEST(SpeechBatch, OneTicksSpeechIsOneMessage) {
    recording_speech reader;
    speech_batch batch(reader);
    speech_fixture f;
    f.policy.set_output(batch);
    batch.flush();
    EXPECT_TRUE(reader.said.empty()) << "nothing said, nothing sent";
    f.arrive("You see a quiet room.\n\nExits: north\n");
    EXPECT_TRUE(reader.said.empty()) << "sent only at the end of the tick";
    batch.flush();
    EXPECT_EQ(reader.said, said({"You see a quiet room.\nExits: north"}));
    batch.flush();
    EXPECT_EQ(reader.said.size(), 1u);

    reader.said.clear();
    f.arrive("one\n");
    f.policy.silence();
    batch.flush();
    EXPECT_TRUE(reader.said.empty()) << "silence drops the pending message";
    f.arrive("two\n");
    f.policy.announce("Health: 42 of 50");
    batch.flush();
    EXPECT_EQ(reader.said, said({"Health: 42 of 50"})) << "a key's speech replaces the pending lines";
}

TEST(HighContrast, LooksPackIntoOneSetting) {
    const display_look looks[] = {
        display_look(),
        {3, 150, 90, 90, 5},
        {1, 16, high_contrast_theme, high_contrast_theme, 1},
        {0, 2, 0, 0, 0},
    };
    for (const display_look &look : looks) {
        display_look back;
        ASSERT_TRUE(unpack_display_look(pack_display_look(look), back)) << look.font_size;
        EXPECT_TRUE(back == look) << look.font_size;
    }
    display_look untouched{2, 12, 40, 50, 2}, out = untouched;
    EXPECT_FALSE(unpack_display_look(-1, out));
    EXPECT_FALSE(unpack_display_look(1 << 30, out));
    EXPECT_TRUE(out == untouched);
    EXPECT_EQ(pack_display_look({0, 300, 1, 1, 1}), -1);
    EXPECT_EQ(pack_display_look({-1, 10, 1, 1, 1}), -1);
}

TEST(HighContrast, ThePresetNeverShrinksTheFont) {
    display_look small{0, 10, 1, 2, 3}, big{2, 24, 1, 2, 3};
    EXPECT_EQ(high_contrast_look(small).font_size, high_contrast_font_size);
    EXPECT_EQ(high_contrast_look(big).font_size, 24);
    EXPECT_EQ(high_contrast_look(big).font_colours, 1);
    EXPECT_EQ(high_contrast_look(big).button_theme, high_contrast_theme);
    EXPECT_EQ(high_contrast_look(big).background_theme, high_contrast_theme);
}

// The preset's theme index names a button and a background theme of its
// own (an unknown index would fall back to grey and blue): light text on
// black.
TEST(HighContrast, ThePresetHasItsOwnThemes) {
    const button_theme *buttons = find_button_theme(high_contrast_theme);
    const background_theme *background = find_background_theme(high_contrast_theme);
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(buttons->colour(theme_slot::lit_background), vesk_rgb(0, 0, 0));
    EXPECT_EQ(buttons->colour(theme_slot::lit_text), vesk_rgb(255, 255, 255));
    EXPECT_EQ(buttons->colour(theme_slot::dim_text), vesk_rgb(255, 255, 255));
    EXPECT_EQ(background->a, vesk_rgb(0, 0, 0));
    for (int index : theme_indices)
        EXPECT_NE(index, high_contrast_theme);
}

class font_window : public menu_window_port {
  public:
    std::vector<std::string> calls;
    std::map<int, int> marks;
    void check_menu_item(int id, int on) override { marks[id] = on; }
    void show_outcome(exit_outcome) override {}
    void save_logfile() override {}
    void change_text_font_size(int step) override { calls.push_back("font:" + std::to_string(step)); }
    void choose_font(bool) override {}
    void apply_keypad_walking(int) override {}
    void repaint_background() override { calls.push_back("repaint"); }
};

// The menu item puts the preset on and takes it off again, giving back the
// player's own colours and font size.
TEST(HighContrast, TheMenuItemSwitchesThePresetOnAndBack) {
    session_fixture_base f;
    font_window w;
    std::map<config_key, int> &s = f.ui.settings;
    s[ck_font_colors_setting] = 2;
    s[ck_font_size] = 11;
    s[ck_current_theme] = 60;
    s[ck_current_background_theme] = 40;
    s[ck_theme_bg_setting] = 4;
    s[ck_high_contrast] = 0;
    s[ck_high_contrast_restore] = -1;
    f.window->run_menu(menu_high_contrast, w);
    EXPECT_EQ(s[ck_high_contrast], 1);
    EXPECT_EQ(w.marks[menu_high_contrast], 1);
    EXPECT_EQ(s[ck_font_colors_setting], 1);
    EXPECT_EQ(s[ck_current_theme], high_contrast_theme);
    EXPECT_EQ(s[ck_current_background_theme], high_contrast_theme);
    EXPECT_EQ(s[ck_theme_bg_setting], 1);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"font:5", "repaint"}));
    s[ck_font_size] = 16; // the window stores the font it applied
    w.calls.clear();
    f.window->run_menu(menu_high_contrast, w);
    EXPECT_EQ(s[ck_high_contrast], 0);
    EXPECT_EQ(w.marks[menu_high_contrast], 0);
    EXPECT_EQ(s[ck_high_contrast_restore], -1);
    EXPECT_EQ(s[ck_font_colors_setting], 2);
    EXPECT_EQ(s[ck_current_theme], 60);
    EXPECT_EQ(s[ck_current_background_theme], 40);
    EXPECT_EQ(s[ck_theme_bg_setting], 4);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"font:-5", "repaint"}));
}

// Switched on in an earlier run without a remembered look, switching off
// gives the defaults.
TEST(HighContrast, WithoutARememberedLookOffGivesTheDefaults) {
    session_fixture_base f;
    font_window w;
    std::map<config_key, int> &s = f.ui.settings;
    s[ck_high_contrast] = 1;
    s[ck_high_contrast_restore] = -1;
    s[ck_font_size] = 16;
    s[ck_font_colors_setting] = 1;
    f.window->run_menu(menu_high_contrast, w);
    EXPECT_EQ(s[ck_current_theme], config_key_table[ck_current_theme].default_value);
    EXPECT_EQ(s[ck_current_background_theme], config_key_table[ck_current_background_theme].default_value);
    EXPECT_EQ(s[ck_theme_bg_setting], config_key_table[ck_theme_bg_setting].default_value);
    EXPECT_EQ(s[ck_font_colors_setting], 0);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"font:-6", "repaint"}));
}

} // namespace
