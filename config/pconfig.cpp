// PConfig: loading, switching, applying and saving character configurations.
#include "config/pconfig.h"

#include "config/character_config_file.h"
#include "core/log.h"
#include "core/system_config.h"

namespace {

struct value_to_menu {
    int value;
    int menu;
};

int menu_for(const value_to_menu *map, int count, int value, int otherwise) {
    for (int i = 0; i < count; i++)
        if (map[i].value == value)
            return map[i].menu;
    return otherwise;
}

#define COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

const value_to_menu theme_marks[] = {{0, 49}, {1, 53}, {40, 48}, {50, 50}, {60, 51}, {70, 52}, {80, 54}, {90, 55}};
const value_to_menu background_marks[] = {{0, 40}, {1, 44}, {40, 39}, {50, 41},
                                          {60, 42}, {70, 43}, {80, 45}, {90, 46}};
const value_to_menu style_marks[] = {{1, 57}, {2, 58}, {3, 59}, {4, 61}, {5, 60}};
const value_to_menu layout_marks[] = {{0, 7}, {1, 8}, {2, 9}};
const value_to_menu group_marks[] = {{1, 21}, {2, 20}};
const value_to_menu colour_marks[] = {{1, 66}, {2, 64}, {3, 65}};

// Check items that simply mirror a key.
const struct {
    int menu;
    config_key key;
} check_items[] = {
    {menu_group_inverted, ck_group_status_inverted_bars},
    {menu_hint_buttons, ck_hint_button_enable},
    {menu_direction_buttons, ck_direction_button_enable},
    {menu_fkey_buttons, ck_fkey_button_display},
    {menu_popup_display, ck_popup_display},
    {menu_hpbar, ck_hpbar_enable},
    {menu_status_bar, ck_status_bar},
    {menu_sky_bar, ck_sky_bar},
    {menu_exp_display, ck_exp_display},
    {menu_enemy_hpbar, ck_enemy_hpbar_enable},
    {menu_channel_window, ck_channel_window_enable},
    {menu_channel_dupe, ck_channel_window_dupe},
    {menu_colorflash, ck_colorflash_enable},
    {menu_tooltips, ck_button_tooltips},
    {menu_cmd_pushthrough, ck_cmd_pushthrough},
    {menu_cmd_separator, ck_cmd_separator},
    {menu_local_echo, ck_local_echo},
    {menu_keypad_walking, ck_keypad_walking},
    {menu_scrollbar, ck_mw_scrollbar_enable},
    {menu_locking_scrollback, ck_locking_scrollback_enable},
    {menu_url_hotlinking, ck_url_hotlinking},
    {menu_compact_mode, ck_compact_mode},
};

} // namespace

PConfig &PConfig::instance() {
    static PConfig manager;
    return manager;
}

PConfig::PConfig(pconfig_hooks *window_hooks, vesk_client_system_config *system_config)
    : hooks(window_hooks ? window_hooks : &empty_hooks),
      system(system_config ? system_config : &vesk_system_config()) {
    default_cfg = new_config_from_display();
    current_config = default_cfg.get();
}

void PConfig::set_hooks(pconfig_hooks *window_hooks) { hooks = window_hooks ? window_hooks : &empty_hooks; }

std::unique_ptr<character_config> PConfig::new_config_from_display() {
    std::string text_face, panel_face;
    int text_size = 10, panel_size = 10;
    hooks->current_text_font(text_face, text_size);
    hooks->current_panel_font(panel_face, panel_size);
    return std::make_unique<character_config>(text_face.c_str(), text_size, panel_face.c_str(), panel_size);
}

character_config *PConfig::get_or_load(const char *name) {
    if (!name || !*name)
        return default_cfg.get();
    if (loaded) {
        if (loaded->name_is(name)) {
            if (log_level > 1)
                log_printf("PConfig::get_or_load() - got already loaded config '%s'.\n", name);
            return loaded.get();
        }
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
    hooks->check_menu_item(menu_for(theme_marks, COUNT(theme_marks), c.get(ck_current_theme), 47), 1);
    hooks->check_menu_item(
        menu_for(background_marks, COUNT(background_marks), c.get(ck_current_background_theme), 38), 1);
    hooks->check_menu_item(menu_for(style_marks, COUNT(style_marks), c.get(ck_theme_bg_setting), 56), 1);
}

void PConfig::set_check_marks() {
    const character_config &c = *current_config;
    hooks->check_menu_item(menu_for(layout_marks, COUNT(layout_marks), c.get(ck_current_layout), 7), 1);
    hooks->check_menu_item(menu_for(group_marks, COUNT(group_marks), c.get(ck_group_status_display), 19), 1);
    for (const auto &item : check_items)
        hooks->check_menu_item(item.menu, c.get(item.key));
    hooks->check_menu_item(menu_system_audio, system->system_audio_enable());
    hooks->check_menu_item(menu_system_music, system->system_music_enable());
    set_theme_marks();
    hooks->check_menu_item(menu_for(colour_marks, COUNT(colour_marks), c.get(ck_font_colors_setting), 63), 1);
    hooks->check_menu_item(menu_automap_display, c.get(ck_automap_display));
    hooks->check_menu_item(menu_automap_docked, c.get(ck_automap_docked));
}

void PConfig::show_status_panels() {
    if (hooks->login_state() != 2)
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
    show_status_panels();
    hooks->request_relayout();
}

void PConfig::reset_to_defaults() {
    character_config &c = *current_config;
    c.load_defaults();
    hooks->check_menu_item(menu_cmd_pushthrough, c.get(ck_cmd_pushthrough));
    hooks->check_menu_item(menu_local_echo, c.get(ck_local_echo));
    hooks->check_menu_item(menu_cmd_separator, c.get(ck_cmd_separator));
    hooks->check_menu_item(menu_keypad_walking, c.get(ck_keypad_walking));
    hooks->apply_keypad_walking(c.get(ck_keypad_walking));
    hooks->check_menu_item(menu_locking_scrollback, c.get(ck_locking_scrollback_enable));
    hooks->check_menu_item(menu_url_hotlinking, c.get(ck_url_hotlinking));
    hooks->apply_url_hotlinking(c.get(ck_url_hotlinking));
    hooks->check_menu_item(menu_colorflash, c.get(ck_colorflash_enable));
    apply_to_window();
}

popup_geometry PConfig::lookup_popup(const char *popup_name) const {
    return current_config->popups.lookup(popup_name);
}

void PConfig::store_popup(const popup_geometry &entry) { current_config->popups.store(entry); }

int PConfig::system_audio_enable() const { return system->system_audio_enable(); }
int PConfig::system_music_enable() const { return system->system_music_enable(); }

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
        hooks->check_menu_item(menu_system_music, value);
    } else {
        system->set_system_audio_enable(value);
        hooks->mute_sound_effects(!value);
        hooks->check_menu_item(menu_system_audio, value);
    }
}

void PConfig::SetSystemAudio(int value) { set_system_switch(0, value); }
void PConfig::SetSystemMusic(int value) { set_system_switch(1, value); }
