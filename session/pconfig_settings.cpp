// Character settings through PConfig.
#include "session/pconfig_settings.h"

#include "config/pconfig.h"

// Each read and write goes to the PConfig singleton at the time of the call, so it always acts on
// whatever configuration PConfig holds then; nothing is cached in this object.
int pconfig_settings::get_setting(config_key key) { return PConfig::instance().get(key); }

void pconfig_settings::set_setting(config_key key, int value) { PConfig::instance().set(key, value); }

int pconfig_settings::get_system_switch(system_switch which) {
    PConfig &p = PConfig::instance();
    // Only music is tested for, so every other system_switch value reads the audio switch; a new
    // enumerator would silently land on audio.
    return which == system_switch::music ? p.system_music_enable() : p.system_audio_enable();
}

void pconfig_settings::set_system_switch(system_switch which, int on) {
    // The same two-way choice as the getter: music goes to SetSystemMusic, and any other switch
    // goes to SetSystemAudio.
    if (which == system_switch::music)
        PConfig::instance().SetSystemMusic(on);
    else
        PConfig::instance().SetSystemAudio(on);
}

void pconfig_settings::use_default_preferences() { PConfig::instance().reset_to_defaults(); }

void pconfig_settings::save_character_config() { PConfig::instance().save_character_config_file(); }

void pconfig_settings::store_font(bool text_font, const char *face, int size) {
    // text_font true stores the text font and false stores the button font. Both go into the
    // character configuration that current() returns at this moment.
    character_config &current = PConfig::instance().current();
    if (text_font)
        current.store_text_font(face, size);
    else
        current.store_button_font(face, size);
}

// Returns a pointer into the current configuration. It keeps pointing into that configuration even
// if current() later returns another one.
automation_rule_list *pconfig_settings::automation_rules() { return &PConfig::instance().current().automation; }
