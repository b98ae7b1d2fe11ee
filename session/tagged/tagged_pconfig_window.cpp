// Configuration answers of the events.
#include "session/tagged/tagged_pconfig_window.h"

#include "config/pconfig.h"
#include "config/system_config.h"

tagged_pconfig_window::tagged_pconfig_window(PConfig *config, vesk_client_system_config *system_in)
    : config_manager(config), system(system_in) {}

// A null manager is resolved to the process-wide instance on every call, not once at construction.
PConfig &tagged_pconfig_window::manager() const { return config_manager ? *config_manager : PConfig::instance(); }

vesk_client_system_config &tagged_pconfig_window::system_config() const {
    return system ? *system : vesk_system_config();
}

// Each call reads every flag afresh from the current character configuration, so a copy held by a
// caller does not follow later changes.
tagged_config_view tagged_pconfig_window::config() const {
    const PConfig &c = manager();
    tagged_config_view v;
    v.status_bar = c.get(ck_status_bar);
    v.sky_bar = c.get(ck_sky_bar);
    v.exp_display = c.get(ck_exp_display);
    v.hpbar_enable = c.get(ck_hpbar_enable);
    v.enemy_hpbar_enable = c.get(ck_enemy_hpbar_enable);
    v.colorflash_enable = c.get(ck_colorflash_enable);
    v.channel_window_enable = c.get(ck_channel_window_enable);
    v.channel_window_dupe = c.get(ck_channel_window_dupe);
    v.cmd_pushthrough = c.get(ck_cmd_pushthrough);
    return v;
}

// Sound comes from the system configuration, not from the character's.
int tagged_pconfig_window::sounds_enabled() const { return system_config().system_audio_enable(); }

// The same manager that config reads is switched, so later config calls see the new character.
void tagged_pconfig_window::switch_character_config(const char *name) { manager().switch_config(name); }

void tagged_pconfig_window::set_uuid(const char *uuid) { system_config().set_uuid(uuid); }
