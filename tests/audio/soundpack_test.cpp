// Sound effects: decoding against oggdec, the edge fades, the folders and
// their order, the playout limit, refused files and names.
#include "audio/oggdec.h"
#include "audio/soundpack.h"
#include "audio/soundpack_paths.h"
#include "audio/soundpack_updater_port.h"
#include "core/string_buffer.h"
#include "tests/audio/audio_test_support.h"
#include "tests/core/log_capture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// sample × i / n, rounded to nearest with halves up, in exact arithmetic.
int16_t faded(int16_t sample, int64_t i, int64_t n) {
    // Doubling both sides keeps the half in integers: the result is floor((2·sample·i + n) / 2n),
    // which is sample·i/n plus one half, rounded down.
    int64_t twice = 2 * sample * i + n;
    int64_t d = 2 * n;
    int64_t q = twice / d;
    // Integer division truncates toward zero, so a negative quotient with a remainder is one too
    // high; stepping down gives the floor. For example, sample -30001, i 1, n 220 gives twice
    // -59782 and a quotient of -135, corrected to -136, which matches -136.37 rounded.
    if (twice % d != 0 && twice < 0)
        q--;
    return static_cast<int16_t>(q);
}

// Each test gets a fresh temporary base holding empty soundpack and soundpack_overrides folders,
// with pack pointed at that base rather than at either folder.
class SoundpackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT failure in SetUp ends the test before its body runs, so no test runs against a
        // missing folder.
        ASSERT_EQ(mkdir((base / "soundpack").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((base / "soundpack_overrides").c_str(), 0700), 0);
        pack.set_paths(base.path.c_str());
    }
    // Reaping after every test disposes of playouts that a test left behind.
    void TearDown() override { vesk_audio_reap_objects(); }
    std::string sound(const std::string &name) { return base / ("soundpack/" + name + ".ogg"); }
    std::string override_sound(const std::string &name) { return base / ("soundpack_overrides/" + name + ".ogg"); }

    temp_folder base;
    vesk_soundpack pack;
    log_capture log{3};
};

TEST(EdgeFades, MatchTheFormulaAndStayInsideShortSounds) {
    struct fade_case {
        int frames;
        int channels;
    };
    // 5 ms at 44100 Hz is 220 frames: longer sounds, a sound of exactly the
    // fade, and sounds shorter than the fade (whose end fade must not reach
    // before their start).
    const fade_case cases[] = {{1000, 1}, {1000, 2}, {220, 1}, {100, 2}, {3, 1}, {1, 2}};
    // Each guard area holds 512 samples of a known value, so a fade that writes before the first
    // frame or after the last one shows up as a changed guard sample.
    const int guard = 512;
    for (const fade_case &c : cases) {
        int count = c.frames * c.channels;
        // The samples sit between two guard areas that must stay untouched.
        int16_t *block = static_cast<int16_t *>(std::malloc((guard + count + guard) * sizeof(int16_t)));
        for (int k = 0; k < guard + count + guard; k++)
            block[k] = 4321;
        int16_t *samples = block + guard;
        for (int k = 0; k < count; k++)
            samples[k] = static_cast<int16_t>(k % 2 ? -30001 + k : 30000 - k);
        std::vector<int16_t> original(samples, samples + count);
        // The buffer is given a pointer into the middle of the block. It is pointed back at the
        // block's start before release.
        vesk_sample_buffer *buffer = new vesk_sample_buffer(44100, c.channels, count, samples);
        vesk_apply_edge_fades(*buffer, 5);
        // 5 ms at 44100 Hz is 220.5 frames, and the test expects 220.
        const int n = 220;
        for (int f = 0; f < c.frames; f++) {
            for (int ch = 0; ch < c.channels; ch++) {
                int16_t want = original[f * c.channels + ch];
                // A frame that falls in both fades gets both factors, with rounding after each.
                // With 3 frames, the middle sample -30000 becomes -136 after the first fade and
                // then -1 after the second.
                if (f < n)
                    want = faded(want, f, n);
                int from_end = c.frames - 1 - f;
                if (from_end < n)
                    want = faded(want, from_end, n);
                ASSERT_EQ(buffer->samples[f * c.channels + ch], want) << c.frames << " frame " << f;
            }
        }
        // Position 0 in either fade has a factor of 0, so the first and last samples are 0 even
        // when the whole sound is a single stereo frame.
        EXPECT_EQ(buffer->samples[0], 0);
        EXPECT_EQ(buffer->samples[count - 1], 0);
        for (int k = 0; k < guard; k++) {
            ASSERT_EQ(block[k], 4321) << c.frames << " before the samples";
            ASSERT_EQ(block[guard + count + k], 4321) << c.frames << " after the samples";
        }
        buffer->samples = block; // the block is what was allocated
        buffer->release();
    }
}

TEST_F(SoundpackTest, DecodesLikeOggdecWithEdgeFades) {
    for (int channels : {1, 2}) {
        std::string name = "tone" + std::to_string(channels);
        ASSERT_TRUE(make_ogg(sound(name), "0.4 sine 440", 44100, channels));
        std::vector<int16_t> reference = oggdec_samples(sound(name));
        // 0.4 s of mono at 44100 Hz is 17640 samples, so this check stops a short or empty
        // reference from letting the loops below pass with little or nothing to compare.
        ASSERT_GT(reference.size(), 17000u);
        vesk_sound_effect *effect = pack.get_sound_data(name.c_str());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->state, vesk_sound_effect::loaded);
        EXPECT_EQ(effect->path, sound(name));
        vesk_sample_buffer *buffer = effect->samples;
        // sample_count counts interleaved samples across all channels, the same unit as the oggdec
        // output.
        ASSERT_EQ(buffer->sample_count, static_cast<int64_t>(reference.size()));
        EXPECT_EQ(buffer->channels, channels);
        int64_t frames = buffer->frame_count();
        for (int64_t f = 0; f < frames; f++) {
            for (int ch = 0; ch < channels; ch++) {
                int16_t want = reference[f * channels + ch];
                // The expected values apply the same two 220-frame fades as in EdgeFades to the
                // reference decoder's output.
                if (f < 220)
                    want = faded(want, f, 220);
                if (frames - 1 - f < 220)
                    want = faded(want, frames - 1 - f, 220);
                ASSERT_EQ(buffer->samples[f * channels + ch], want) << f;
            }
        }
    }
}

TEST_F(SoundpackTest, OverrideComesFirstAndMissingFilesAreRetried) {
    ASSERT_TRUE(make_ogg(sound("door"), "0.2 sine 300"));
    ASSERT_TRUE(make_ogg(override_sound("door"), "0.3 sine 600"));
    // Both folders hold "door", and the override copy must be the one that gets loaded.
    vesk_sound_effect *door = pack.get_sound_data("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->path, override_sound("door"));
    EXPECT_TRUE(log.contains("got custom sound"));

    EXPECT_EQ(pack.try_play_sound("bell"), 0);
    // Asking again after a failed play still finds nothing, and no file has been created yet.
    EXPECT_EQ(pack.get_sound_data("bell"), nullptr);
    // Once the file exists, the next request loads it, so an earlier miss was not remembered.
    ASSERT_TRUE(make_ogg(sound("bell"), "0.2 sine 900"));
    // Only "bell" is used as the sound's name here; the words after it are ignored.
    EXPECT_EQ(pack.try_play_sound("bell trailing words"), 1);
    EXPECT_EQ(pack.get_sound_data("bell")->path, sound("bell"));
}

TEST_F(SoundpackTest, AtMostThreePlayoutsOfOneSoundAndNoneWhileMuted) {
    ASSERT_TRUE(make_ogg(sound("hit"), "0.1 sine 500"));
    EXPECT_EQ(pack.try_play_sound("hit"), 1);
    EXPECT_EQ(pack.try_play_sound("hit"), 1);
    EXPECT_EQ(pack.try_play_sound("hit"), 1);
    // The three earlier playouts still hold the sound, so the fourth is refused.
    EXPECT_EQ(pack.try_play_sound("hit"), 0);
    EXPECT_TRUE(log.contains("vesk_soundpack::try_play_sound() - too many simultaneous playouts of 'hit'"));
    // No stream: the reaper disposes of the three, and the sound plays again.
    vesk_audio_reap_objects();
    // After reaping, only the effect itself still references the sample buffer, so every playout's
    // reference was dropped.
    EXPECT_EQ(pack.get_sound_data("hit")->samples->references(), 1);
    pack.mute_sound_effects();
    EXPECT_EQ(pack.try_play_sound("hit"), 0);
    pack.unmute_sound_effects();
    EXPECT_EQ(pack.try_play_sound("hit"), 1);
}

TEST_F(SoundpackTest, NoBasePathNoSound) {
    // set_paths was never called on this pack.
    vesk_soundpack empty;
    EXPECT_EQ(empty.try_play_sound("hit"), 0);
    EXPECT_TRUE(log.contains("Error in vesk_soundpack::try_play_sound() - no soundpack path set yet."));
}

TEST_F(SoundpackTest, UnusableFilesAreRefusedWithTheirReason) {
    ASSERT_TRUE(make_ogg(sound("fast"), "0.2 sine 440", 48000));
    // 11 seconds of stereo is too long for the decode space, while the 48000 Hz file is refused
    // for its rate alone.
    ASSERT_TRUE(make_ogg(sound("long"), "11 sine 440", 44100, 2));
    // This intact file is the source for the cut and damaged copies below.
    ASSERT_TRUE(make_ogg(sound("whole"), "1 sine 440 sine 220", 44100, 2));
    // Cut off in the middle, and damaged in the middle.
    std::string whole = sound("whole");
    struct stat info;
    ASSERT_EQ(stat(whole.c_str(), &info), 0);
    // Half the file's bytes, which ends the copy somewhere inside a page.
    ASSERT_EQ(run_shell("head -c " + std::to_string(info.st_size / 2) + " '" + whole + "' > '" + sound("cut") + "'"),
              0);
    // Cut exactly where a later page begins: every page left is whole, only
    // the end of the stream is missing.
    ASSERT_EQ(run_shell("head -c $(grep -obUa OggS '" + whole + "' | tail -n 3 | head -n 1 | cut -d: -f1) '" + whole +
                        "' > '" + sound("paged") + "'"),
              0);
    ASSERT_EQ(run_shell("cp '" + whole + "' '" + sound("damaged") + "'"), 0);
    {
        int fd = open(sound("damaged").c_str(), O_WRONLY);
        std::vector<char> junk(2000, '\x5a');
        // 2000 filler bytes are written over the middle of the copy, keeping the file's length the
        // same.
        ASSERT_EQ(pwrite(fd, junk.data(), junk.size(), info.st_size / 2), 2000);
        close(fd);
    }
    ASSERT_EQ(run_shell("head -c 3000 /dev/urandom > '" + sound("noise") + "'"), 0);

    struct refusal {
        const char *name;
        const char *log_text;
    };
    const refusal cases[] = {
        {"fast", "had unusable sample rate 48000"},
        {"long", "exceeds available decode space"},
        {"cut", "bad file format for"},
        {"paged", "Ogg pages cut off or damaged"},
        {"damaged", "bad file format for"},
        {"noise", "bad file format for"},
    };
    for (const refusal &c : cases) {
        log.clear();
        EXPECT_EQ(pack.try_play_sound(c.name), 0) << c.name;
        EXPECT_TRUE(log.contains(c.log_text)) << c.name << "\n" << log.text();
        vesk_sound_effect effect(c.name);
        // A file that exists but cannot be used returns 1, ends in load_failed and keeps no
        // samples.
        EXPECT_EQ(effect.load_from_ogg_file(sound(c.name).c_str()), 1) << c.name;
        EXPECT_EQ(effect.state, vesk_sound_effect::load_failed) << c.name;
        EXPECT_EQ(effect.samples, nullptr) << c.name;
    }
    vesk_sound_effect missing("missing");
    // A missing file returns 0 and leaves the state at never_loaded, so it stays apart from a
    // refused file.
    EXPECT_EQ(missing.load_from_ogg_file(sound("missing").c_str()), 0);
    EXPECT_EQ(missing.state, vesk_sound_effect::never_loaded);
}

TEST_F(SoundpackTest, NamesNeverLeaveTheSoundpackFolders) {
    // Files outside the folders, a FIFO and a device inside them.
    ASSERT_TRUE(make_ogg(base / "secret.ogg", "0.1 sine 440"));
    ASSERT_EQ(mkfifo(sound("fifo").c_str(), 0600), 0);
    // The symlink makes device.ogg point at a character device, and the next line makes folder.ogg
    // a directory.
    ASSERT_EQ(symlink("/dev/zero", sound("device").c_str()), 0);
    ASSERT_EQ(mkdir(sound("folder").c_str(), 0700), 0);
    const char *refused[] = {
        "../secret", "soundpack/../../secret", "/tmp/x", "..", "a\\..\\b", "fifo", "device", "folder", "",
        "bad\nname"};
    for (const char *name : refused) {
        EXPECT_EQ(pack.get_sound_data(name), nullptr) << name;
        string_buffer path;
        // Building the path refuses each of these names just as loading does.
        EXPECT_EQ(pack.try_construct_valid_path(path, name), 0) << name;
    }
    EXPECT_EQ(soundpack_name_is_safe("area/town_theme"), 1);
    // Dots inside a component are allowed; only a component that is exactly ".." is refused.
    EXPECT_EQ(soundpack_name_is_safe("..x/y..z"), 1);
    EXPECT_EQ(soundpack_name_is_safe("x/../y"), 0);
    // The override folder cannot be escaped through a name either.
    ASSERT_TRUE(make_ogg(override_sound("ok"), "0.1 sine 440"));
    string_buffer path;
    EXPECT_EQ(pack.try_construct_valid_path(path, "ok"), 1);
    // The constructed path for a name found in the override folder stays inside that folder.
    EXPECT_EQ(std::string(path.c_str()), override_sound("ok"));
}

TEST_F(SoundpackTest, DecodeSizeLimitsAndResults) {
    ASSERT_TRUE(make_ogg(sound("s"), "0.5 sine 440", 44100, 2));
    vesk_oggdec_buffer decoder;
    // Limits below 1024 are refused before the file is looked at.
    EXPECT_EQ(decoder.decode_from_file(sound("s").c_str(), 1023), vesk_oggdec_buffer::too_large);
    EXPECT_TRUE(
        log.contains("vesk_oggdec.softfail vesk_oggdec_buffer::decode_from_file() - max size smaller than 1024"));
    // Half a second of stereo is 88200 bytes.
    EXPECT_EQ(decoder.decode_from_file(sound("s").c_str(), 88199), vesk_oggdec_buffer::too_large);
    EXPECT_TRUE(log.contains("file is too large for constraint, estimated size 88200."));
    // A limit equal to the estimate is accepted.
    EXPECT_EQ(decoder.decode_from_file(sound("s").c_str(), 88200), vesk_oggdec_buffer::decoded);
    // 22050 stereo frames make 44100 interleaved samples.
    EXPECT_EQ(decoder.buffer->sample_count, 44100);
    EXPECT_EQ(decoder.decode_from_file(sound("nothing").c_str(), 88200), vesk_oggdec_buffer::cannot_open);
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, not reflected,
// starting at 0, over the page with its checksum field zeroed.
uint32_t ogg_page_crc(const unsigned char *page, size_t length) {
    uint32_t crc = 0;
    for (size_t i = 0; i < length; i++) {
        // Each byte enters the top 8 bits, and the register is then shifted left, most significant
        // bit first, one bit at a time.
        crc ^= static_cast<uint32_t>(page[i]) << 24;
        for (int bit = 0; bit < 8; bit++)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Rewrites the granule position (the stream's length in frames, as the
// decoder reads it) of the file's last page, with a valid checksum.
bool set_last_granule(const std::string &path, uint64_t frames) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t last = std::string::npos;
    // The last match of the capture pattern is taken as the last page. The bound keeps the segment
    // count at offset 26 inside the file.
    for (size_t i = 0; i + 27 < bytes.size(); i++)
        if (std::memcmp(&bytes[i], "OggS", 4) == 0)
            last = i;
    // A file with no page is left unwritten.
    if (last == std::string::npos)
        return false;
    unsigned char *page = &bytes[last];
    // Page length is the 27-byte header, plus one lacing byte per segment, plus the sum of the
    // lacing values.
    size_t length = 27 + page[26];
    for (int k = 0; k < page[26]; k++)
        length += page[27 + k];
    // The granule position is stored at offsets 6 to 13, least significant byte first.
    for (int k = 0; k < 8; k++)
        page[6 + k] = static_cast<unsigned char>(frames >> (8 * k));
    // The checksum field at offsets 22 to 25 is zeroed before the CRC is computed over the page,
    // and the result is then stored there least significant byte first.
    std::memset(page + 22, 0, 4);
    uint32_t crc = ogg_page_crc(page, length);
    for (int k = 0; k < 4; k++)
        page[22 + k] = static_cast<unsigned char>(crc >> (8 * k));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state after the write tells the caller whether rewriting the whole file worked.
    return static_cast<bool>(out);
}

TEST_F(SoundpackTest, SizeOfAHugeStatedLengthIsComputedIn64Bits) {
    // 2^30 + 100 mono frames are 2^31 + 200 bytes: in 32 bits that wraps
    // below every limit.
    ASSERT_TRUE(make_ogg(sound("huge"), "3 sine 440"));
    // (2^30 + 100) mono frames × 2 bytes is 2147483848, the size the log must report.
    ASSERT_TRUE(set_last_granule(sound("huge"), (uint64_t(1) << 30) + 100));
    vesk_oggdec_buffer decoder;
    EXPECT_EQ(decoder.decode_from_file(sound("huge").c_str(), vesk_sound_effect::max_decoded_bytes),
              vesk_oggdec_buffer::too_large);
    EXPECT_TRUE(log.contains("estimated size 2147483848.")) << log.text();
    // A refused decode leaves no buffer behind.
    EXPECT_EQ(decoder.buffer, nullptr);
}

// Records each call as a string in the order it arrives, so the test can check both which calls
// were made and their sequence.
class fake_updater : public soundpack_updater_port {
  public:
    std::vector<std::string> calls;
    void set_local_soundpack_path(const char *path) override { calls.push_back(std::string("local:") + path); }
    void set_remote_host_parameters(const char *host, const char *folder, const char *manifest) override {
        calls.push_back(std::string("remote:") + host + ":" + folder + ":" + manifest);
    }
    void start() override { calls.push_back("start"); }
};

TEST_F(SoundpackTest, UpdaterGetsTheSoundpackFolderOnce) {
    fake_updater updater;
    vesk_soundpack unset;
    // Without a soundpack path, start_updater only logs an error and never calls the port.
    unset.start_updater(&updater, "web", "soundpack", "m.gz");
    EXPECT_TRUE(updater.calls.empty());
    EXPECT_TRUE(log.contains("Error in vesk_soundpack::start_updater() - no soundpack path set yet."));
    pack.start_updater(&updater, "web", "soundpack", "file_manifest_audio.txt.gz");
    // The second call only warns. The list holds a single local, remote, start sequence, with the
    // local path set to the soundpack folder under the base.
    pack.start_updater(&updater, "web", "soundpack", "file_manifest_audio.txt.gz");
    EXPECT_EQ(updater.calls, (std::vector<std::string>{"local:" + base.path + "/soundpack",
                                                       "remote:web:soundpack:file_manifest_audio.txt.gz", "start"}));
    EXPECT_TRUE(log.contains("Warning in vesk_soundpack::start_updater() - updater already running."));
}

} // namespace
