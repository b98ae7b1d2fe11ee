// PConfig: the character configuration manager. It holds the built-in
// default configuration, the one loaded from a file, and which of them is
// current; it loads, copies, switches, applies and saves them.
#pragma once

#include "config/character_config.h"
#include "config/pconfig_hooks.h"

#include <memory>

class vesk_client_system_config;

class PConfig {
  public:
    // The process-wide manager (created on first use).
    static PConfig &instance();

    // Hooks and system configuration may be given for tests; null means the
    // empty hooks and the process-wide system configuration.
    explicit PConfig(pconfig_hooks *hooks = nullptr, vesk_client_system_config *system = nullptr);
    // Installs the window side; null goes back to the empty hooks.
    void set_hooks(pconfig_hooks *hooks);

    character_config *get_or_load(const char *name);
    void setup_default_config(const char *name);
    int save_character_config_file();
    // The server's login event.
    void switch_config(const char *name);
    // "Use Default Preferences".
    void reset_to_defaults();
    void apply_to_window();
    void apply_fonts();

    int get(config_key key) const { return current_config->get(key); }
    // Stores the value and runs the key's side effects (menus, panels,
    // layout); never saves.
    void set(config_key key, int value);
    const std::string &font() const { return current_config->font(); }
    const std::string &button_font() const { return current_config->button_font(); }
    const std::string &name() const { return current_config->get_name(); }

    popup_geometry lookup_popup(const char *popup_name) const;
    void store_popup(const popup_geometry &entry);

    int system_audio_enable() const;
    int system_music_enable() const;
    void SetSystemAudio(int value);
    void SetSystemMusic(int value);

    character_config &current() { return *current_config; }
    const character_config &default_config() const { return *default_cfg; }
    const character_config *loaded_config() const { return loaded.get(); }
    pconfig_hooks &window() { return *hooks; }

  private:
    pconfig_hooks empty_hooks;
    pconfig_hooks *hooks;
    vesk_client_system_config *system;
    std::unique_ptr<character_config> default_cfg;
    bool default_fonts_from_display = false;
    std::unique_ptr<character_config> loaded;
    character_config *current_config;

    std::unique_ptr<character_config> new_config_from_display();
    void set_check_marks();
    void set_theme_marks();
    void show_status_panels();
    void set_system_switch(int music, int value);
};
