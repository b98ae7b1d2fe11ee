// Which setting each menu item shows and changes: the check items mirror a
// flag, the radio items select one value of a key, and two items mirror the
// system configuration's sound and music switches. The character
// configuration ticks the marks from this table and the main window's menu
// dispatch changes the settings from it.
#pragma once

#include "config/config_keys.h"
#include "config/menu_ids.h"

// The two switches of the system configuration that the Preferences menu
// shows next to the character's settings.
enum class system_switch { sounds, music };

enum class menu_setting_kind { check, radio, system_switch };

struct menu_setting {
    menu_id id;
    menu_setting_kind kind;
    config_key key;      // check and radio items
    int value;           // radio items: the value the item selects
    system_switch which; // system_switch items
};

extern const menu_setting menu_setting_table[];
extern const int menu_setting_count;

// The table entry of a menu item, or null for an item that is no setting.
const menu_setting *find_menu_setting(int id);
// The check item that mirrors a flag, or 0.
int check_menu_for(config_key key);
// The menu item of a switch.
int switch_menu_for(system_switch which);
// The radio item that shows `value` of `key`. A value that no item selects
// gives the first item of the key's group when `fallback`, otherwise 0.
int radio_menu_for(config_key key, int value, bool fallback);
