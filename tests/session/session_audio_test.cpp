// The session's audio without a window: start-up with its fallback when no
// output opens, the switches, "//soundtest" and the "music" message.
#include "session/session_audio.h"
#include "tests/audio/audio_test_support.h"
#include "tests/core/log_capture.h"
#include "tests/session/session_fakes.h"

#include <gtest/gtest.h>

namespace {

class SessionAudioTest : public ::testing::Test {
  protected:
    // Every test runs on the fake output device; TearDown stops output if audio is still enabled
    // and reaps audio objects before removing the device, so nothing outlives the fixture.
    void SetUp() override { vesk_audio_set_output_device(&device); }
    void TearDown() override {
        if (vesk_audio_is_enabled())
            stop_portaudio();
        vesk_audio_reap_objects();
        vesk_audio_set_output_device(nullptr);
    }
    int occurrences(const std::string &text, const std::string &needle) {
        int n = 0;
        // Counts overlapping matches as well, by resuming one character after each match.
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            n++;
        return n;
    }
    fake_output_device device;
    recording_ports ui;
    temp_folder folder;
    log_capture log{2};
};

TEST_F(SessionAudioTest, NoOutputDeviceSwitchesSoundsAndMusicOffAndSaysSoOnce) {
    // With an index of -1, start_up finds no output: it turns both switches off, logs a warning,
    // tells the player once, mutes effects and suspends music.
    device.device_index = -1;
    session_audio audio(&ui);
    audio.start_up(ui, folder.path.c_str());
    EXPECT_EQ(ui.switches[system_switch::sounds], 0);
    EXPECT_EQ(ui.switches[system_switch::music], 0);
    EXPECT_TRUE(log.contains(
        "Warning in vesk_mw::delayed_initialization() - unable to open audio path.  Disabling in config.\n"));
    EXPECT_EQ(occurrences(ui.screen, "No sound output could be opened"), 1);
    EXPECT_TRUE(audio.soundpack().effects_are_muted());
    EXPECT_TRUE(audio.soundpack().music_is_suspended());
    EXPECT_EQ(audio.output_running(), 0);
    // Switching sounds on again finds no device either: told only once.
    EXPECT_EQ(audio.start_output(), 0);
    EXPECT_EQ(occurrences(ui.screen, "No sound output could be opened"), 1);
}

TEST_F(SessionAudioTest, StartUpFollowsTheSwitches) {
    struct switch_case {
        int sounds, music;
        int runs, muted, suspended;
    };
    // Each row gives the two switches in, then whether output runs, effects are muted and music is
    // suspended; output runs when either switch is on, so sounds off with music on runs output
    // with effects muted.
    const switch_case cases[] = {
        {1, 1, 1, 0, 0},
        {1, 0, 1, 0, 1},
        {0, 1, 1, 1, 0},
        {0, 0, 0, 1, 1},
    };
    for (const switch_case &c : cases) {
        ui.switches[system_switch::sounds] = c.sounds;
        ui.switches[system_switch::music] = c.music;
        session_audio audio(&ui);
        audio.start_up(ui, folder.path.c_str());
        EXPECT_EQ(audio.output_running(), c.runs) << c.sounds << c.music;
        EXPECT_EQ(audio.soundpack().effects_are_muted(), c.muted) << c.sounds << c.music;
        EXPECT_EQ(audio.soundpack().music_is_suspended(), c.suspended) << c.sounds << c.music;
        EXPECT_EQ(audio.soundpack().base_path(), folder.path);
        // Output is stopped before the next row builds its own session_audio, so rows never share
        // a running output.
        if (audio.output_running())
            audio.stop_output();
    }
    // With a device present, start-up prints nothing whichever switches are on.
    EXPECT_EQ(ui.screen, "");
}

TEST_F(SessionAudioTest, SoundTestPlaysOrSaysWhy) {
    // The soundpack folder under the start_up folder gets one generated sound, so "chime" can play
    // and "nothing" cannot.
    ASSERT_EQ(mkdir((folder / "soundpack").c_str(), 0700), 0);
    ASSERT_TRUE(make_ogg(folder / "soundpack/chime.ogg", "0.2 sine 880"));
    session_audio audio(&ui);
    audio.start_up(ui, folder.path.c_str());
    audio.sound_test("chime");
    EXPECT_EQ(ui.screen, "\nPlaying sound 'chime'.\n");
    ui.forget();
    audio.sound_test("nothing");
    EXPECT_NE(ui.screen.find("Sound 'nothing' could not be played"), std::string::npos);
    ui.forget();
    // An empty name gives the syntax line rather than an attempt to play.
    audio.sound_test("");
    EXPECT_EQ(ui.screen, "\nSyntax: //soundtest <sound name>\n");
    ui.forget();
    // With effects muted, even an existing sound is not played, and the player is told which
    // preference switches sounds off.
    audio.mute_sound_effects(1);
    audio.sound_test("chime");
    EXPECT_EQ(ui.screen, "\nSounds are switched off (Preferences, Enable Sounds).\n");
}

TEST_F(SessionAudioTest, MusicMessageReachesTheChannels) {
    session_audio audio(&ui);
    audio.start_up(ui, folder.path.c_str());
    // The message's fade times and loop flag are copied onto the channel it names.
    vesk_soundpack_rpc::music_playout_data m;
    m.set_op(1);
    m.set_channel_name("ambient");
    m.set_fadein(1500);
    m.set_fadeout(2500);
    m.set_loop(1);
    string_buffer reason;
    EXPECT_EQ(audio.control_music(m, reason), 1);
    soundpack_music_channel *channel = audio.soundpack().find_channel("ambient");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->fadein_ms, 1500);
    EXPECT_EQ(channel->fadeout_ms, 2500);
    EXPECT_EQ(channel->loop, 1);
    // The same message a second time is refused with 0 and a reason naming the channel, so one
    // name makes one channel.
    EXPECT_EQ(audio.control_music(m, reason), 0);
    EXPECT_STREQ(reason.c_str(), "channel 'ambient' already exists");
}

} // namespace
