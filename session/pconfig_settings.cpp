// Character settings through PConfig.
#include "session/pconfig_settings.h"

#include "config/config_keys.h"
#include "config/pconfig.h"
#include "core/log.h"

#include <cstring>

int pconfig_settings::get_setting(const char *key) {
    PConfig &p = PConfig::instance();
    if (!std::strcmp(key, "system_audio_enable"))
        return p.system_audio_enable();
    if (!std::strcmp(key, "system_music_enable"))
        return p.system_music_enable();
    const config_key_spec *spec = find_config_key(key);
    if (!spec) {
        if (log_level > 0)
            log_printf("Error in pconfig_settings::get_setting(), unknown key '%s'.\n", key);
        return 0;
    }
    return p.get(spec->key);
}

void pconfig_settings::set_setting(const char *key, int value) {
    PConfig &p = PConfig::instance();
    if (!std::strcmp(key, "system_audio_enable")) {
        p.SetSystemAudio(value);
        return;
    }
    if (!std::strcmp(key, "system_music_enable")) {
        p.SetSystemMusic(value);
        return;
    }
    if (!std::strcmp(key, "use_default_preferences")) {
        p.reset_to_defaults();
        return;
    }
    const config_key_spec *spec = find_config_key(key);
    if (!spec) {
        if (log_level > 0)
            log_printf("Error in pconfig_settings::set_setting(), unknown key '%s'.\n", key);
        return;
    }
    p.set(spec->key, value);
}

void pconfig_settings::save_character_config() { PConfig::instance().save_character_config_file(); }

void pconfig_settings::store_font(bool text_font, const char *face, int size) {
    character_config &current = PConfig::instance().current();
    if (text_font)
        current.store_text_font(face, size);
    else
        current.store_button_font(face, size);
}
