// Music: a file streamed by its own decoder thread into a two-second ring
// that the mixer reads with a fade gain, and the named channels of the
// server that play one file at a time and cross-fade between files.
#pragma once

#include "audio/audio_output.h"
#include "audio/oggdec.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct string_buffer;

// Q15 gains indexed by (gain position >> 23), rising roughly exponentially.
extern const int16_t music_fade_gain_table[128];

class vesk_file_playout_object : public vesk_audio_object {
  public:
    static const int default_ring_frames = 88200;
    static const int longest_fade_ms = 7200;
    static const int full_gain_position = (1 << 30) - 1;

    // The reference count starts at 1: the holder's (the channel's).
    explicit vesk_file_playout_object(int ring_frames = default_ring_frames);
    vesk_file_playout_object(const vesk_file_playout_object &) = delete;
    vesk_file_playout_object &operator=(const vesk_file_playout_object &) = delete;

    // 1 when the file opened; a running playout starts again on it.
    int open(const char *path, string_buffer &error);
    // Plays from the current position (fading in unless immediate); a
    // running playout is stopped and restarted once the mixer lets go.
    int start(string_buffer &error, int immediate);
    // Refused above 7200 ms (the previous time stays); 1 when taken.
    int set_fadein_time(int ms);
    int set_fadeout_time(int ms);
    void stop_playout_fadeout();
    void stop_playout_immediate();
    void soft_resume();
    void hard_resume();
    void soft_suspend();
    void hard_suspend();
    int finished() const;
    // The holder gives up its reference; the playout stops.
    void release();
    // The mixer has let go (vesk_audio_reap_objects).
    void dispose() override;
    int next_frame(int16_t &left, int16_t &right) override;

    // Output was stopped and started again: a playout the mixer let go of
    // while it had not ended is handed back and plays on where it was.
    void resume_output();
    // One pass of the decoder thread: refill the ring, reopen at the end of a
    // looping file. 0 when the thread ends (its reference is then gone).
    int decoder_iteration();

    // How decoder threads are started (tests drive the passes themselves).
    static int (*thread_starter)(const char *name, void (*function)(void *), void *argument);

    const std::string &file_name() const { return path; }
    void set_loop(int on) { loop = on; }
    int is_started() const { return started; }
    int is_paused() const { return paused; }
    int is_stopped() const { return stopped; }
    int decoder_thread_running();
    int gain_position() const { return position; }
    int fadein_step() const { return fadein_step_value; }
    int fadeout_step() const { return fadeout_step_value; }

  protected:
    ~vesk_file_playout_object() override;

  private:
    static void decoder_thread_main(void *argument);
    void add_reference();
    void drop_reference();
    void request_thread_exit() { exit_requested = 1; }
    void hand_to_mixer();
    void fill_ring(int max_samples);
    int ring_empty() const;

    std::mutex thread_state_lock;
    int thread_running = 0;
    std::atomic<int> exit_requested{0};
    std::atomic<int> references{1};

    std::atomic<int> loop{0};
    std::atomic<int> fading_in{0}, fading_out{0};
    std::atomic<int> fadein_step_value{0}, fadeout_step_value{0};
    std::atomic<int> position{0};
    std::atomic<int> paused{0}, pause_after_fade{0}, started{0}, stopped{0}, restart_pending{0};

    int16_t *ring;
    int ring_size; // samples
    std::atomic<int> read_position{0}, write_position{0};
    // The decoder has reached the end of the file (mirrors the stream's flag
    // for the mixer thread).
    std::atomic<int> decoder_at_end{0};

    std::string path;
    std::mutex decoder_lock;
    vesk_oggdec_stream stream;
};

// A named channel of the server: its fade times and loop flag apply to the
// playouts it starts later.
class soundpack_music_channel {
  public:
    explicit soundpack_music_channel(const char *name);
    ~soundpack_music_channel();
    soundpack_music_channel(const soundpack_music_channel &) = delete;
    soundpack_music_channel &operator=(const soundpack_music_channel &) = delete;

    // Plays path (none when empty): a playout of it becomes current and is
    // resumed, every other one is suspended; a new file gets a new playout,
    // paused from the start when paused_start is set. 1 on success.
    int start(const char *path, int immediate, int paused_start, string_buffer &error);
    void suspend_all(int soft);
    void resume_current(int soft);
    void stop_all(int fade);
    // Releases every playout that is not current and has finished or paused.
    void clean_up();
    // Hands back to the mixer what it let go of while output was off.
    void resume_output();

    std::string name;
    int fadein_ms = 0;
    int fadeout_ms = 0;
    int loop = 0;
    std::vector<vesk_file_playout_object *> playouts;
    vesk_file_playout_object *current = nullptr;
};
