// Sample buffers, buffer playouts and the wall bump.
#include "audio/sample_buffer.h"

#include <cstdlib>

vesk_sample_buffer::vesk_sample_buffer(int rate_in, int channels_in, int64_t count, int16_t *samples_in)
    : samples(samples_in), sample_count(count), channels(channels_in), rate(rate_in) {}

// The samples came from malloc, so they are freed with free, together with the buffer.
vesk_sample_buffer::~vesk_sample_buffer() { std::free(samples); }

void vesk_sample_buffer::add_reference() {
    std::lock_guard<std::mutex> hold(lock);
    reference_count++;
}

void vesk_sample_buffer::release() {
    bool last;
    {
        std::lock_guard<std::mutex> hold(lock);
        // The count is decided under the lock, but the delete happens outside it. Only the caller
        // whose release takes the count to zero deletes, and the private destructor leaves release
        // as the only way to end a buffer.
        last = --reference_count <= 0;
    }
    if (last)
        delete this;
}

int vesk_sample_buffer::references() {
    std::lock_guard<std::mutex> hold(lock);
    return reference_count;
}

vesk_audio_playout_from_buffer::vesk_audio_playout_from_buffer(vesk_sample_buffer *buffer_in)
    : buffer(buffer_in), samples(buffer_in->samples), frame_count(buffer_in->frame_count()),
      channels(buffer_in->channels) {
    // The playout keeps its own reference until it is destroyed, so the samples outlive a reload
    // of the effect. It then hands itself to the mixer.
    buffer->add_reference();
    vesk_audio_add_object(this);
}

vesk_audio_playout_from_buffer::~vesk_audio_playout_from_buffer() { buffer->release(); }

int vesk_audio_playout_from_buffer::next_frame(int16_t &left, int16_t &right) {
    if (next_index >= frame_count)
        return 0;
    if (channels == 1) {
        // A mono sample feeds both ears.
        left = right = samples[next_index];
    } else {
        const int16_t *frame = samples + next_index * channels;
        left = frame[0];
        right = frame[1];
    }
    next_index++;
    return 1;
}

vesk_audio_wall_bump::vesk_audio_wall_bump() { vesk_audio_add_object(this); }

int vesk_audio_wall_bump::next_frame(int16_t &left, int16_t &right) {
    // The count is decremented before the test, so 661 yields 660 frames before 0 is returned.
    if (--remaining_frames <= 0)
        return 0;
    // value moves by 74 per frame. After 111 frames it reaches 8214, which is at least 8192, so
    // step turns to -74 and the wave falls toward -8192.
    value = static_cast<int16_t>(value + step);
    if (value >= amplitude_limit)
        step = -step;
    if (value <= -amplitude_limit)
        step = -step;
    left = right = value;
    return 1;
}
