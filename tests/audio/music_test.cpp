// Music playouts and channels: fades and cross-fades against the gain
// formula over oggdec's samples, gapless loops driven one decoder pass at a
// time, every channel operation, and music kept silent while switched off.
#include "audio/music_playout.h"
#include "audio/soundpack.h"
#include "core/string_buffer.h"
#include "platform/thread.h"
#include "tests/audio/audio_test_support.h"
#include "tests/core/log_capture.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

// Decoder threads are not started: the test runs their passes.
std::vector<vesk_file_playout_object *> threads;
// Stands in for the thread starter: it records the playout passed as the argument instead of
// starting a thread, and reports success.
int record_thread(const char *, void (*)(void *), void *argument) {
    threads.push_back(static_cast<vesk_file_playout_object *>(argument));
    return 1;
}

// Runs one pass of every recorded decoder thread; ended ones are dropped.
void run_decoder_passes() {
    // A pass returning 0 means that decoder has finished, so it is not run again.
    std::vector<vesk_file_playout_object *> still;
    for (vesk_file_playout_object *p : threads)
        if (p->decoder_iteration())
            still.push_back(p);
    threads = still;
}

class MusicTest : public ::testing::Test {
  protected:
    // The files are made once for the whole suite: low and high are 3-second stereo sines, short
    // is a 1-second mono sine. Their oggdec decodes serve as the reference for exact sample
    // comparisons.
    static void SetUpTestSuite() {
        files = new temp_folder;
        ASSERT_EQ(mkdir((*files / "soundpack").c_str(), 0700), 0);
        ASSERT_TRUE(make_ogg(*files / "soundpack/low.ogg", "3 sine 440", 44100, 2));
        ASSERT_TRUE(make_ogg(*files / "soundpack/high.ogg", "3 sine 660", 44100, 2));
        ASSERT_TRUE(make_ogg(*files / "soundpack/short.ogg", "1 sine 550", 44100, 1));
        low = new std::vector<int16_t>(oggdec_samples(*files / "soundpack/low.ogg"));
        high = new std::vector<int16_t>(oggdec_samples(*files / "soundpack/high.ogg"));
        // Mono: oggdec's samples doubled into stereo.
        std::vector<int16_t> mono = oggdec_samples(*files / "soundpack/short.ogg");
        shortloop = new std::vector<int16_t>;
        for (int16_t s : mono) {
            shortloop->push_back(s);
            shortloop->push_back(s);
        }
    }
    static void TearDownTestSuite() {
        delete files;
        delete low;
        delete high;
        delete shortloop;
    }
    void SetUp() override {
        // A 3-second stereo decode is about 264600 samples, so this fails fast when sox, oggenc or
        // oggdec produced nothing usable.
        ASSERT_GT(low->size(), 200000u);
        vesk_file_playout_object::thread_starter = record_thread;
        pack = std::make_unique<vesk_soundpack>();
        pack->set_paths(files->path.c_str());
    }
    // The pack goes first and is then reaped. Up to three passes give each decoder the chance to
    // see it was let go and end; any still recorded outlived its playout. The real starter is
    // restored because two tests swap it in.
    void TearDown() override {
        pack.reset();
        vesk_audio_reap_objects();
        for (int i = 0; i < 3 && !threads.empty(); i++)
            run_decoder_passes();
        EXPECT_TRUE(threads.empty()) << "a decoder thread outlived its playout";
        threads.clear();
        vesk_file_playout_object::thread_starter = vesk_start_thread;
    }
    int op(int code, const char *channel, const char *file = "", int fadein = 0, int fadeout = 0, int loop = 0) {
        music_playout_request m;
        m.op = code;
        m.channel_name = channel;
        m.filename = file;
        m.fadein = fadein;
        m.fadeout = fadeout;
        m.loop = loop;
        // Cleared before each call, so a message read afterwards belongs to that call.
        reason.reset();
        return pack->control_music_playout(m, reason);
    }
    // n frames from one playout, a decoder pass every 11025 frames.
    std::vector<int16_t> pull(vesk_file_playout_object *p, int n) {
        std::vector<int16_t> out;
        for (int f = 0; f < n; f++) {
            int16_t l = 0, r = 0;
            if (!p->next_frame(l, r))
                break;
            out.push_back(l);
            out.push_back(r);
            if (f % 11025 == 11024)
                run_decoder_passes();
        }
        return out;
    }
    // Works in 1024-frame buffers, so frames are rounded up to a multiple of 1024. A decoder pass
    // runs after every eighth buffer, that is every 8192 frames.
    std::vector<int16_t> mix(int frames) {
        std::vector<int16_t> out;
        int16_t buffer[2 * 1024];
        for (int done = 0; done < frames; done += 1024) {
            vesk_audio_mix(buffer, 1024);
            out.insert(out.end(), buffer, buffer + 2048);
            if ((done / 1024) % 8 == 7)
                run_decoder_passes();
        }
        return out;
    }

    static temp_folder *files;
    static std::vector<int16_t> *low, *high, *shortloop;
    std::unique_ptr<vesk_soundpack> pack;
    string_buffer reason;
    log_capture log{1};
};
temp_folder *MusicTest::files;
std::vector<int16_t> *MusicTest::low, *MusicTest::high, *MusicTest::shortloop;

// The gain of a running fade, frame by frame.
struct fade_model {
    // Fixed-point fade position: bits above 23 pick one of the 128 table entries, and (1 << 30) -
    // 1 is full volume.
    int position;
    int step;
    // 1 fading in, 0 fading out, -1 no fade (any more).
    int fading_in;
    // Returns the gain of the next frame (32768 is unity).
    int next() {
        // Step 24347 reaches index 127 on frame 43758, because 127 << 23 = 1065353216 and 43757 ×
        // 24347 = 1065351679 falls just short.
        if (fading_in == 1) {
            position += step;
            if ((position >> 23) >= 127) {
                position = (1 << 30) - 1;
                fading_in = -1;
                return 32768;
            }
            return music_fade_gain_table[position >> 23];
        }
        if (fading_in == -1)
            return 32768;
        // Fading out ends once the index drops to 0, which is 1/128 of the range before the
        // position itself reaches 0.
        position -= step;
        if ((position >> 23) > 0)
            return music_fade_gain_table[position >> 23];
        position = 0;
        return 0;
    }
};

// A gain of 32768 returns the sample unchanged; 16384 halves it.
int16_t scaled(int gain, int16_t sample) { return static_cast<int16_t>((gain * sample) >> 15); }

TEST(FadeTable, RisesToFullScale) {
    EXPECT_EQ(music_fade_gain_table[0], 0);
    EXPECT_EQ(music_fade_gain_table[127], 32767);
    for (int i = 1; i < 128; i++)
        EXPECT_GT(music_fade_gain_table[i], music_fade_gain_table[i - 1]) << i;
}

TEST_F(MusicTest, FadeTimesGiveStepsAndLongOnesAreRefused) {
    vesk_file_playout_object *p = new vesk_file_playout_object();
    EXPECT_EQ(p->set_fadein_time(1000), 1);
    // 1000 ms is 44100 frames, and (1 << 30) / 44100 = 24347 when rounded down. 7200 ms is
    // likewise 317520 frames.
    EXPECT_EQ(p->fadein_step(), 24347);
    // 8000 ms exceeds the 7200 ms limit, so it is refused, logged, and the earlier step is kept.
    EXPECT_EQ(p->set_fadein_time(8000), 0);
    EXPECT_EQ(p->fadein_step(), 24347);
    EXPECT_TRUE(log.contains("fade-in of 8000 ms is longer than 7200 ms"));
    EXPECT_EQ(p->set_fadeout_time(7200), 1);
    EXPECT_EQ(p->fadeout_step(), (1 << 30) / 317520);
    EXPECT_EQ(p->set_fadeout_time(0), 1);
    // A zero fade time gives a zero step.
    EXPECT_EQ(p->fadeout_step(), 0);
    p->release();
}

TEST_F(MusicTest, FadeInFollowsTheGainTableToFullVolume) {
    vesk_file_playout_object *p = new vesk_file_playout_object();
    ASSERT_EQ(p->open((*files / "soundpack/low.ogg").c_str(), reason), 1);
    p->set_fadein_time(1000);
    ASSERT_EQ(p->start(reason, 0), 1);
    std::vector<int16_t> out = pull(p, 50000);
    ASSERT_EQ(out.size(), 100000u);
    fade_model gain{0, 24347, 1};
    int full_at = -1;
    for (int f = 0; f < 50000; f++) {
        int g = gain.next();
        if (g == 32768 && full_at < 0)
            full_at = f + 1;
        ASSERT_EQ(out[2 * f], scaled(g, (*low)[2 * f])) << f;
        ASSERT_EQ(out[2 * f + 1], scaled(g, (*low)[2 * f + 1])) << f;
    }
    // Matches the frame on which the fade model reached 127 with step 24347.
    EXPECT_EQ(full_at, 43758);
    p->release();
}

TEST_F(MusicTest, FadeOutEndsTheMusicAndAZeroFadeStopsAtOnce) {
    vesk_file_playout_object *p = new vesk_file_playout_object();
    ASSERT_EQ(p->open((*files / "soundpack/low.ogg").c_str(), reason), 1);
    ASSERT_EQ(p->start(reason, 1), 1);
    std::vector<int16_t> head = pull(p, 1000);
    EXPECT_EQ(head, std::vector<int16_t>(low->begin(), low->begin() + 2000));
    // 500 ms is 22050 frames, so the step is (1 << 30) / 22050 = 48695. The fade ends when the
    // index reaches 0, about 22050 × 127/128 ≈ 21880 frames in, hence the range checked below.
    p->set_fadeout_time(500);
    p->stop_playout_fadeout();
    std::vector<int16_t> out = pull(p, 30000);
    fade_model gain{(1 << 30) - 1, p->fadeout_step(), 0};
    size_t frames = out.size() / 2;
    for (size_t f = 0; f < frames; f++) {
        int g = gain.next();
        // The fade starts at frame 1000 of the file, that is sample 2000, where the unfaded head
        // stopped.
        ASSERT_EQ(out[2 * f], scaled(g, (*low)[2000 + 2 * f])) << f;
    }
    // The last frame was the one whose gain reached 0.
    EXPECT_EQ(gain.position, 0);
    EXPECT_GT(frames, 21000u);
    EXPECT_LE(frames, 22050u);
    EXPECT_TRUE(p->is_stopped());
    p->release();

    vesk_file_playout_object *q = new vesk_file_playout_object();
    ASSERT_EQ(q->open((*files / "soundpack/low.ogg").c_str(), reason), 1);
    ASSERT_EQ(q->start(reason, 1), 1);
    q->set_fadeout_time(0);
    q->stop_playout_fadeout();
    int16_t l, r;
    // With a zero fade-out, the very next frame already ends the playout.
    EXPECT_EQ(q->next_frame(l, r), 0);
    q->release();
}

TEST_F(MusicTest, SoftStartOfAnotherFileCrossFadesInTheMixer) {
    ASSERT_EQ(op(1, "area", "", 1000, 1000, 0), 1);
    ASSERT_EQ(op(10, "area", "low"), 1) << reason.c_str();
    // 45056 frames are exactly 44 buffers of the fade-in of low with step 24347.
    std::vector<int16_t> first = mix(45056);
    fade_model in_low{0, 24347, 1};
    for (int f = 0; f < 45056; f++)
        ASSERT_EQ(first[2 * f], vesk_soft_limit(scaled(in_low.next(), (*low)[2 * f]))) << f;
    ASSERT_EQ(op(10, "area", "high"), 1) << reason.c_str();
    soundpack_music_channel *channel = pack->find_channel("area");
    ASSERT_EQ(channel->playouts.size(), 2u);
    std::vector<int16_t> cross = mix(50176);
    fade_model out_low{(1 << 30) - 1, 24347, 0};
    fade_model in_high{0, 24347, 1};
    for (int f = 0; f < 50176; f++) {
        // The old file goes on from frame 45056, where the first mix stopped. Its model gain is 0
        // well before frame 44100, so the bound only stops calling the model.
        int a = f < 44100 ? scaled(out_low.next(), (*low)[2 * (45056 + f)]) : 0;
        int b = scaled(in_high.next(), (*high)[2 * f]);
        // Both playouts are summed before the soft limit, as the mixer does.
        ASSERT_EQ(cross[2 * f], vesk_soft_limit(a + b)) << f;
    }
    // The old file ended its fade paused; the next operation drops it.
    EXPECT_TRUE(channel->playouts[0]->is_paused());
    // Any operation on the channel removes the paused old playout, leaving only high current.
    ASSERT_EQ(op(15, "area"), 1);
    EXPECT_EQ(channel->playouts.size(), 1u);
    EXPECT_EQ(channel->current->file_name(), *files / "soundpack/high.ogg");
}

TEST_F(MusicTest, LoopingFileRestartsWithoutAGap) {
    vesk_file_playout_object *p = new vesk_file_playout_object();
    ASSERT_EQ(p->open((*files / "soundpack/short.ogg").c_str(), reason), 1);
    p->set_loop(1);
    ASSERT_EQ(p->start(reason, 1), 1);
    // pass is the number of frames in one loop of the mono file.
    const size_t pass = shortloop->size() / 2;
    std::vector<int16_t> out = pull(p, static_cast<int>(3 * pass + 1000));
    ASSERT_EQ(out.size(), 2 * (3 * pass + 1000));
    for (size_t f = 0; f < out.size() / 2; f++)
        ASSERT_EQ(out[2 * f], (*shortloop)[2 * (f % pass)]) << "frame " << f << " of pass " << f / pass;
    p->release();
}

TEST_F(MusicTest, FileWithoutLoopEndsAfterOnePass) {
    vesk_file_playout_object *p = new vesk_file_playout_object();
    ASSERT_EQ(p->open((*files / "soundpack/short.ogg").c_str(), reason), 1);
    ASSERT_EQ(p->start(reason, 1), 1);
    std::vector<int16_t> out = pull(p, 100000);
    // Exactly one pass and nothing after it: next_frame returned 0 at the file's end.
    EXPECT_EQ(out, *shortloop);
    EXPECT_TRUE(p->finished());
    p->release();
}

TEST_F(MusicTest, ChannelOperations) {
    EXPECT_EQ(op(1, ""), 0);
    EXPECT_STREQ(reason.c_str(), "arg 'channel' is required for all operations");
    EXPECT_EQ(op(10, "nowhere", "low"), 0);
    EXPECT_STREQ(reason.c_str(), "channel 'nowhere' does not exist");
    // Creates channel c with a 100 ms fade-in, 200 ms fade-out and looping on.
    ASSERT_EQ(op(1, "c", "", 100, 200, 1), 1);
    EXPECT_EQ(op(1, "c"), 0);
    EXPECT_STREQ(reason.c_str(), "channel 'c' already exists");
    EXPECT_EQ(op(7, "c"), 0);
    EXPECT_STREQ(reason.c_str(), "operation 7 currently unimplemented");

    soundpack_music_channel *c = pack->find_channel("c");
    EXPECT_EQ(c->fadein_ms, 100);
    EXPECT_EQ(c->fadeout_ms, 200);
    EXPECT_EQ(c->loop, 1);
    // Operations 4, 5 and 6 each change one channel setting, checked below.
    EXPECT_EQ(op(4, "c", "", 300), 1);
    EXPECT_EQ(op(5, "c", "", 0, 400), 1);
    EXPECT_EQ(op(6, "c", "", 0, 0, 0), 1);
    EXPECT_EQ(c->fadein_ms, 300);
    EXPECT_EQ(c->fadeout_ms, 400);
    EXPECT_EQ(c->loop, 0);
    EXPECT_EQ(op(3, "c", "", 1000, 1000, 1), 1);
    EXPECT_EQ(c->loop, 1);

    // Starting the current file again resumes the same playout.
    ASSERT_EQ(op(10, "c", "low"), 1);
    vesk_file_playout_object *first = c->current;
    ASSERT_EQ(op(16, "c"), 1);
    EXPECT_TRUE(first->is_paused());
    ASSERT_EQ(op(10, "c", "low"), 1);
    EXPECT_EQ(c->current, first);
    EXPECT_FALSE(first->is_paused());
    EXPECT_EQ(c->playouts.size(), 1u);

    // A name without a file fades out everything and succeeds.
    ASSERT_EQ(op(10, "c", "no_such_tune"), 1);
    EXPECT_EQ(c->current, nullptr);
    // Operation 11 takes a path relative to the soundpack folders. A path climbing out with ../ is
    // refused with a reason.
    ASSERT_EQ(op(11, "c", "soundpack/high.ogg"), 1) << reason.c_str();
    EXPECT_EQ(c->current->file_name(), *files / "soundpack/high.ogg");
    EXPECT_EQ(op(11, "c", "../etc/passwd"), 0);
    EXPECT_STREQ(reason.c_str(), "file '../etc/passwd' is outside the soundpack folders");
    // A file outside the soundpack subfolder is refused too.
    EXPECT_EQ(op(11, "c", "sable_rune.cfg"), 0);

    // Immediate stop: nothing current, the playout ends at the next frame.
    vesk_file_playout_object *high_playout = c->current;
    ASSERT_EQ(op(26, "c"), 1);
    EXPECT_EQ(c->current, nullptr);
    EXPECT_TRUE(high_playout->is_stopped());
    // Operation 2 removes the channel from the pack.
    EXPECT_EQ(op(2, "c"), 1);
    EXPECT_EQ(pack->find_channel("c"), nullptr);
}

// Fades of 0 ms, so the fade-out stop ends the playout at once.
TEST_F(MusicTest, FadeOutStopWithoutFadeTimeStopsAtOnce) {
    ASSERT_EQ(op(1, "c", "", 0, 0, 0), 1);
    ASSERT_EQ(op(10, "c", "low"), 1);
    vesk_file_playout_object *p = pack->find_channel("c")->current;
    ASSERT_EQ(op(25, "c"), 1);
    EXPECT_TRUE(p->is_stopped());
}

TEST_F(MusicTest, NoMusicWhileSwitchedOffEvenForChannelsMadeLater) {
    // Switched off before the server made any channel.
    EXPECT_EQ(pack->music_try_suspend_all_channels(), 0);
    ASSERT_EQ(op(1, "late", "", 1000, 1000, 0), 1);
    ASSERT_EQ(op(10, "late", "low"), 1);
    ASSERT_EQ(op(20, "late"), 1);
    std::vector<int16_t> quiet = mix(8192);
    for (int16_t s : quiet)
        ASSERT_EQ(s, 0);
    // Switched on: the current file fades in.
    EXPECT_EQ(pack->music_try_resume_all_channels(), 1);
    std::vector<int16_t> out = mix(8192);
    // On resume, low fades in from its first frame, so no audio advanced while suspended.
    fade_model in{0, 24347, 1};
    for (int f = 0; f < 8192; f++)
        ASSERT_EQ(out[2 * f], vesk_soft_limit(scaled(in.next(), (*low)[2 * f]))) << f;
}

TEST_F(MusicTest, OutputStoppedEndsDecoderThreadsAndMusicResumesWhenItStarts) {
    // Looping with no fades, so the mix is the raw file through the limiter.
    ASSERT_EQ(op(1, "c", "", 0, 0, 1), 1);
    ASSERT_EQ(op(10, "c", "low"), 1);
    vesk_file_playout_object *p = pack->find_channel("c")->current;
    std::vector<int16_t> before = mix(2048);
    for (int i = 0; i < 4096; i++)
        ASSERT_EQ(before[i], vesk_soft_limit((*low)[i])) << i;
    ASSERT_EQ(threads.size(), 1u);
    // Output stops (no stream): the reaper lets go of the playout, and its
    // decoder thread ends at its next pass instead of running on.
    vesk_audio_reap_objects();
    EXPECT_FALSE(p->is_started());
    run_decoder_passes();
    EXPECT_TRUE(threads.empty());
    // Output starts again: the music plays on from where it was.
    pack->music_output_started();
    EXPECT_TRUE(p->is_started());
    ASSERT_EQ(threads.size(), 1u);
    std::vector<int16_t> after = mix(2048);
    for (int i = 0; i < 4096; i++)
        ASSERT_EQ(after[i], vesk_soft_limit((*low)[4096 + i])) << i;
}

TEST_F(MusicTest, RealDecoderAndMixerThreadsPlayTheLoopExactly) {
    // The decoder thread refills the ring while another thread mixes at a
    // little above real time: every frame arrives once, in order, through
    // two passes of the loop.
    vesk_file_playout_object::thread_starter = vesk_start_thread;
    ASSERT_EQ(op(1, "c", "", 0, 0, 1), 1);
    ASSERT_EQ(op(10, "c", "short"), 1);
    const size_t pass = shortloop->size() / 2;
    // Two loop passes plus 4096 frames of margin. With a 44100-frame pass that is 90 buffers.
    const int buffers = static_cast<int>((2 * pass + 4096) / 1024);
    std::vector<int16_t> out;
    std::thread mixer([&] {
        int16_t buffer[2 * 1024];
        for (int i = 0; i < buffers; i++) {
            vesk_audio_mix(buffer, 1024);
            out.insert(out.end(), buffer, buffer + 2048);
            // 20 ms per 1024-frame buffer, which holds about 23 ms of audio, is the
            // little-above-real-time pace.
            usleep(20000);
        }
    });
    mixer.join();
    for (size_t f = 0; f < out.size() / 2; f++)
        ASSERT_EQ(out[2 * f], vesk_soft_limit((*shortloop)[2 * (f % pass)])) << "frame " << f;
}

TEST_F(MusicTest, RealDecoderThreadEndsOnceOutputLetsGo) {
    vesk_file_playout_object::thread_starter = vesk_start_thread;
    ASSERT_EQ(op(1, "c", "", 0, 0, 1), 1);
    ASSERT_EQ(op(10, "c", "low"), 1);
    vesk_file_playout_object *p = pack->find_channel("c")->current;
    EXPECT_EQ(p->decoder_thread_running(), 1);
    vesk_audio_reap_objects();
    // Allows up to 100 × 20 ms, two seconds, for the real thread to notice the playout was let go.
    for (int i = 0; i < 100 && p->decoder_thread_running(); i++)
        usleep(20000);
    EXPECT_EQ(p->decoder_thread_running(), 0);
}

} // namespace
