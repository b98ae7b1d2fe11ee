// Sound effects by name and the music channels of the soundpack.
#include "audio/soundpack.h"

#include "audio/oggdec.h"
#include "audio/soundpack_paths.h"
#include "audio/soundpack_updater_port.h"
#include "core/log.h"
#include "core/string_buffer.h"

#include <cstdio>

namespace {

// floor(a / b) for b > 0.
int64_t floor_div(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so for a negative a with a remainder one is subtracted.
    // For example, -7 / 2 gives -3, which becomes -4.
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        q--;
    return q;
}

// sample × i / n rounded to the nearest integer, halves up.
int16_t scale_rounded(int16_t sample, int64_t i, int64_t n) {
    // For example, sample 100 with i = 1 and n = 3 gives 203 / 6, so 33. Sample -3 with i = 1 and
    // n = 2 gives -4 / 4, so -1, meaning -1.5 rounds up.
    return static_cast<int16_t>(floor_div(2 * sample * i + n, 2 * n));
}

} // namespace

void vesk_apply_edge_fades(vesk_sample_buffer &buffer, int fade_ms) {
    // n is the fade length in frames: 10 ms at 44100 Hz gives 441. A result of 0 leaves the buffer
    // untouched.
    int64_t n = static_cast<int64_t>(fade_ms) * buffer.rate / 1000;
    if (n <= 0)
        return;
    const int64_t frames = buffer.frame_count();
    const int channels = buffer.channels;
    // A sound shorter than the fade is faded over what it has: the frames
    // counted from its end never reach before its start.
    const int64_t count = n < frames ? n : frames;
    // Head frame i is scaled by i / n, so the first frame becomes silent. The tail loop mirrors
    // this from the last frame. A sound shorter than 2n frames has its middle frames scaled by
    // both loops.
    for (int64_t i = 0; i < count; i++) {
        int16_t *head = buffer.samples + i * channels;
        for (int c = 0; c < channels; c++)
            head[c] = scale_rounded(head[c], i, n);
    }
    for (int64_t i = 0; i < count; i++) {
        int16_t *tail = buffer.samples + (frames - 1 - i) * channels;
        for (int c = 0; c < channels; c++)
            tail[c] = scale_rounded(tail[c], i, n);
    }
}

vesk_sound_effect::vesk_sound_effect(const char *name_in) : name(name_in ? name_in : "") {}

vesk_sound_effect::~vesk_sound_effect() {
    if (samples)
        samples->release();
}

int vesk_sound_effect::load_from_ogg_file(const char *file) {
    // A file that cannot be opened as a regular file returns 0 without touching state. This is the
    // "not there" answer the caller uses to try the next folder.
    FILE *probe = open_regular_file(file);
    if (!probe)
        return 0;
    fclose(probe);
    vesk_oggdec_buffer decoder;
    int result = decoder.decode_from_file(file, max_decoded_bytes);
    switch (result) {
    case vesk_oggdec_buffer::decoded:
        break;
    // If the file vanishes between the probe and the decode, that also returns 0 and leaves state
    // as it was.
    case vesk_oggdec_buffer::cannot_open:
        if (log_level > 1)
            log_printf("Error in vesk_sound_effect::load_from_ogg_file() - cannot open '%s'.\n", file);
        return 0;
    case vesk_oggdec_buffer::bad_format:
        if (log_level > 1)
            log_printf("Error in vesk_sound_effect::load_from_ogg_file() - bad file format for '%s'.\n", file);
        state = load_failed;
        // A file that exists but cannot be used returns 1 with state set to load_failed.
        return 1;
    case vesk_oggdec_buffer::too_large:
        if (log_level > 1)
            log_printf(
                "Error in vesk_sound_effect::load_from_ogg_file() - file '%s' exceeds available decode space.\n",
                file);
        state = load_failed;
        return 1;
    default:
        if (log_level > 1)
            log_printf("Error in vesk_sound_effect::load_from_ogg_file() - decode failed for file '%s'.\n", file);
        state = load_failed;
        return 1;
    }
    vesk_sample_buffer *buffer = decoder.buffer;
    // Effects must already be at the output rate, since nothing here resamples. On this refusal
    // and the next, the decoder's destructor releases the unused buffer.
    if (buffer->rate != audio_sample_rate) {
        if (log_level > 1)
            log_printf("Error in vesk_sound_effect::load_from_ogg_file() - file '%s' had unusable sample rate %d.\n",
                       file, buffer->rate);
        state = load_failed;
        return 1;
    }
    if (buffer->channels != 1 && buffer->channels != 2) {
        if (log_level > 1)
            log_printf(
                "Error in vesk_sound_effect::load_from_ogg_file() - file '%s' had unusable channel count %d.\n", file,
                buffer->channels);
        state = load_failed;
        return 1;
    }
    path = file;
    // Fades are applied before the buffer is shared, so every playout gets the faded edges.
    vesk_apply_edge_fades(*buffer, edge_fade_ms);
    // The effect takes its own reference. The decoder's reference goes when decoder is destroyed
    // at return, leaving the effect as the only holder.
    buffer->add_reference();
    // On a reload the old buffer is released here. Playouts still running keep it alive through
    // their own references.
    if (samples)
        samples->release();
    samples = buffer;
    state = loaded;
    return 1;
}

vesk_soundpack::~vesk_soundpack() {
    for (auto &entry : channels)
        delete entry.second;
    for (auto &entry : effects)
        delete entry.second;
}

void vesk_soundpack::set_paths(const char *path) {
    // base_set tells apart a path that was never set from one set to an empty string.
    base = path ? path : "";
    base_set = path != nullptr;
}

int vesk_soundpack::try_play_sound(const char *text) {
    if (!base_set) {
        if (log_level > 0)
            log_printf("Error in vesk_soundpack::try_play_sound() - no soundpack path set yet.\n");
        return 0;
    }
    std::string name;
    // The sound name is the text up to the first space, tab, CR or LF, at most 5999 characters.
    // Anything after that is ignored.
    for (const char *c = text ? text : ""; *c && *c != ' ' && *c != '\t' && *c != '\r' && *c != '\n'; c++) {
        if (name.size() >= 5999)
            break;
        name += *c;
    }
    vesk_sound_effect *effect = get_sound_data(name.c_str());
    if (!effect || effects_muted)
        return 0;
    vesk_sample_buffer *buffer = effect->samples;
    // The effect holds one reference and each playout not yet destroyed holds one more. A count
    // under 4 therefore allows at most three copies of this sound at once.
    if (buffer->references() < 4) {
        if (log_level > 2)
            log_printf("vesk_soundpack::try_play_sound() - queueing %d channel, %ld samples audio buffer for '%s'\n",
                       buffer->channels, static_cast<long>(buffer->frame_count()), name.c_str());
        // The playout registers itself with the mixer in its constructor, so no pointer is kept
        // here.
        new vesk_audio_playout_from_buffer(buffer);
        return 1;
    }
    if (log_level >= 3)
        log_printf("vesk_soundpack::try_play_sound() - too many simultaneous playouts of '%s'\n", name.c_str());
    return 0;
}

int vesk_soundpack::file_load_to_memory(vesk_sound_effect &effect, const char *path, const char *kind) {
    // The loader's 1 with state loaded means success, 1 with load_failed means the file is there
    // but unusable, and 0 means it could not be opened.
    if (effect.load_from_ogg_file(path)) {
        if (effect.state == vesk_sound_effect::loaded) {
            if (log_level > 2)
                log_printf("vesk_soundpack::file_load_to_memory() - got %s sound '%s'.\n", kind, path);
            return 1;
        }
        if (log_level > 0)
            log_printf("vesk_soundpack::file_load_to_memory() - failed to decode %s soundpack file '%s'.\n", kind,
                       path);
        return 0;
    }
    if (log_level >= 3)
        log_printf("vesk_soundpack::file_load_to_memory() - unable to open %s soundpack file '%s'.\n", kind, path);
    return 0;
}

vesk_sound_effect *vesk_soundpack::get_sound_data(const char *name) {
    if (!base_set)
        return nullptr;
    if (!soundpack_name_is_safe(name)) {
        if (log_level > 0)
            log_printf("Warning in vesk_soundpack::get_sound_data() - refusing sound name '%s' outside the "
                       "soundpack.\n",
                       name ? name : "");
        return nullptr;
    }
    // The lock is held across the lookup and any file load, so two callers asking for one name
    // never both create or load its entry.
    std::lock_guard<std::mutex> hold(effects_lock);
    // operator[] inserts a null entry for a new name, which is filled at once. A name that never
    // loads stays in the map and is tried again on each request.
    vesk_sound_effect *&effect = effects[name];
    if (!effect)
        effect = new vesk_sound_effect(name);
    if (effect->state == vesk_sound_effect::loaded) {
        if (log_level > 2)
            log_printf("vesk_soundpack::get_sound_data() - found sound '%s'.\n", name);
        return effect;
    }
    // The override folder is tried first, so a file there replaces the standard file of the same
    // name. A failed override falls through to the standard file.
    std::string custom = base + "/soundpack_overrides/" + name + ".ogg";
    if (file_load_to_memory(*effect, custom.c_str(), "custom"))
        return effect;
    std::string standard = base + "/" + "soundpack/" + name + ".ogg";
    if (file_load_to_memory(*effect, standard.c_str(), "default"))
        return effect;
    return nullptr;
}

int vesk_soundpack::try_construct_valid_path(string_buffer &out, const char *name) {
    out.reset();
    if (!soundpack_name_is_safe(name)) {
        if (log_level > 0)
            log_printf("Warning in vesk_soundpack::try_construct_valid_path() - refusing music name '%s' outside the "
                       "soundpack.\n",
                       name ? name : "");
        return 0;
    }
    // The folders are searched in the same order as for sound effects. On 0, out still holds the
    // last path tried, so the caller resets it.
    out.printf("%s/soundpack_overrides/%s.ogg", base.c_str(), name);
    if (is_existing_regular_file(out.c_str())) {
        if (log_level > 2)
            log_printf("vesk_soundpack::try_construct_valid_path() - found custom file '%s'.\n", out.c_str());
        return 1;
    }
    out.reset();
    out.printf("%s/soundpack/%s.ogg", base.c_str(), name);
    if (is_existing_regular_file(out.c_str())) {
        if (log_level >= 3)
            log_printf("vesk_soundpack::try_construct_valid_path() - found file '%s'.\n", out.c_str());
        return 1;
    }
    return 0;
}

void vesk_soundpack::start_updater(soundpack_updater_port *given, const char *server, const char *remote_folder,
                                   const char *manifest) {
    // Only one updater is kept. A second call is logged and ignored, and given is left untouched.
    if (updater) {
        if (log_level > 0)
            log_printf("Warning in vesk_soundpack::start_updater() - updater already running.\n");
        return;
    }
    if (!base_set) {
        if (log_level > 0)
            log_printf("Error in vesk_soundpack::start_updater() - no soundpack path set yet.\n");
        return;
    }
    if (!given) {
        if (log_level > 1)
            log_printf("vesk_soundpack::start_updater() - no updater, the soundpack stays as it is.\n");
        return;
    }
    updater = given;
    std::string local = base + "/soundpack";
    // The updater is pointed at the standard folder only, so the override folder is never touched
    // by it.
    updater->set_local_soundpack_path(local.c_str());
    updater->set_remote_host_parameters(server, remote_folder, manifest);
    updater->start();
}

soundpack_music_channel *vesk_soundpack::find_channel(const std::string &name) {
    auto found = channels.find(name);
    return found == channels.end() ? nullptr : found->second;
}

int vesk_soundpack::control_music_playout(const music_playout_request &m, string_buffer &reason) {
    if (log_level > 2)
        log_printf("vesk_soundpack::control_music_playout() - op %d, channame '%s', fadein %d, fadeout %d, loop %d, "
                   "fname '%s'\n",
                   m.op, m.channel_name.c_str(), m.fadein, m.fadeout, m.loop, m.filename.c_str());
    // Every operation needs a channel name. Create requires a name not yet in use, and every other
    // operation requires an existing one.
    if (m.channel_name.empty()) {
        reason.append("arg 'channel' is required for all operations");
        return 0;
    }
    soundpack_music_channel *channel = find_channel(m.channel_name);
    if (m.op == music_op_create) {
        if (channel) {
            reason.printf("channel '%s' already exists", m.channel_name.c_str());
            return 0;
        }
        channel = new soundpack_music_channel(m.channel_name.c_str());
        channel->fadein_ms = m.fadein;
        channel->fadeout_ms = m.fadeout;
        channel->loop = m.loop;
        channels[m.channel_name] = channel;
        // While music is switched off, a new channel is suspended at once, the same as every
        // existing channel.
        if (music_suspended)
            channel->suspend_all(1);
        return 1;
    }
    if (!channel) {
        reason.printf("channel '%s' does not exist", m.channel_name.c_str());
        return 0;
    }
    switch (m.op) {
    case music_op_delete:
        // The entry is erased before the channel is deleted, so the map never holds a freed
        // pointer.
        channels.erase(m.channel_name);
        delete channel;
        return 1;
    case music_op_set_fades_and_loop:
        channel->fadein_ms = m.fadein;
        channel->fadeout_ms = m.fadeout;
        channel->loop = m.loop;
        return 1;
    case music_op_set_fadein:
        channel->fadein_ms = m.fadein;
        return 1;
    case music_op_set_fadeout:
        channel->fadeout_ms = m.fadeout;
        return 1;
    case music_op_set_loop:
        channel->loop = m.loop;
        return 1;
    case music_op_soft_start: {
        string_buffer path;
        if (!try_construct_valid_path(path, m.filename.c_str())) {
            if (log_level > 2)
                log_printf("Warning in vesk_soundpack::music_try_soft_start(), no valid path found for '%s'.  Using "
                           "empty filename.\n",
                           m.filename.c_str());
            path.reset();
        }
        // An unresolved name gives an empty path, which makes the channel play nothing. The file
        // fades in (not immediate), and starts paused while music is switched off.
        return channel->start(path.c_str(), 0, music_suspended, reason);
    }
    case music_op_hard_start: {
        // The name is taken relative to the configuration directory, and
        // only inside the soundpack folders.
        const std::string &name = m.filename;
        // rfind(prefix, 0) == 0 is a starts-with test. An empty name is let through as "play
        // nothing". With base "/cfg", "soundpack/rain.ogg" becomes "/cfg/soundpack/rain.ogg", and
        // no extension is added here.
        bool inside = name.empty() ||
                      (soundpack_name_is_safe(name.c_str()) &&
                       (name.rfind("soundpack/", 0) == 0 || name.rfind("soundpack_overrides/", 0) == 0));
        if (!inside) {
            reason.printf("file '%s' is outside the soundpack folders", name.c_str());
            return 0;
        }
        std::string path = name.empty() || base.empty() ? name : base + "/" + name;
        return channel->start(path.c_str(), 1, music_suspended, reason);
    }
    case music_op_soft_suspend:
    case music_op_hard_suspend:
        channel->suspend_all(m.op == music_op_soft_suspend);
        return 1;
    case music_op_soft_resume:
    case music_op_hard_resume:
        // With music switched off the resume waits for the switch.
        if (!music_suspended)
            channel->resume_current(m.op == music_op_soft_resume);
        return 1;
    case music_op_fade_out_and_stop:
    case music_op_stop_now:
        // fade chooses between fading out and stopping at once.
        channel->stop_all(m.op == music_op_fade_out_and_stop);
        return 1;
    default:
        reason.printf("operation %d currently unimplemented", m.op);
        return 0;
    }
}

int vesk_soundpack::music_try_suspend_all_channels() {
    // The flag is set even without channels: channels created later start
    // suspended, so no music plays while it is switched off.
    music_suspended = 1;
    // This returns 0 only because there are no channels; the switch-off itself still takes effect.
    if (channels.empty()) {
        if (log_level > 0)
            log_printf("vesk_soundpack::music_try_suspend_all_channels() failed, no channels found.\n");
        return 0;
    }
    for (auto &entry : channels) {
        entry.second->suspend_all(1);
        if (log_level > 0)
            log_printf("vesk_soundpack::music_try_suspend_all_channels() suspended channel '%s'.\n",
                       entry.first.c_str());
    }
    return 1;
}

int vesk_soundpack::music_try_resume_all_channels() {
    // The flag is cleared before the empty check, so the switch-on holds for channels created
    // later.
    music_suspended = 0;
    if (channels.empty()) {
        if (log_level > 0)
            log_printf("vesk_soundpack::music_try_resume_all_channels() failed, no channels found.\n");
        return 0;
    }
    for (auto &entry : channels) {
        // Every channel's current playout is resumed softly, that is, with a fade.
        entry.second->resume_current(1);
        if (log_level > 0)
            log_printf("vesk_soundpack::music_try_resume_all_channels() resumed channel '%s'.\n",
                       entry.first.c_str());
    }
    return 1;
}

void vesk_soundpack::music_output_started() {
    // After output starts again, each channel hands back to the mixer any unfinished playouts it
    // let go of while output was off.
    for (auto &entry : channels)
        entry.second->resume_output();
}
