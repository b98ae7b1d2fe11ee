// The mixer, its lists and the output stream's start and stop.
#include "audio/audio_output.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"

#include <atomic>
#include <cstring>
#include <mutex>

void vesk_audio_object::dispose() { delete this; }

// The gain works on the magnitude. Below 16384 it is unchanged, then slopes of 1/4, 1/8, 1/16 and
// 1/32 meet at each boundary (32768→20480, 65536→24576, 131072→28672), and from 262144 up it is
// 32767. Example: 20000 gives 20000/4+12288 = 17288, and -40000 gives -(5000+16384) = -21384. The
// magnitude is taken in 64 bits so the most negative int32 cannot overflow.
int16_t vesk_soft_limit(int32_t sum) {
    int64_t b = sum < 0 ? -static_cast<int64_t>(sum) : sum;
    int64_t r;
    if (b < 16384)
        r = b;
    else if (b < 32768)
        r = b / 4 + 12288;
    else if (b < 65536)
        r = b / 8 + 16384;
    else if (b < 131072)
        r = b / 16 + 20480;
    else if (b < 262144)
        r = b / 32 + 24576;
    else
        r = 32767;
    return static_cast<int16_t>(sum < 0 ? -r : r);
}

namespace {

// Shared by the GUI thread and the output's callback thread. Objects move incoming → active →
// finished → to_delete, each list linked through next_in_list. Incoming and to_delete have their
// own locks, so while a stream runs, adding and reaping never take mixer_mutex.
struct mixer_state {
    audio_output_device *device = nullptr;
    // A stream is open (recorded) in the device.
    int stream_open = 0;
    // The library has been initialized and not yet terminated.
    int library_initialized = 0;
    // enabled gates the callback. first_callback is set before the stream starts and cleared by
    // its first call. deferred_deletion is 1 while a stream may be mixing, so reaping leaves
    // active objects alone.
    std::atomic<int> enabled{0};
    std::atomic<int> first_callback{0};
    std::atomic<int> deferred_deletion{0};
    std::mutex mixer_mutex, incoming_mutex, to_delete_mutex;
    vesk_audio_object *incoming = nullptr;
    vesk_audio_object *active = nullptr;
    vesk_audio_object *finished = nullptr;
    vesk_audio_object *to_delete = nullptr;
};

mixer_state &mixer() {
    // Allocated once and never freed, so it stays valid through static destruction at exit.
    static mixer_state *state = new mixer_state;
    return *state;
}

audio_output_device &output_device() {
    mixer_state &m = mixer();
    return m.device ? *m.device : vesk_portaudio_device();
}

vesk_audio_object *last_of(vesk_audio_object *list) {
    while (list && list->next_in_list)
        list = list->next_in_list;
    return list;
}

// Puts a whole list in front of another.
void splice_front(vesk_audio_object *&list, vesk_audio_object *front) {
    if (!front)
        return;
    last_of(front)->next_in_list = list;
    list = front;
}

void dispose_list(vesk_audio_object *list) {
    while (list) {
        // The next link is read and cleared before dispose, since dispose may delete the object or
        // hand it back to the mixer, which relinks it.
        vesk_audio_object *next = list->next_in_list;
        list->next_in_list = nullptr;
        list->dispose();
        list = next;
    }
}

vesk_audio_object *take_list(std::mutex &lock, vesk_audio_object *&list) {
    std::lock_guard<std::mutex> hold(lock);
    // The whole list is detached under the lock; the caller then owns it and works on it unlocked.
    vesk_audio_object *taken = list;
    list = nullptr;
    return taken;
}

// The library is terminated once after a report, and after a clean close.
void terminate_library() {
    mixer_state &m = mixer();
    if (!m.library_initialized)
        return;
    // Cleared first, so a second report, or a stop after a report, does not terminate twice.
    m.library_initialized = 0;
    output_device().terminate();
}

void report_portaudio_error(const char *name, const char *message, int code) {
    string_buffer text;
    // A non-zero code is a library failure, reported as a sanity error with the library's own
    // text; 0 gives a softer warning. Either way the library is then terminated.
    if (code) {
        text.printf("Error in %s(), '%s' - err code %d '%s'.", name, message, code, output_device().error_text(code));
        library_code_notify(text.text, NOTIFY_SANITY, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
    } else {
        text.printf("Warning in %s() - %s.", name, message);
        library_code_notify(text.text, NOTIFY_SOFTFAIL, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
    }
    terminate_library();
}

// Steps 3 to 9 of the start: 1 when the stream runs.
int open_and_start_stream() {
    mixer_state &m = mixer();
    audio_output_device &device = output_device();
    const char *start = "vesk_portaudio_driver_start";
    int err = device.initialize();
    if (err) {
        report_portaudio_error(start, "unable to initialize", err);
        return 0;
    }
    // Marked before the later steps, so a failure in any of them terminates the library through
    // the report.
    m.library_initialized = 1;
    int index = device.default_output_device();
    if (index < 0) {
        report_portaudio_error(start, "no device available", 0);
        return 0;
    }
    library_code_notifyf(NOTIFY_INFO, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT,
                         "vesk_portaudio_driver_start() - got audio device index %d.", index);
    double latency = 0;
    if (!device.device_low_latency(index, latency)) {
        report_portaudio_error(start, "bad device index", 0);
        return 0;
    }
    library_code_notifyf(NOTIFY_INFO, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT,
                         "Requested output latency = %.4f seconds, %d frames per buffer.", latency,
                         static_cast<int>(audio_frames_per_buffer));
    err = device.open_stream(index, latency, audio_sample_rate, audio_frames_per_buffer, vesk_audio_mixing_callback);
    if (err) {
        report_portaudio_error(start, "unable to open stream", err);
        return 0;
    }
    m.stream_open = 1;
    // Set before the start so the first callback writes silence and clears it. The loop below
    // waits up to 10 × 100 ms for that, then warns but still returns success.
    m.first_callback = 1;
    err = device.start_stream();
    if (err) {
        report_portaudio_error(start, "unable to start stream", err);
        m.first_callback = 0;
        return 0;
    }
    for (int i = 0; i < 10 && m.first_callback; i++)
        device.sleep_ms(100);
    if (m.first_callback) {
        library_code_notify("Error in start_portaudio(), interrupt handler did not start?  Continuing anyway.",
                            NOTIFY_SANITY, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
        m.first_callback = 0;
    }
    return 1;
}

} // namespace

void vesk_audio_set_output_device(audio_output_device *device) { mixer().device = device; }

int vesk_audio_is_enabled() { return mixer().enabled; }

void vesk_audio_mix(int16_t *out, int frames) {
    mixer_state &m = mixer();
    std::lock_guard<std::mutex> hold(m.mixer_mutex);
    // Each incoming object is pushed onto the front of active, which turns the incoming list back
    // into arrival order.
    vesk_audio_object *incoming = take_list(m.incoming_mutex, m.incoming);
    while (incoming) {
        vesk_audio_object *next = incoming->next_in_list;
        incoming->next_in_list = m.active;
        m.active = incoming;
        incoming = next;
    }
    for (int f = 0; f < frames; f++) {
        int32_t left = 0, right = 0;
        vesk_audio_object **link = &m.active;
        // link points at the pointer to the current object, so a finished object is unlinked in
        // place without a previous-node variable; its frame is not added.
        while (vesk_audio_object *object = *link) {
            int16_t l, r;
            if (object->next_frame(l, r)) {
                left += l;
                right += r;
                link = &object->next_in_list;
            } else {
                *link = object->next_in_list;
                object->next_in_list = m.finished;
                m.finished = object;
            }
        }
        out[2 * f] = vesk_soft_limit(left);
        out[2 * f + 1] = vesk_soft_limit(right);
    }
    // Finished objects are handed over in one splice, so the to-delete lock is taken once per
    // buffer, not once per object.
    if (m.finished) {
        std::lock_guard<std::mutex> hold_delete(m.to_delete_mutex);
        splice_front(m.to_delete, m.finished);
        m.finished = nullptr;
    }
}

audio_callback_result vesk_audio_mixing_callback(int16_t *out, unsigned long frames) {
    mixer_state &m = mixer();
    if (!m.enabled)
        return audio_callback_result::complete;
    // The first call after a start only writes silence (4 bytes per stereo frame) and clears the
    // flag that open_and_start_stream is polling.
    if (m.first_callback) {
        std::memset(out, 0, frames * 4);
        m.first_callback = 0;
        return audio_callback_result::continue_stream;
    }
    vesk_audio_mix(out, static_cast<int>(frames));
    // enabled is read again after the mix, so a stop during this buffer ends the stream.
    return m.enabled ? audio_callback_result::continue_stream : audio_callback_result::complete;
}

void vesk_audio_add_object(vesk_audio_object *object) {
    mixer_state &m = mixer();
    // While a stream runs, each addition first disposes of what the mixer has finished with.
    if (m.deferred_deletion)
        dispose_list(take_list(m.to_delete_mutex, m.to_delete));
    std::lock_guard<std::mutex> hold(m.incoming_mutex);
    object->next_in_list = m.incoming;
    m.incoming = object;
}

void vesk_audio_reap_objects() {
    mixer_state &m = mixer();
    // With a stream running, only the to-delete list is disposed of; active objects belong to the
    // callback.
    if (m.deferred_deletion) {
        dispose_list(take_list(m.to_delete_mutex, m.to_delete));
        return;
    }
    // No mixer thread: everything the mixer holds goes. The lists are taken
    // under the locks and disposed of outside them, since a disposal may
    // hand a new object to the mixer.
    vesk_audio_object *all = nullptr;
    {
        std::lock_guard<std::mutex> hold(m.mixer_mutex);
        splice_front(all, m.active);
        splice_front(all, m.finished);
        m.active = m.finished = nullptr;
        splice_front(all, take_list(m.incoming_mutex, m.incoming));
        splice_front(all, take_list(m.to_delete_mutex, m.to_delete));
    }
    dispose_list(all);
}

int start_portaudio() {
    mixer_state &m = mixer();
    if (m.enabled) {
        library_code_notify("Error in start_portaudio(), audio already enabled.", NOTIFY_SANITY,
                            SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
        return 0;
    }
    vesk_audio_reap_objects();
    // Leftovers are disposed of while no stream runs. Deferral and enabled are set before the open
    // so that the callback mixes from its first real buffer.
    m.deferred_deletion = 1;
    m.enabled = 1;
    int ok = open_and_start_stream();
    m.enabled = ok;
    // On failure nothing mixes, so everything handed in since is disposed of at once.
    if (!ok) {
        m.stream_open = 0;
        m.deferred_deletion = 0;
        vesk_audio_reap_objects();
    }
    return ok;
}

void stop_portaudio() {
    mixer_state &m = mixer();
    if (!m.enabled)
        library_code_notify("stop_portaudio() called, but audio not enabled.  Retrying stop.", NOTIFY_INFO,
                            SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
    // Cleared first so that a callback still running returns complete.
    m.enabled = 0;
    if (m.stream_open) {
        audio_output_device &device = output_device();
        int err = device.stop_stream();
        // When stop or close fails, stream_open stays 1 and the report terminates the library.
        if (err) {
            report_portaudio_error("vesk_portaudio_driver_stop", "unable to stop stream", err);
        } else if ((err = device.close_stream()) != 0) {
            report_portaudio_error("vesk_portaudio_driver_stop", "unable to close stream", err);
        } else {
            m.stream_open = 0;
            // A clean close ends the library's session too, so the next
            // start's initialize is balanced.
            terminate_library();
        }
    }
    // Deferral ends, so the reap below disposes of every list, active objects included.
    m.deferred_deletion = 0;
    vesk_audio_reap_objects();
}
