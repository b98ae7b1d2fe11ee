// Audio start-up with its fallback, and the server's sound and music.
#include "session/session_audio.h"

#include "audio/audio_output.h"
#include "audio/sample_buffer.h"
#include "audio/soundpack_updater_port.h"
#include "core/log.h"

session_audio::session_audio(main_display_port *display_in) : display(display_in) {}

session_audio::~session_audio() {}

int session_audio::output_running() { return vesk_audio_is_enabled(); }

// When output starts, the soundpack's music begins; when it fails, the player is told once for the
// life of this object, and only if there is a display.
int session_audio::start_output() {
    if (start_portaudio()) {
        pack.music_output_started();
        return 1;
    }
    if (!told_no_output && display) {
        told_no_output = 1;
        display->print("\nNo sound output could be opened: sounds and music are switched off.\n");
        display->flush();
    }
    return 0;
}

void session_audio::stop_output() { stop_portaudio(); }

void session_audio::mute_sound_effects(int on) { on ? pack.mute_sound_effects() : pack.unmute_sound_effects(); }

void session_audio::set_music_suspended(int on) {
    on ? pack.music_try_suspend_all_channels() : pack.music_try_resume_all_channels();
}

void session_audio::start_up(session_settings_port &settings, const char *config_directory) {
    // A null directory falls back to the current directory.
    pack.set_paths(config_directory ? config_directory : ".");
    int sounds = settings.get_system_switch(system_switch::sounds);
    int music = settings.get_system_switch(system_switch::music);
    // Output is tried only when a switch asks for it and none is running yet. A failed start turns
    // both switches off, so the two checks below then mute effects and suspend music.
    if ((sounds || music) && !output_running() && !start_output()) {
        if (log_level >= 2)
            log_printf("Warning in vesk_mw::delayed_initialization() - unable to open audio path.  Disabling in "
                       "config.\n");
        settings.set_system_switch(system_switch::sounds, 0);
        settings.set_system_switch(system_switch::music, 0);
    }
    if (!settings.get_system_switch(system_switch::sounds))
        pack.mute_sound_effects();
    if (!settings.get_system_switch(system_switch::music))
        pack.music_try_suspend_all_channels();
}

void session_audio::start_updater(soundpack_updater_port *updater, const char *web_host, const char *web_folder) {
    pack.start_updater(updater, web_host, web_folder, "file_manifest_audio.txt.gz");
}

void session_audio::play_sound(const char *name) { pack.try_play_sound(name); }

void session_audio::wall_bump() {
    // The mixer owns the bump from here; without output the reaper frees it.
    if (!pack.effects_are_muted())
        new vesk_audio_wall_bump;
}

// Copies each field of the message into the soundpack's own request; the soundpack's result is
// returned and `reason` is handed on to it.
int session_audio::control_music(const vesk_soundpack_rpc::music_playout_data &m, string_buffer &reason) {
    music_playout_request request;
    request.op = m.op();
    request.channel_name = m.channel_name();
    request.fadein = m.fadein();
    request.fadeout = m.fadeout();
    request.loop = m.loop();
    request.filename = m.filename();
    return pack.control_music_playout(request, reason);
}

void session_audio::sound_test(const char *name) {
    // Without a display there is nowhere to report, so the sound is not even tried.
    if (!display)
        return;
    string_buffer text;
    // The checks run in order (a missing name, then muted effects), so a muted pack is never asked
    // to play.
    if (!name || !*name)
        text.append("\nSyntax: //soundtest <sound name>\n");
    else if (pack.effects_are_muted())
        text.append("\nSounds are switched off (Preferences, Enable Sounds).\n");
    else if (pack.try_play_sound(name))
        text.printf("\nPlaying sound '%s'.\n", name);
    else
        text.printf("\nSound '%s' could not be played: not in the soundpack, unreadable, or already playing three "
                    "times.\n",
                    name);
    display->print(text.c_str());
}
