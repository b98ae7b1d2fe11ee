// The session's audio: the soundpack, the output stream's start with its
// fallback (no device: sounds and music are switched off and the player is
// told once), the server's "sound" and "music" messages and "//soundtest".
#pragma once

#include "audio/soundpack.h"
#include "core/string_buffer.h"
#include "session/session_ports.h"
#include "session/tagged/receive_dispatch_handlers.h"
#include "session/tagged/tagged_targets.h"

class soundpack_updater_port;

class session_audio {
  public:
    explicit session_audio(main_display_port *display);
    ~session_audio();
    session_audio(const session_audio &) = delete;
    session_audio &operator=(const session_audio &) = delete;

    vesk_soundpack &soundpack() { return pack; }

    // The main window's construction: the soundpack folders under the
    // configuration directory, output started when either switch is on
    // (both switched off when it cannot be), effects muted and music
    // suspended per the switches.
    void start_up(session_settings_port &settings, const char *config_directory);
    // After the connect: the updater gets the soundpack folder (once).
    void start_updater(soundpack_updater_port *updater, const char *web_host, const char *web_folder);

    // The switches' side (the character configuration's audio hooks).
    int output_running();
    int start_output();
    void stop_output();
    void mute_sound_effects(int on);
    void set_music_suspended(int on);

    void play_sound(const char *name);
    // The short bump of a step into a wall (the automap's walk failure).
    void wall_bump();
    int control_music(const vesk_soundpack_rpc::music_playout_data &message, string_buffer &reason);
    // "//soundtest NAME": plays the sound and says what happened.
    void sound_test(const char *name);

  private:
    main_display_port *display;
    vesk_soundpack pack;
    int told_no_output = 0;
};
