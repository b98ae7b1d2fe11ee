// The soundpack: sound effects by name, decoded once from Ogg Vorbis files
// of the player's override folder or the downloaded soundpack folder, and
// the server's music channels.
#pragma once

#include "audio/music_playout.h"
#include "audio/sample_buffer.h"

#include <map>
#include <mutex>
#include <string>

struct string_buffer;
class soundpack_updater_port;

// A sound effect, created on the first request for its name.
class vesk_sound_effect {
  public:
    enum load_state { never_loaded = 0, loaded = 3, load_failed = 99 };
    // Ten seconds of 16-bit stereo at 44100 Hz.
    static const int64_t max_decoded_bytes = 1764000;
    static const int edge_fade_ms = 5;

    explicit vesk_sound_effect(const char *name);
    ~vesk_sound_effect();
    vesk_sound_effect(const vesk_sound_effect &) = delete;
    vesk_sound_effect &operator=(const vesk_sound_effect &) = delete;

    // 1 when the file could be opened (state tells the outcome), else 0.
    int load_from_ogg_file(const char *path);

    vesk_sample_buffer *samples = nullptr;
    int state = never_loaded;
    std::string name;
    std::string path;
};

// Fades a loaded buffer in over its first and out over its last fade_ms
// (never more frames than it has); products are rounded, halves up.
void vesk_apply_edge_fades(vesk_sample_buffer &buffer, int fade_ms);

// What a "music" message asks of the music channels.
struct music_playout_request {
    int op = 0;
    std::string channel_name;
    int fadein = 0;
    int fadeout = 0;
    int loop = 0;
    std::string filename;
};

enum music_operation {
    music_op_create = 1,
    music_op_delete = 2,
    music_op_set_fades_and_loop = 3,
    music_op_set_fadein = 4,
    music_op_set_fadeout = 5,
    music_op_set_loop = 6,
    music_op_soft_start = 10,
    music_op_hard_start = 11,
    music_op_soft_suspend = 15,
    music_op_hard_suspend = 16,
    music_op_soft_resume = 20,
    music_op_hard_resume = 21,
    music_op_fade_out_and_stop = 25,
    music_op_stop_now = 26,
};

class vesk_soundpack {
  public:
    vesk_soundpack() = default;
    ~vesk_soundpack();
    vesk_soundpack(const vesk_soundpack &) = delete;
    vesk_soundpack &operator=(const vesk_soundpack &) = delete;

    // Plays the sound named by the text up to its first white space; 1 when
    // a playout was started.
    int try_play_sound(const char *text);
    // The effect, loaded, or null.
    vesk_sound_effect *get_sound_data(const char *name);
    // The music file for a name: the override when there is one, else the
    // soundpack's. 1 when it exists as a regular file.
    int try_construct_valid_path(string_buffer &out, const char *name);
    // The folder that holds "soundpack" and "soundpack_overrides".
    void set_paths(const char *base);
    const std::string &base_path() const { return base; }
    void mute_sound_effects() { effects_muted = 1; }
    void unmute_sound_effects() { effects_muted = 0; }
    int effects_are_muted() const { return effects_muted; }
    // Hands the updater its folders and starts it, once.
    void start_updater(soundpack_updater_port *updater, const char *server, const char *remote_folder,
                       const char *manifest);

    // 1 on success; on failure the reason is appended.
    int control_music_playout(const music_playout_request &request, string_buffer &reason);
    int music_try_suspend_all_channels();
    int music_try_resume_all_channels();
    int music_is_suspended() const { return music_suspended; }
    // Audio output has (re)started: playouts it dropped play on.
    void music_output_started();
    soundpack_music_channel *find_channel(const std::string &name);

  private:
    int file_load_to_memory(vesk_sound_effect &effect, const char *path, const char *kind);

    std::map<std::string, soundpack_music_channel *> channels;
    std::mutex effects_lock;
    std::map<std::string, vesk_sound_effect *> effects;
    int effects_muted = 0;
    int music_suspended = 0;
    soundpack_updater_port *updater = nullptr;
    std::string base;
    int base_set = 0;
};
