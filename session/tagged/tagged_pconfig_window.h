// The configuration side of tagged_window, answered by the character
// configuration manager and the system configuration: the flags the events
// read, the switch on login and the uuid. The window code derives from it and
// adds the toolkit side.
#pragma once

#include "session/tagged/tagged_targets.h"

class PConfig;
class vesk_client_system_config;

class tagged_pconfig_window : public tagged_window {
  public:
    // Null means the process-wide instances.
    explicit tagged_pconfig_window(PConfig *config = nullptr, vesk_client_system_config *system = nullptr);

    tagged_config_view config() const override;
    int sounds_enabled() const override;
    // The configuration manager maps the name to a file name that cannot
    // leave its folder, and records it as the session name.
    void switch_character_config(const char *name) override;
    void set_uuid(const char *uuid) override;

  private:
    PConfig &manager() const;
    vesk_client_system_config &system_config() const;

    PConfig *config_manager;
    vesk_client_system_config *system;
};
