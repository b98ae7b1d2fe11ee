// What each menu item of the main window does, without the toolkit: the
// items that are settings change them through the one menu-to-setting table
// of the character configuration; the others run the action this table names.
// The window forwards its menu events to main_window_logic::run_menu.
#pragma once

#include "config/automation_rules.h"
#include "config/menu_ids.h"
#include "session/exit_decision.h"

enum class menu_action {
    none,
    change_setting, // check, radio and switch items: the setting table says which
    file_connect,
    file_disconnect,
    save_logfile,
    save_and_quit,
    verify_exit,
    clear_scrollback,
    default_preferences,
    default_colours,
    font_size,   // argument: +1 bigger, -1 smaller
    choose_font, // argument: 1 text font, 0 panel font
    automap,
    docked_map,
    map_cell_size, // argument: cell size in pixels
    map_zoom,      // argument: +1 in, -1 out
    web_page,
    keyboard_help,
    ingame_help, // argument: 1 for the longer list
    about,
    find,             // the scrollback search bar
    high_contrast,    // the high-contrast preset on or off
    automation_rules, // the dialog that edits highlights, gags, triggers and aliases
    speak_status,     // the status values, spoken
};

struct menu_command {
    menu_action action;
    int argument;
};

// The command of a menu id; {none, 0} for an id without one.
menu_command menu_command_for(int id);

// What the menu's actions need of the window itself.
class menu_window_port {
  public:
    virtual ~menu_window_port() = default;
    virtual void check_menu_item(int id, int on) = 0;
    // Raises the dialog an exit or disconnect decision asks for.
    virtual void show_outcome(exit_outcome outcome) = 0;
    virtual void save_logfile() = 0;
    virtual void change_text_font_size(int step) = 0;
    virtual void choose_font(bool text_font) = 0;
    virtual void apply_keypad_walking(int on) = 0;
    // The theme's colours changed: repaint the background.
    virtual void repaint_background() = 0;
    // The automap panel; until it is built these do nothing.
    virtual void automap_redock() {}
    virtual void automap_cell_size(int) {}
    virtual void automap_zoom(int) {}
    // The scrollback search bar.
    virtual void open_search() {}
    // The rules dialog over a copy of the character's rules.
    virtual void edit_automation_rules(const automation_rule_list &) {}
    // Speaks the status values.
    virtual void speak_status() {}
};
