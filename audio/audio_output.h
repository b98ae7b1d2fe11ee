// The one audio output stream and the mixer of playing objects. Objects are
// handed to the mixer through a locked incoming list from any thread; the
// output's callback thread mixes them and hands finished ones back through a
// locked list; the GUI thread disposes of them (vesk_audio_reap_objects).
#pragma once

#include <cstdint>

// Everything the mixer plays: an effect, a synthesized bump, a music file.
class vesk_audio_object {
  public:
    // Called on the GUI thread once the mixer is done with the object; the
    // base version deletes it.
    virtual void dispose();
    virtual ~vesk_audio_object() = default;
    // One stereo frame; non-zero while playing, 0 once finished (the frame
    // is then not used). Runs on the mixer thread: no blocking, no
    // allocation.
    virtual int next_frame(int16_t &left, int16_t &right) = 0;

    // The list that holds the object (incoming, active, finished, to-delete).
    vesk_audio_object *next_in_list = nullptr;
};

// The output format: 16-bit stereo at 44100 Hz, 1024 frames per callback.
enum {
    audio_sample_rate = 44100,
    audio_channels = 2,
    audio_frames_per_buffer = 1024,
};

// One channel's sum of every object's sample, limited softly into 16 bits.
int16_t vesk_soft_limit(int32_t sum);

// Mixes n frames (2n samples) into out: takes the incoming objects, sums
// every active object frame by frame, limits each channel and hands finished
// objects to the to-delete list. Silence when nothing plays.
void vesk_audio_mix(int16_t *out, int frames);

enum class audio_callback_result { continue_stream, complete };
// What the output stream calls on its own thread for every buffer.
audio_callback_result vesk_audio_mixing_callback(int16_t *out, unsigned long frames);

// The audio library as the output uses it. Error results are the library's
// non-zero codes; 0 is success.
class audio_output_device {
  public:
    virtual ~audio_output_device() = default;
    virtual int initialize() = 0;
    // The default output device's index, or -1 when there is none.
    virtual int default_output_device() = 0;
    // 1 and the device's default low output latency when the index is valid.
    virtual int device_low_latency(int device, double &seconds) = 0;
    virtual int open_stream(int device, double latency, int rate, int frames_per_buffer,
                            audio_callback_result (*callback)(int16_t *out, unsigned long frames)) = 0;
    virtual int start_stream() = 0;
    virtual int stop_stream() = 0;
    virtual int close_stream() = 0;
    virtual const char *error_text(int code) = 0;
    virtual void terminate() = 0;
    // The start-up's wait for the first callback sleeps through this.
    virtual void sleep_ms(int ms) = 0;
};

// The PortAudio implementation (one per process).
audio_output_device &vesk_portaudio_device();
// Replaces the device start_portaudio uses; null restores PortAudio.
void vesk_audio_set_output_device(audio_output_device *device);

// Opens and starts the stream on the default device; 1 when output runs.
int start_portaudio();
void stop_portaudio();
int vesk_audio_is_enabled();
// Hands a constructed object to the mixer; any thread.
void vesk_audio_add_object(vesk_audio_object *object);
// Disposes of what the mixer has finished with (everything while no stream
// runs); GUI thread.
void vesk_audio_reap_objects();
