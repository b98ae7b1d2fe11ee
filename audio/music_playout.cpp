// File playouts with their decoder threads, and music channels.
#include "audio/music_playout.h"

#include "core/library_code_notify.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "platform/thread.h"

#include <cstdlib>
#include <unistd.h>

// Fade gain indexed by position >> 23 (0 to 127). next_frame scales samples by gain >> 15, and
// playback without a fade uses 32768.
const int16_t music_fade_gain_table[128] = {
    0,     1,     2,     3,     4,     6,     7,     8,     10,    12,    13,    15,    17,    19,    21,    24,
    26,    29,    31,    34,    37,    41,    44,    48,    52,    56,    61,    65,    71,    76,    82,    88,
    94,    101,   108,   116,   124,   133,   142,   152,   162,   173,   185,   197,   210,   224,   239,   255,
    271,   289,   308,   328,   349,   372,   396,   421,   448,   477,   508,   540,   574,   611,   650,   691,
    734,   781,   830,   882,   938,   997,   1059,  1126,  1196,  1271,  1351,  1435,  1525,  1620,  1721,  1829,
    1943,  2064,  2192,  2329,  2473,  2627,  2790,  2964,  3148,  3344,  3551,  3771,  4005,  4254,  4518,  4798,
    5095,  5411,  5746,  6102,  6480,  6882,  7308,  7761,  8241,  8751,  9293,  9868,  10479, 11127, 11815, 12546,
    13323, 14147, 15022, 15951, 16937, 17985, 19097, 20278, 21532, 22863, 24276, 25777, 27371, 29063, 30859, 32767,
};

namespace {

// The number of samples per decoder pass (stereo, so half as many frames), and the pause between
// passes.
const int refill_samples = 88200;
const int decoder_sleep_ms = 250;

// Frames of a fade time, and the step that crosses the gain range in them.
int fade_step_for(int ms) {
    int64_t frames = static_cast<int64_t>(ms) * audio_sample_rate / 1000;
    if (frames <= 0)
        return 0;
    if (frames == 1)
        return 1 << 29;
    int64_t step = (int64_t(1) << 30) / frames;
    return step < 1 ? 1 : static_cast<int>(step);
}

} // namespace

// A static pointer, so one replacement changes the thread start for every playout.
int (*vesk_file_playout_object::thread_starter)(const char *, void (*)(void *), void *) = vesk_start_thread;

vesk_file_playout_object::vesk_file_playout_object(int ring_frames) {
    // The ring holds interleaved stereo samples, at least 2 frames. If the allocation fails,
    // ring_size is 0 and fill_ring never writes.
    if (ring_frames < 2)
        ring_frames = 2;
    ring_size = ring_frames * 2;
    ring = static_cast<int16_t *>(std::calloc(static_cast<size_t>(ring_size), sizeof(int16_t)));
    if (!ring)
        ring_size = 0;
}

vesk_file_playout_object::~vesk_file_playout_object() { std::free(ring); }

void vesk_file_playout_object::add_reference() { references.fetch_add(1); }

void vesk_file_playout_object::drop_reference() {
    // The last reference deletes the object. The mixer and the decoder thread each add one in
    // hand_to_mixer, and release drops one.
    if (references.fetch_sub(1) == 1)
        delete this;
}

int vesk_file_playout_object::decoder_thread_running() {
    std::lock_guard<std::mutex> hold(thread_state_lock);
    return thread_running;
}

int vesk_file_playout_object::ring_empty() const {
    return read_position.load(std::memory_order_acquire) == write_position.load(std::memory_order_acquire);
}

void vesk_file_playout_object::fill_ring(int max_samples) {
    if (!ring_size)
        return;
    int read = read_position.load(std::memory_order_acquire);
    int write = write_position.load(std::memory_order_relaxed);
    // Free space is the gap from write round to read. Two samples stay unused so a full ring never
    // looks empty, and the count is rounded down to whole frames. Example: with ring_size 8, read
    // 2 and write 6, free is 4 and want is 2; samples land at 6 and 7, and write wraps to 0.
    int free = read - write;
    if (write >= read)
        free += ring_size;
    int want = max_samples < free - 2 ? max_samples : free - 2;
    want &= ~1;
    if (want <= 0)
        return;
    int got;
    if (write < read) {
        got = stream.read(ring + write, want);
    } else {
        int first = ring_size - write < want ? ring_size - write : want;
        got = stream.read(ring + write, first);
        // The wrapped part is read only when the tail filled completely; a short read means the
        // stream had no more.
        if (got == first && want > first)
            got += stream.read(ring, want - first);
    }
    // The write position is stored with release after the samples are written, then the end flag:
    // the order next_frame relies on.
    write_position.store((write + got) % ring_size, std::memory_order_release);
    decoder_at_end.store(stream.at_end, std::memory_order_release);
}

int vesk_file_playout_object::open(const char *file, string_buffer &error) {
    int ok;
    {
        // Taken under decoder_lock because the decoder thread reads path and stream.
        std::lock_guard<std::mutex> hold(decoder_lock);
        path = file ? file : "";
        ok = stream.open(path.c_str(), error);
        decoder_at_end = stream.at_end;
    }
    // A playout already with the mixer restarts on the new file without a fade.
    if (started) {
        stop_playout_immediate();
        if (ok)
            start(error, 1);
    }
    return ok;
}

int vesk_file_playout_object::start(string_buffer &error, int immediate) {
    int fade = !immediate && fadein_step_value > 0;
    // Still held by the mixer, so it cannot be handed over again. It is stopped and marked for
    // restart, and dispose starts it once the mixer lets it go.
    if (started) {
        if (!stopped)
            stop_playout_immediate();
        fading_out = 0;
        pause_after_fade = 0;
        if (fade) {
            fading_in = 1;
        } else {
            position = full_gain_position;
            fading_in = 0;
        }
        restart_pending = 1;
        return 1;
    }
    {
        std::lock_guard<std::mutex> hold(decoder_lock);
        // A closed or exhausted stream is reopened from path; an empty path is refused.
        if (!stream.is_open || stream.at_end) {
            if (path.empty()) {
                error.append("nothing to play out, no filename set");
                return 0;
            }
            if (!stream.open(path.c_str(), error))
                return 0;
            decoder_at_end = 0;
        }
    }
    fading_out = 0;
    pause_after_fade = 0;
    position = fade ? 0 : full_gain_position;
    fading_in = fade;
    hand_to_mixer();
    return 1;
}

void vesk_file_playout_object::hand_to_mixer() {
    add_reference(); // the mixer's, until dispose
    {
        std::lock_guard<std::mutex> hold(decoder_lock);
        // The ring is filled before the mixer sees the object, so its first frames are not
        // silence.
        fill_ring(refill_samples);
    }
    stopped = 0;
    restart_pending = 0;
    {
        std::lock_guard<std::mutex> hold(thread_state_lock);
        // Clearing the exit request lets a decoder that is still running carry on, instead of a
        // second thread being started.
        exit_requested = 0;
        if (!thread_running) {
            add_reference(); // the decoder thread's
            thread_running = 1;
            if (!thread_starter("vesk_file_playout_object decoder", decoder_thread_main, this)) {
                thread_running = 0;
                library_code_notify(
                    "Error in vesk_file_playout_object::start_thread(), unable to start decoder thread.",
                    NOTIFY_SOFTFAIL, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
                // The thread's reference is undone directly. The mixer's reference keeps the count
                // above zero, so no delete can be due.
                references.fetch_sub(1); // the mixer's is still held
            }
        }
    }
    started = 1;
    vesk_audio_add_object(this);
}

void vesk_file_playout_object::resume_output() {
    // Only a playout outside the mixer that is neither stopped nor finished rejoins it. This is
    // the state dispose leaves after ending the decoder.
    if (started || stopped || finished())
        return;
    hand_to_mixer();
}

int vesk_file_playout_object::set_fadein_time(int ms) {
    // Longer fades are refused and the previous step is kept. A 0 step ends any fade-in in
    // progress.
    if (ms > longest_fade_ms) {
        library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT,
                             "Error in vesk_file_playout_object::set_fadein_time(), fade-in of %d ms is longer than "
                             "%d ms; keeping the previous one.",
                             ms, longest_fade_ms);
        return 0;
    }
    fadein_step_value = fade_step_for(ms);
    if (!fadein_step_value)
        fading_in = 0;
    return 1;
}

int vesk_file_playout_object::set_fadeout_time(int ms) {
    if (ms > longest_fade_ms) {
        library_code_notifyf(
            NOTIFY_SANITY, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT,
            "Error in vesk_file_playout_object::set_fadeout_time(), fade-out of %d ms is longer than "
            "%d ms; keeping the previous one.",
            ms, longest_fade_ms);
        return 0;
    }
    fadeout_step_value = fade_step_for(ms);
    // With no fade-out, a fade-out or fade-to-pause under way ends where it is.
    if (!fadeout_step_value) {
        fading_out = 0;
        pause_after_fade = 0;
    }
    return 1;
}

void vesk_file_playout_object::stop_playout_fadeout() {
    // Without a fade-out step this is an immediate stop.
    if (fadeout_step_value <= 0) {
        stop_playout_immediate();
        return;
    }
    fading_in = 0;
    restart_pending = 0;
    pause_after_fade = 0;
    if (started) {
        fading_out = 1;
    } else {
        library_code_notify("Error in vesk_file_playout_object::stop_playout_fadeout(), playout not running.",
                            NOTIFY_INFO, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
        position = 0;
    }
}

void vesk_file_playout_object::stop_playout_immediate() {
    position = 0;
    fading_in = 0;
    fading_out = 0;
    if (!started) {
        library_code_notify("Error in vesk_file_playout_object::stop_playout_immediate(), playout not running.",
                            NOTIFY_INFO, SOURCE_VESK_CLIENT_AUDIO_PLAYOUT);
        return;
    }
    restart_pending = 0;
    // stopped makes next_frame return 0, so the mixer finishes the object and dispose is called.
    stopped = 1;
    request_thread_exit();
}

void vesk_file_playout_object::soft_resume() {
    // A stopped playout is only unpaused. Otherwise it fades in from the current position, which
    // is 0 after a completed fade-out.
    if (!stopped) {
        pause_after_fade = 0;
        fading_out = 0;
        fading_in = 1;
    }
    paused = 0;
}

void vesk_file_playout_object::hard_resume() {
    paused = 0;
    if (!stopped) {
        pause_after_fade = 0;
        fading_out = 0;
        position = full_gain_position;
        fading_in = 0;
    }
}

void vesk_file_playout_object::soft_suspend() {
    if (paused || stopped)
        return;
    // The pause takes effect only when the fade-out reaches 0 in next_frame; until then paused
    // stays 0.
    pause_after_fade = 1;
    fading_out = 1;
    fading_in = 0;
}

void vesk_file_playout_object::hard_suspend() {
    if (paused || stopped)
        return;
    // While the mixer holds it, a paused playout gives silence without reading the ring.
    paused = 1;
    pause_after_fade = 0;
    fading_in = 0;
    fading_out = 0;
    position = 0;
}

int vesk_file_playout_object::finished() const {
    // Finished when stopped with no restart waiting, or when the decoder has reached the end and
    // the ring is drained.
    return (stopped && !restart_pending) || (decoder_at_end.load(std::memory_order_acquire) && ring_empty());
}

void vesk_file_playout_object::release() {
    // Drops one reference last; the mixer's and the thread's may keep the object alive until they
    // let go.
    restart_pending = 0;
    paused = 0;
    stopped = 1;
    request_thread_exit();
    drop_reference();
}

void vesk_file_playout_object::dispose() {
    // Runs when the mixer lets the object go; a pending restart hands it straight back without a
    // fade.
    started = 0;
    if (restart_pending) {
        restart_pending = 0;
        string_buffer error;
        start(error, 1);
    } else {
        // The mixer no longer reads this ring, so its decoder has nothing to
        // feed: the thread ends instead of outliving the playout. Output
        // coming back hands the playout to the mixer again (resume_output).
        request_thread_exit();
    }
    drop_reference();
}

int vesk_file_playout_object::next_frame(int16_t &left, int16_t &right) {
    // Returning 0 tells the mixer to drop the object.
    if (stopped)
        return 0;
    if (paused) {
        // Paused: silence, and the read position does not move.
        left = right = 0;
        return 1;
    }
    // The end flag before the write position: the decoder stores them in the
    // other order, so an end seen here comes with every sample before it.
    int at_end = decoder_at_end.load(std::memory_order_acquire);
    int read = read_position.load(std::memory_order_relaxed);
    int write = write_position.load(std::memory_order_acquire);
    if (at_end && read == write)
        return 0;
    // 32768 is unity gain, since (32768 × s) >> 15 = s.
    int gain = 32768;
    if (fading_in) {
        int p = position + fadein_step_value;
        // At table index 127 the fade-in ends at full gain.
        if ((p >> 23) >= 127) {
            position = full_gain_position;
            fading_in = 0;
        } else {
            position = p;
            gain = music_fade_gain_table[p >> 23];
        }
    } else if (fading_out) {
        int p = position - fadeout_step_value;
        // The fade-out ends once the index falls to 0: silence, then a pause or a stop depending
        // on pause_after_fade.
        if (p > 0 && (p >> 23) > 0) {
            position = p;
            gain = music_fade_gain_table[p >> 23];
        } else {
            position = 0;
            fading_out = 0;
            gain = 0;
            if (pause_after_fade) {
                paused = 1;
                pause_after_fade = 0;
            } else {
                stopped = 1;
                paused = 0;
                restart_pending = 0;
                request_thread_exit();
            }
        }
    }
    // An empty ring before the end is an underrun: silence, and the object keeps playing.
    if (read == write) {
        left = right = 0;
        return 1;
    }
    // read advances in steps of 2 and wraps at the even ring_size, keeping the pair in range.
    left = static_cast<int16_t>((gain * ring[read]) >> 15);
    right = static_cast<int16_t>((gain * ring[read + 1]) >> 15);
    read += 2;
    if (read >= ring_size)
        read = 0;
    read_position.store(read, std::memory_order_release);
    return 1;
}

int vesk_file_playout_object::decoder_iteration() {
    // While a restart is pending, the exit request is ignored, so the thread survives the stop
    // that comes before the restart.
    if (!restart_pending) {
        std::unique_lock<std::mutex> hold(thread_state_lock);
        if (exit_requested) {
            thread_running = 0;
            hold.unlock();
            // Drops the thread's reference, which may delete the object, so nothing touches it
            // afterwards.
            drop_reference();
            return 0;
        }
    }
    std::lock_guard<std::mutex> hold(decoder_lock);
    fill_ring(refill_samples);
    if (stream.at_end) {
        string_buffer error;
        // At the stream's end, a looping playout reopens the file and clears the end flag;
        // otherwise request_thread_exit is called.
        if (loop && stream.open(path.c_str(), error)) {
            decoder_at_end.store(0, std::memory_order_release);
        } else {
            request_thread_exit();
        }
    }
    return 1;
}

void vesk_file_playout_object::decoder_thread_main(void *argument) {
    vesk_file_playout_object *self = static_cast<vesk_file_playout_object *>(argument);
    // One pass every 250 ms, until decoder_iteration returns 0 after dropping its reference.
    while (self->decoder_iteration())
        usleep(decoder_sleep_ms * 1000);
}

// --- channels ----------------------------------------------------------

soundpack_music_channel::soundpack_music_channel(const char *channel_name) {
    if (!channel_name) {
        name = "(no_channel_name)";
        if (log_level > 0)
            log_printf("Error in soundpack_music_channel::soundpack_music_channel() - got NULL channel name, using "
                       "'%s' instead.\n",
                       name.c_str());
    } else {
        name = channel_name;
    }
}

soundpack_music_channel::~soundpack_music_channel() {
    // Each playout gets release, which drops the channel's reference.
    for (vesk_file_playout_object *playout : playouts)
        playout->release();
}

int soundpack_music_channel::start(const char *file, int immediate, int paused_start, string_buffer &error) {
    current = nullptr;
    // An empty file name counts as none: every playout is suspended and none becomes current.
    if (file && !*file)
        file = nullptr;
    for (vesk_file_playout_object *playout : playouts) {
        // A playout already on this file is reused: suspended if paused_start, otherwise resumed
        // at once or with a fade. Every other playout is suspended in the same manner.
        if (file && playout->file_name() == file) {
            current = playout;
            if (paused_start)
                immediate ? playout->hard_suspend() : playout->soft_suspend();
            else if (immediate)
                playout->hard_resume();
            else
                playout->soft_resume();
        } else if (immediate) {
            playout->hard_suspend();
        } else {
            playout->soft_suspend();
        }
    }
    // Non-current playouts that have finished or are paused are released here. Ones still fading
    // out stay until a later clean_up.
    clean_up();
    if (!file || current)
        return 1;
    vesk_file_playout_object *playout = new vesk_file_playout_object();
    string_buffer reason;
    if (!playout->open(file, reason)) {
        if (log_level > 0)
            log_printf("Error in soundpack_music_channel::create_and_start_new_playout_object(), unable to open file "
                       "'%s', reason '%s'.\n",
                       file, reason.c_str());
        error.append(reason.c_str());
        playout->release();
        return 0;
    }
    // Settings are applied before start, so the first frames already follow them.
    playout->set_loop(loop);
    playout->set_fadein_time(fadein_ms);
    playout->set_fadeout_time(fadeout_ms);
    // Music switched off: the new file waits, paused, for the switch.
    if (paused_start)
        playout->hard_suspend();
    // On failure the new playout is released and never listed.
    if (!playout->start(error, immediate)) {
        playout->release();
        return 0;
    }
    playouts.push_back(playout);
    current = playout;
    return 1;
}

void soundpack_music_channel::suspend_all(int soft) {
    for (vesk_file_playout_object *playout : playouts)
        soft ? playout->soft_suspend() : playout->hard_suspend();
    clean_up();
}

void soundpack_music_channel::resume_current(int soft) {
    if (current)
        soft ? current->soft_resume() : current->hard_resume();
    clean_up();
}

void soundpack_music_channel::stop_all(int fade) {
    for (vesk_file_playout_object *playout : playouts)
        fade ? playout->stop_playout_fadeout() : playout->stop_playout_immediate();
    // With a fade, the current playout stays listed while it fades. An immediate stop clears
    // current, so clean_up releases every stopped playout.
    if (!fade)
        current = nullptr;
    clean_up();
}

void soundpack_music_channel::clean_up() {
    // Compacts the list in place, keeping order.
    size_t kept = 0;
    for (vesk_file_playout_object *playout : playouts) {
        if (playout != current && (playout->finished() || playout->is_paused()))
            playout->release();
        else
            playouts[kept++] = playout;
    }
    playouts.resize(kept);
}

void soundpack_music_channel::resume_output() {
    // After output comes back, each playout the mixer let go rejoins it.
    for (vesk_file_playout_object *playout : playouts)
        playout->resume_output();
}
