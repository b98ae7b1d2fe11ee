// The window side of the server's events, doing nothing: the floods measure
// the text path alone, and the fuzz targets the parsers alone.
#pragma once

#include "session/tagged/tagged_targets.h"

class quiet_window : public tagged_window {
  public:
    void system_beep() override {}
    void set_password_mode(int) override {}
    void set_title(const char *) override {}
    void switch_character_config(const char *) override {}
    void set_history_set(const char *) override {}
    void set_keep_last_command(int) override {}
    void refresh_map_menu() override {}
    void request_layout() override {}
    void set_uuid(const char *) override {}
    void config_cmd_process(const char *) override {}
    tagged_config_view config() const override { return tagged_config_view(); }
    int sounds_enabled() const override { return 0; }
};
