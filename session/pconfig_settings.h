// The character settings as the session reads and changes them: the
// current configuration of PConfig, by key name.
#pragma once

#include "session/session_ports.h"

class pconfig_settings : public session_settings_port {
  public:
    // "system_audio_enable" and "system_music_enable" reach the system
    // configuration; "use_default_preferences" resets to the defaults.
    int get_setting(const char *key) override;
    void set_setting(const char *key, int value) override;
    void save_character_config() override;
    void store_font(bool text_font, const char *face, int size) override;
};
