// Decoded sound shared between a sound effect and every playout of it, and
// the two simple objects the mixer plays: a buffer played once and the
// synthesized bump of a step into a wall.
#pragma once

#include "audio/audio_output.h"

#include <cstdint>
#include <mutex>

class vesk_sample_buffer {
  public:
    // Takes ownership of samples (from malloc; interleaved when stereo).
    // The reference count starts at 1.
    vesk_sample_buffer(int rate, int channels, int64_t sample_count, int16_t *samples);
    vesk_sample_buffer(const vesk_sample_buffer &) = delete;
    vesk_sample_buffer &operator=(const vesk_sample_buffer &) = delete;

    void add_reference();
    // Drops one reference; the last one frees the samples and the buffer.
    void release();
    int references();

    int64_t frame_count() const { return channels ? sample_count / channels : 0; }

    int16_t *samples;
    int64_t sample_count;
    int channels;
    int rate;

  private:
    ~vesk_sample_buffer();
    std::mutex lock;
    int reference_count = 1;
};

// Plays a sample buffer once from its start; construction hands it to the
// mixer at once.
class vesk_audio_playout_from_buffer : public vesk_audio_object {
  public:
    explicit vesk_audio_playout_from_buffer(vesk_sample_buffer *buffer);
    ~vesk_audio_playout_from_buffer() override;
    int next_frame(int16_t &left, int16_t &right) override;

  private:
    vesk_sample_buffer *buffer;
    // Copies of the buffer's fixed shape, so a frame costs no division.
    const int16_t *samples;
    int64_t frame_count;
    int channels;
    int64_t next_index = 0;
};

// A triangle wave of amplitude 8192 for 660 frames (about 15 ms at about
// 100 Hz); construction plays it at once.
class vesk_audio_wall_bump : public vesk_audio_object {
  public:
    vesk_audio_wall_bump();
    int next_frame(int16_t &left, int16_t &right) override;

  private:
    int remaining_frames = 661;
    int amplitude_limit = 8192;
    int step = 74;
    int16_t value = 0;
};
