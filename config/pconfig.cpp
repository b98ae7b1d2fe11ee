// PConfig: loading, switching, applying and saving character configurations.
#include "config/pconfig.h"

#include "config/character_config_file.h"
#include "config/menu_settings.h"
#include "core/log.h"
#include "config/system_config.h"

namespace {

// Ticks the radio item that shows the key's value (the group's first item for
// a value no item selects).
void tick_radio(pconfig_hooks &hooks, config_key key, int value) {
    // Passes fallback true, so a value that no item selects still ticks the group's first item.
    // This call only ever ticks; it never passes 0 to the other items of the group.
    hooks.check_menu_item(radio_menu_for(key, value, true), 1);
}

} // namespace

// A function-local static, built on the first call with no hooks and the process-wide system
// configuration. Until set_hooks installs window hooks, its default configuration holds the empty
// hooks' font report: empty faces and size 10.
PConfig &PConfig::instance() {
    static PConfig manager;
    return manager;
}

// empty_hooks is declared before hooks, so its address is ready when the initializer takes it.
// hooks is set before the body asks it for fonts. current_config points at default_cfg until a
// named configuration is loaded.
PConfig::PConfig(pconfig_hooks *window_hooks, vesk_client_system_config *system_config)
    : hooks(window_hooks ? window_hooks : &empty_hooks),
      system(system_config ? system_config : &vesk_system_config()) {
    default_cfg = new_config_from_display();
    default_fonts_from_display = window_hooks != nullptr;
    current_config = default_cfg.get();
}

void PConfig::set_hooks(pconfig_hooks *window_hooks) {
    hooks = window_hooks ? window_hooks : &empty_hooks;
    // The default configuration is made at boot, before there is a display
    // to ask; a first run would otherwise apply its stand-in sizes. It takes
    // the display's fonts (faces and sizes) when the display arrives.
    if (!default_fonts_from_display && window_hooks) {
        std::unique_ptr<character_config> from_display = new_config_from_display();
        // Both faces must be reported. If either is empty, the flag stays false and a later
        // set_hooks call with window hooks tries again.
        if (!from_display->font().empty() && !from_display->button_font().empty()) {
            default_cfg->store_text_font(from_display->font().c_str(), from_display->get(ck_font_size));
            default_cfg->store_button_font(from_display->button_font().c_str(),
                                           from_display->get(ck_button_font_size));
            default_fonts_from_display = true;
        }
    }
}

// Sizes start at 10 in case a hook leaves them untouched; the caller owns the returned
// configuration.
std::unique_ptr<character_config> PConfig::new_config_from_display() {
    std::string text_face, panel_face;
    int text_size = 10, panel_size = 10;
    hooks->current_text_font(text_face, text_size);
    hooks->current_panel_font(panel_face, panel_size);
    return std::make_unique<character_config>(text_face.c_str(), text_size, panel_face.c_str(), panel_size);
}

// Keeps at most one file configuration in memory. A null or empty name gives the default and
// touches no file. The name already loaded returns the same object. Any other name first saves the
// loaded configuration, then reads the new file into a fresh one. When reading fails, the new
// character copies the previous character's settings, or the default when none was loaded, and
// takes the new name.
character_config *PConfig::get_or_load(const char *name) {
    if (!name || !*name)
        return default_cfg.get();
    if (loaded) {
        if (loaded->name_is(name)) {
            if (log_level > 1)
                log_printf("PConfig::get_or_load() - got already loaded config '%s'.\n", name);
            return loaded.get();
        }
        // The loaded object is destroyed when `fresh` replaces it below, so its changes must be
        // written out now or they are lost.
        save_character_config_file();
    }
    std::unique_ptr<character_config> fresh = new_config_from_display();
    if (load_character_config_file(name, *fresh)) {
        if (log_level > 1)
            log_printf("PConfig::get_or_load() - load of config '%s' success.\n", name);
    } else {
        const character_config &base = loaded ? *loaded : *default_cfg;
        if (log_level > 1)
            log_printf("PConfig::get_or_load() - creating new config '%s' based on '%s'\n", name,
                       base.get_name().c_str());
        fresh->copyfrom(base);
        fresh->set_name(name);
    }
    // The current configuration may be the one being replaced: it follows
    // the replacement instead of pointing at a deleted object.
    if (current_config == loaded.get())
        current_config = fresh.get();
    loaded = std::move(fresh);
    return loaded.get();
}

// Loads the named configuration or falls back to the default. It applies only the fonts, not the
// menus and panels that apply_to_window sets.
void PConfig::setup_default_config(const char *name) {
    if (name && *name) {
        if (log_level > 2)
            log_printf("PConfig::setup_default_config() - trying to use previous config '%s'.\n", name);
        current_config = get_or_load(name);
    } else {
        if (log_level > 2)
            log_printf("PConfig::setup_default_config() - no previous config specified, using default.\n");
        current_config = default_cfg.get();
    }
    apply_fonts();
}

// Writes only a loaded file configuration that has a name; the default configuration is never
// written. Returns save_config_xml's result, or 0 when nothing was saved.
int PConfig::save_character_config_file() {
    if (loaded && !loaded->get_name().empty()) {
        if (log_level > 2)
            log_printf("PConfig::save_character_config_file() - config name '%s'\n", loaded->get_name().c_str());
        return loaded->save_config_xml();
    }
    if (log_level > 2)
        log_printf("PConfig::save_character_config_file() - no config loaded, doing nothing.\n");
    return 0;
}

void PConfig::apply_fonts() {
    const character_config &c = *current_config;
    // Outside the sane range 2..150 the text size falls back to 10: a stored 200 draws at 10 while
    // the configuration still holds 200. An unknown face is passed as null, which changes only the
    // size.
    int text_size = sane_font_size(c.get(ck_font_size), 10);
    hooks->set_text_font(hooks->font_face_known(c.font().c_str()) ? c.font().c_str() : nullptr, text_size);
    // The panel font size is not range-checked in the file; a size outside
    // the sane range keeps the panel font's present size.
    std::string face;
    int panel_size = 10;
    hooks->current_panel_font(face, panel_size);
    panel_size = sane_font_size(c.get(ck_button_font_size), panel_size);
    hooks->set_panel_font(hooks->font_face_known(c.button_font().c_str()) ? c.button_font().c_str() : nullptr,
                          panel_size);
    hooks->apply_compact_mode(c.get(ck_compact_mode));
}

// get_or_load may first save the previous character. The theme marks are ticked before the themes
// are applied. The faces stored below are read back only after apply_fonts has set them. A null
// name switches to the default configuration and stores an empty session name.
void PConfig::switch_config(const char *name) {
    current_config = get_or_load(name);
    set_theme_marks();
    hooks->apply_background_theme();
    hooks->apply_button_theme();
    apply_to_window();
    apply_fonts();
    // Keep what the display really uses; a display that reports no font
    // (no windows yet) leaves the configuration as it is.
    std::string face;
    int size = 0;
    hooks->current_text_font(face, size);
    if (!face.empty())
        current_config->store_text_font(face.c_str(), size);
    hooks->current_panel_font(face, size);
    if (!face.empty())
        current_config->store_button_font(face.c_str(), size);
    system->set_session_name(name ? name : "");
}

void PConfig::set_theme_marks() {
    const character_config &c = *current_config;
    for (config_key key : {ck_current_theme, ck_current_background_theme, ck_theme_bg_setting})
        tick_radio(*hooks, key, c.get(key));
}

// Walks the whole table. Check items get the key's value as their mark, and switch items get the
// system configuration's switch. In each radio group only the item that radio_menu_for picks is
// ticked; the rest of the group is not passed 0 here.
void PConfig::set_check_marks() {
    const character_config &c = *current_config;
    for (int i = 0; i < menu_setting_count; i++) {
        const menu_setting &item = menu_setting_table[i];
        switch (item.kind) {
        case menu_setting_kind::check:
            hooks->check_menu_item(item.id, c.get(item.key));
            break;
        case menu_setting_kind::system_switch:
            hooks->check_menu_item(item.id, item.which == system_switch::music ? system->system_music_enable()
                                                                               : system->system_audio_enable());
            break;
        case menu_setting_kind::radio:
            if (radio_menu_for(item.key, c.get(item.key), true) == item.id)
                hooks->check_menu_item(item.id, 1);
            break;
        }
    }
}

// Does nothing while no character is logged in, which with the empty hooks is always. The status
// display shows when any one of the experience, HP or enemy HP bars is on.
void PConfig::show_status_panels() {
    if (!hooks->character_logged_in())
        return;
    const character_config &c = *current_config;
    hooks->show_status_display(c.get(ck_exp_display) || c.get(ck_hpbar_enable) || c.get(ck_enemy_hpbar_enable));
    hooks->show_status_bar(c.get(ck_status_bar));
}

void PConfig::apply_to_window() {
    const character_config &c = *current_config;
    set_check_marks();
    hooks->select_ansi_scheme(c.get(ck_font_colors_setting));
    hooks->apply_keypad_walking(c.get(ck_keypad_walking));
    hooks->apply_cmd_pushthrough(c.get(ck_cmd_pushthrough));
    hooks->set_automap_cell_size(c.get(ck_automap_size));
    hooks->refresh_buttons();
    hooks->apply_scrollbar(c.get(ck_mw_scrollbar_enable));
    hooks->apply_layout(c.get(ck_current_layout));
    hooks->show_channel_window(c.get(ck_channel_window_enable));
    hooks->apply_scrollback_lines(c.get(ck_scrollback_lines));
    // request_relayout comes after the layout, channel window and status panels have all been
    // shown or hidden.
    show_status_panels();
    hooks->request_relayout();
}

// Overwrites the current configuration in place, whether that is the default or the loaded file,
// and saves nothing. URL hotlinking is applied here because apply_to_window does not apply it.
void PConfig::reset_to_defaults() {
    character_config &c = *current_config;
    c.load_defaults();
    for (config_key key : {ck_cmd_pushthrough, ck_local_echo, ck_cmd_separator, ck_keypad_walking,
                           ck_locking_scrollback_enable, ck_url_hotlinking, ck_colorflash_enable})
        hooks->check_menu_item(check_menu_for(key), c.get(key));
    hooks->apply_keypad_walking(c.get(ck_keypad_walking));
    hooks->apply_url_hotlinking(c.get(ck_url_hotlinking));
    apply_to_window();
}

popup_geometry PConfig::lookup_popup(const char *popup_name) const {
    return current_config->popups.lookup(popup_name);
}

void PConfig::store_popup(const popup_geometry &entry) { current_config->popups.store(entry); }

int PConfig::system_audio_enable() const { return system->system_audio_enable(); }
int PConfig::system_music_enable() const { return system->system_music_enable(); }

// A non-zero `music` selects the music switch, zero the sounds switch. An unchanged value returns
// before any hook runs. Turning a switch on starts audio if needed, and if that fails the switch
// is stored off instead. Audio output stops only when both switches end up off: turning sounds off
// while music is on keeps audio running.
void PConfig::set_system_switch(int music, int value) {
    int stored = music ? system->system_music_enable() : system->system_audio_enable();
    if (value == stored)
        return;
    if (value && !hooks->audio_running() && !hooks->start_audio()) {
        if (log_level > 0)
            log_printf(music ? "PConfig::SetSystemMusic() - unable to start audio.  Disabling.\n"
                             : "PConfig::SetSystemAudio() - unable to start audio.  Disabling.\n");
        value = 0;
    }
    int other = music ? system->system_audio_enable() : system->system_music_enable();
    if (!value && !other)
        hooks->stop_audio();
    if (music) {
        system->set_system_music_enable(value);
        hooks->set_music_suspended(!value);
        hooks->check_menu_item(switch_menu_for(system_switch::music), value);
    } else {
        system->set_system_audio_enable(value);
        hooks->mute_sound_effects(!value);
        hooks->check_menu_item(switch_menu_for(system_switch::sounds), value);
    }
}

void PConfig::SetSystemAudio(int value) { set_system_switch(0, value); }
void PConfig::SetSystemMusic(int value) { set_system_switch(1, value); }
