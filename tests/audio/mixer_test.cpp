// The mixer at sample level, its lists and the output seam's start and stop
// with every failure and its report.
#include "audio/audio_output.h"
#include "audio/sample_buffer.h"
#include "tests/audio/audio_test_support.h"
#include "tests/core/log_capture.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Plays a constant frame a number of times and counts its disposal.
class constant_object : public vesk_audio_object {
  public:
    // disposed points at a counter owned by the test, which the destructor raises so the test can
    // see when the mixer deletes the object.
    constant_object(int16_t l, int16_t r, int frames_in, int *disposed_in)
        : left_value(l), right_value(r), frames(frames_in), disposed(disposed_in) {}
    ~constant_object() override { (*disposed)++; }
    // The post-decrement means frames_in = 10 yields ten frames of the constant and then 0 on
    // every later call.
    int next_frame(int16_t &l, int16_t &r) override {
        if (frames-- <= 0)
            return 0;
        l = left_value;
        r = right_value;
        return 1;
    }
    int16_t left_value, right_value;
    int frames;
    int *disposed;
};

class MixerTest : public ::testing::Test {
  protected:
    // Installs the recording fake, so start and stop drive it instead of a real audio library.
    void SetUp() override { vesk_audio_set_output_device(&device); }
    // The device pointer is cleared last because the fake is a member destroyed with the fixture.
    void TearDown() override {
        if (vesk_audio_is_enabled())
            stop_portaudio();
        vesk_audio_reap_objects();
        vesk_audio_set_output_device(nullptr);
    }
    std::vector<int16_t> mix(int frames) {
        // Prefilled with 12345 so any sample the mixer failed to write stands out.
        std::vector<int16_t> out(2 * frames, 12345);
        vesk_audio_mix(out.data(), frames);
        return out;
    }
    fake_output_device device;
    log_capture log{3};
};

// Sums up to 16384 pass unchanged. Above that, each doubling of the sum adds 4096: 32768 gives
// 20480, 65536 gives 24576 and 131072 gives 28672. From 262143 upward the result holds at 32767.
// Negative sums mirror this, and INT32_MIN limits to -32767, not -32768.
TEST(SoftLimiter, TableOfSums) {
    struct limit_case {
        int32_t sum;
        int16_t limited;
    };
    const limit_case cases[] = {
        {0, 0},           {1, 1},           {16383, 16383},    {16384, 16384},      {32767, 20479},
        {32768, 20480},   {65534, 24575},   {65535, 24575},    {65536, 24576},      {131071, 28671},
        {131072, 28672},  {262143, 32767},  {262144, 32767},   {1 << 30, 32767},    {-16384, -16384},
        {-32768, -20480}, {-65534, -24575}, {-262144, -32767}, {INT32_MIN, -32767}, {INT32_MAX, 32767},
    };
    for (const limit_case &c : cases)
        EXPECT_EQ(vesk_soft_limit(c.sum), c.limited) << c.sum;
    // Continuous and rising: no step between neighbouring sums.
    for (int32_t x = 0; x < 300000; x++)
        ASSERT_LE(vesk_soft_limit(x), vesk_soft_limit(x + 1)) << x;
}

TEST_F(MixerTest, NothingPlayingIsSilence) {
    for (int16_t s : mix(1024))
        ASSERT_EQ(s, 0);
}

// Left sums to 32767 + 32767 = 65534, which limits to 24575. Right sums to 32767 - 32767 = 0.
// out[18] is the left sample of frame 9, the tenth and last frame.
TEST_F(MixerTest, TwoFullScaleObjectsAreLimited) {
    int disposed = 0;
    vesk_audio_add_object(new constant_object(32767, 32767, 10, &disposed));
    vesk_audio_add_object(new constant_object(32767, -32767, 10, &disposed));
    std::vector<int16_t> out = mix(12);
    EXPECT_EQ(out[0], 24575);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[18], 24575);
    // Both ended after ten frames: silence after them.
    EXPECT_EQ(out[20], 0);
    EXPECT_EQ(out[23], 0);
}

TEST_F(MixerTest, StereoBufferKeepsSidesMonoFillsBoth) {
    int16_t *stereo = static_cast<int16_t *>(std::malloc(6 * sizeof(int16_t)));
    const int16_t stereo_values[] = {100, -100, 200, -200, 300, -300};
    std::memcpy(stereo, stereo_values, sizeof stereo_values);
    // The third argument counts samples, not frames: 6 stereo samples are 3 frames here, and 2
    // mono samples below are 2 frames.
    vesk_sample_buffer *buffer = new vesk_sample_buffer(44100, 2, 6, stereo);
    // The playout is never passed to add_object yet is mixed, so constructing it registers it. It
    // also holds a second reference on the buffer.
    new vesk_audio_playout_from_buffer(buffer);
    EXPECT_EQ(buffer->references(), 2);
    std::vector<int16_t> out = mix(4);
    // Three frames copied side by side, then silence in the fourth.
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()),
              (std::vector<int16_t>{100, -100, 200, -200, 300, -300, 0, 0}));

    int16_t *mono = static_cast<int16_t *>(std::malloc(2 * sizeof(int16_t)));
    mono[0] = 7;
    mono[1] = -9;
    vesk_sample_buffer *mono_buffer = new vesk_sample_buffer(44100, 1, 2, mono);
    new vesk_audio_playout_from_buffer(mono_buffer);
    out = mix(3);
    // Each mono sample is written to both sides.
    EXPECT_EQ(out, (std::vector<int16_t>{7, 7, -9, -9, 0, 0}));
    // Reaping the finished playouts gives their references back.
    vesk_audio_reap_objects();
    // Only the test's own reference remains, which release then drops.
    EXPECT_EQ(buffer->references(), 1);
    buffer->release();
    mono_buffer->release();
}

// The model adds 74 per frame and reverses direction once the value reaches 8192 or -8192. The
// peak is 111 × 74 = 8214, so the first frame is 74 on both sides. The wave lasts 660 frames, then
// falls silent.
TEST_F(MixerTest, WallBumpIsATriangleOf660Frames) {
    new vesk_audio_wall_bump();
    std::vector<int16_t> out = mix(700);
    EXPECT_EQ(out[0], 74);
    EXPECT_EQ(out[1], 74);
    int value = 0, step = 74, frames = 0;
    for (int f = 0; f < 700; f++) {
        // Because 8214 is a multiple of 74, the falling side passes exactly through 0. A zero
        // before frame 660 is that crossing, not the end.
        if (out[2 * f] == 0 && f >= 660)
            break;
        value += step;
        if (value >= 8192 || value <= -8192)
            step = -step;
        ASSERT_EQ(out[2 * f], value) << f;
        ASSERT_EQ(out[2 * f + 1], value) << f;
        frames++;
    }
    EXPECT_EQ(frames, 660);
    EXPECT_EQ(out[2 * 660], 0);
}

// Frame 0 mixes 1 + 2 = 3. The first object has only two frames, so frame 2 carries just the
// second object's 2.
TEST_F(MixerTest, FinishedObjectsWaitForTheReaperWhileTheStreamRuns) {
    ASSERT_EQ(start_portaudio(), 1);
    int disposed = 0;
    vesk_audio_add_object(new constant_object(1, 1, 2, &disposed));
    vesk_audio_add_object(new constant_object(2, 2, 100, &disposed));
    int16_t out[2 * 8];
    // device.callback is the function the mixer handed to open_stream, called here the way the
    // stream would call it.
    EXPECT_EQ(device.callback(out, 8), audio_callback_result::continue_stream);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[4], 2);
    // The first ended in the callback; only the reaper disposes of it.
    EXPECT_EQ(disposed, 0);
    vesk_audio_reap_objects();
    EXPECT_EQ(disposed, 1);
    stop_portaudio();
    // Stopping the output disposes of the object that was still playing.
    EXPECT_EQ(disposed, 2);
}

// Without a running stream, reaping disposes of every waiting object even though none was played.
TEST_F(MixerTest, ObjectsAddedWithoutStreamAreDisposedUnplayed) {
    int disposed = 0;
    for (int i = 0; i < 3; i++)
        vesk_audio_add_object(new constant_object(5, 5, 10, &disposed));
    vesk_audio_reap_objects();
    EXPECT_EQ(disposed, 3);
}

// The fake already called back once inside start_stream, so this explicit call is already mixing.
// After stop, the callback reports complete, which tells the stream to end.
TEST_F(MixerTest, CallbackSilentFirstThenMixesAndCompletesWhenDisabled) {
    ASSERT_EQ(start_portaudio(), 1);
    int disposed = 0;
    vesk_audio_add_object(new constant_object(9, 9, 100, &disposed));
    int16_t out[2 * 4];
    device.callback(out, 4);
    EXPECT_EQ(out[0], 9);
    stop_portaudio();
    EXPECT_EQ(device.callback(out, 4), audio_callback_result::complete);
}

// Device 3, the 0.0125 s latency and the callback at start all come from the fake. The 1024 frames
// per buffer and 44100 rate come from the mixer. No sleeps occur because the stream called back
// during start.
TEST_F(MixerTest, StartRunsTheLibraryInOrderAndStopTerminatesAfterAClose) {
    ASSERT_EQ(start_portaudio(), 1);
    EXPECT_EQ(vesk_audio_is_enabled(), 1);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"initialize", "default_device", "device_info",
                                                      "open:3:44100:1024", "start"}));
    EXPECT_TRUE(log.contains("vesk_portaudio_driver_start() - got audio device index 3."));
    EXPECT_TRUE(log.contains("Requested output latency = 0.0125 seconds, 1024 frames per buffer."));
    EXPECT_EQ(device.sleeps, 0);
    stop_portaudio();
    EXPECT_EQ(vesk_audio_is_enabled(), 0);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"initialize", "default_device", "device_info",
                                                      "open:3:44100:1024", "start", "stop", "close", "terminate"}));
    // A second start initializes afresh and can stop again.
    ASSERT_EQ(start_portaudio(), 1);
    stop_portaudio();
    EXPECT_EQ(device.count("initialize"), 2);
    EXPECT_EQ(device.count("terminate"), 2);
}

TEST_F(MixerTest, SecondStartIsRefusedAndLeavesTheStream) {
    ASSERT_EQ(start_portaudio(), 1);
    // Cleared so the report checked next can only come from the refused second start.
    log.clear();
    EXPECT_EQ(start_portaudio(), 0);
    EXPECT_TRUE(log.contains("vesk_client_audio_playout.sanity Error in start_portaudio(), audio already enabled."));
    EXPECT_EQ(vesk_audio_is_enabled(), 1);
    // The refused start opened nothing new, and the running stream was not stopped.
    EXPECT_EQ(device.count("open:3:44100:1024"), 1);
    EXPECT_EQ(device.count("stop"), 0);
}

// A stop with no stream logs at info level and still disposes of waiting objects, without touching
// the device.
TEST_F(MixerTest, StopWithoutStreamReportsAndReaps) {
    int disposed = 0;
    vesk_audio_add_object(new constant_object(1, 1, 10, &disposed));
    stop_portaudio();
    EXPECT_TRUE(log.contains(
        "vesk_client_audio_playout.info stop_portaudio() called, but audio not enabled.  Retrying stop."));
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(device.count("stop"), 0);
}

// Each case makes one step of the fake fail. A failed initialize ends with no terminate call;
// every later failure calls terminate as its last call.
TEST_F(MixerTest, EveryStartFailureIsReportedAndLeavesOutputOff) {
    struct failure_case {
        const char *name;
        void (*arrange)(fake_output_device &);
        const char *report;
        int terminates;
        const char *last_call;
    };
    const failure_case cases[] = {
        {"initialize", [](fake_output_device &d) { d.initialize_error = -9999; },
         "vesk_client_audio_playout.sanity Error in vesk_portaudio_driver_start(), 'unable to initialize' - err code "
         "-9999 'fake error -9999'.",
         0, "initialize"},
        {"no device", [](fake_output_device &d) { d.device_index = -1; },
         "vesk_client_audio_playout.softfail Warning in vesk_portaudio_driver_start() - no device available.", 1,
         "terminate"},
        {"device info", [](fake_output_device &d) { d.has_device_info = 0; },
         "vesk_client_audio_playout.softfail Warning in vesk_portaudio_driver_start() - bad device index.", 1,
         "terminate"},
        {"open", [](fake_output_device &d) { d.open_error = -9996; },
         "vesk_client_audio_playout.sanity Error in vesk_portaudio_driver_start(), 'unable to open stream' - err "
         "code "
         "-9996 'fake error -9996'.",
         1, "terminate"},
        {"start", [](fake_output_device &d) { d.start_error = -9986; },
         "vesk_client_audio_playout.sanity Error in vesk_portaudio_driver_start(), 'unable to start stream' - err "
         "code -9986 'fake error -9986'.",
         1, "terminate"},
    };
    for (const failure_case &c : cases) {
        // A fresh fake per case keeps one case's recorded calls out of the next. The fixture's
        // device is restored at the end of the loop body.
        fake_output_device failing;
        c.arrange(failing);
        vesk_audio_set_output_device(&failing);
        log.clear();
        int disposed = 0;
        // Queued before the start so the test can check that a failed start disposes of it.
        vesk_audio_add_object(new constant_object(1, 1, 10, &disposed));
        EXPECT_EQ(start_portaudio(), 0) << c.name;
        EXPECT_EQ(vesk_audio_is_enabled(), 0) << c.name;
        EXPECT_TRUE(log.contains(c.report)) << c.name << "\n" << log.text();
        EXPECT_EQ(failing.count("terminate"), c.terminates) << c.name;
        EXPECT_EQ(failing.calls.back(), c.last_call) << c.name;
        // The failed start reaps what was waiting.
        EXPECT_EQ(disposed, 1) << c.name;
        // Nothing left recorded: stopping does not touch a stream.
        stop_portaudio();
        EXPECT_EQ(failing.count("stop"), 0) << c.name;
        vesk_audio_set_output_device(&device);
    }
}

// With no callback during start, start sleeps 10 times through sleep_ms, logs the problem, and
// still reports success.
TEST_F(MixerTest, StreamThatNeverCallsBackIsReportedAndAssumedRunning) {
    device.calls_back = 0;
    EXPECT_EQ(start_portaudio(), 1);
    EXPECT_EQ(device.sleeps, 10);
    EXPECT_TRUE(log.contains("Error in start_portaudio(), interrupt handler did not start?  Continuing anyway."));
}

// A failed stop skips close but still terminates, and the stream stays recorded. The second stop's
// close fails, the third closes it, so close is counted twice. With the stream finally cleared,
// the fourth stop calls nothing.
TEST_F(MixerTest, StopFailuresAreReportedAndKeepTheStreamRecorded) {
    ASSERT_EQ(start_portaudio(), 1);
    device.stop_error = -9983;
    stop_portaudio();
    EXPECT_TRUE(log.contains("Error in vesk_portaudio_driver_stop(), 'unable to stop stream' - err code -9983"));
    EXPECT_EQ(device.count("close"), 0);
    EXPECT_EQ(device.count("terminate"), 1);
    // The stream is still recorded: the next stop tries it again.
    device.stop_error = 0;
    device.close_error = -9977;
    stop_portaudio();
    EXPECT_TRUE(log.contains("Error in vesk_portaudio_driver_stop(), 'unable to close stream' - err code -9977"));
    device.close_error = 0;
    stop_portaudio();
    EXPECT_EQ(device.count("close"), 2);
    device.calls.clear();
    stop_portaudio();
    EXPECT_EQ(device.count("stop"), 0);
}

} // namespace
