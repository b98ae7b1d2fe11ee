// The character settings as the session reads and changes them: the
// current configuration of PConfig, by key.
#pragma once

#include "session/session_ports.h"

class pconfig_settings : public session_settings_port {
  public:
    int get_setting(config_key key) override;
    void set_setting(config_key key, int value) override;
    int get_system_switch(system_switch which) override;
    void set_system_switch(system_switch which, int on) override;
    void use_default_preferences() override;
    void save_character_config() override;
    void store_font(bool text_font, const char *face, int size) override;
    automation_rule_list *automation_rules() override;
};
