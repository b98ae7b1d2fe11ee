// The output device over PortAudio: the default output device, one 16-bit
// stereo stream whose callback runs the mixer.
#include "audio/audio_output.h"

#include <portaudio.h>
#include <unistd.h>

namespace {

// Maps the audio_output_device calls onto PortAudio. Integer results are PortAudio error codes
// passed through unchanged, where 0 means no error.
class portaudio_device : public audio_output_device {
  public:
    int initialize() override { return Pa_Initialize(); }
    int default_output_device() override {
        PaDeviceIndex index = Pa_GetDefaultOutputDevice();
        // PortAudio's paNoDevice becomes -1 for callers.
        return index == paNoDevice ? -1 : index;
    }
    int device_low_latency(int device, double &seconds) override {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
        if (!info)
            return 0;
        seconds = info->defaultLowOutputLatency;
        return 1;
    }
    int open_stream(int device, double latency, int rate, int frames_per_buffer,
                    audio_callback_result (*callback)(int16_t *, unsigned long)) override {
        // The mixer callback is stored on this object because the trampoline reaches it through
        // the user pointer passed to Pa_OpenStream.
        mix = callback;
        PaStreamParameters output = {};
        output.device = device;
        output.channelCount = audio_channels;
        output.sampleFormat = paInt16;
        output.suggestedLatency = latency;
        output.hostApiSpecificStreamInfo = nullptr;
        // The stream has no input. paClipOff and paDitherOff pass the mixer's 16-bit samples to
        // the device exactly as written.
        return Pa_OpenStream(&stream, nullptr, &output, rate, frames_per_buffer, paClipOff | paDitherOff, trampoline,
                             this);
    }
    int start_stream() override { return Pa_StartStream(stream); }
    int stop_stream() override { return Pa_StopStream(stream); }
    int close_stream() override {
        int err = Pa_CloseStream(stream);
        // The handle is cleared only when the close succeeded.
        if (!err)
            stream = nullptr;
        return err;
    }
    const char *error_text(int code) override { return Pa_GetErrorText(code); }
    void terminate() override { Pa_Terminate(); }
    void sleep_ms(int ms) override { usleep(static_cast<useconds_t>(ms) * 1000); }

  private:
    static int trampoline(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *,
                          PaStreamCallbackFlags, void *user) {
        portaudio_device *self = static_cast<portaudio_device *>(user);
        // Runs on PortAudio's callback thread, where frames is the number of stereo frames to
        // fill. The mixer's complete result ends the stream, and any other result keeps it
        // running.
        return self->mix(static_cast<int16_t *>(output), frames) == audio_callback_result::complete ? paComplete
                                                                                                    : paContinue;
    }

    PaStream *stream = nullptr;
    audio_callback_result (*mix)(int16_t *, unsigned long) = nullptr;
};

} // namespace

audio_output_device &vesk_portaudio_device() {
    // One device per process, created on the first call. Nothing here deletes it, so the reference
    // stays valid for the rest of the run.
    static portaudio_device *device = new portaudio_device;
    return *device;
}
