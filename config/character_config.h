// One character's display and input settings: fonts, the keyed values of the
// key table and the popup geometry list, with their XML form.
#pragma once

#include "config/automation_rules.h"
#include "config/config_keys.h"
#include "config/popup_geometry.h"

#include <string>

class vesk_xml_reader;
class vesk_xml_writer;

class character_config {
  public:
    // Defaults for every key; fonts as given (the display's current fonts).
    character_config(const char *font, int font_size, const char *button_font, int button_font_size);

    // Defaults for every key except name, fonts and popup list.
    void load_defaults();
    // Everything except the name.
    void copyfrom(const character_config &other);
    // Reads the children of a "single_config" element, then checks ranges.
    void load_config_xml(vesk_xml_reader &reader);
    // Writes "char_configs/<name>.cfg"; 1 when the file is in place. A failed
    // save leaves the previous file whole.
    int save_config_xml() const;
    // The "single_config" element.
    void write_config_xml(vesk_xml_writer &writer) const;
    void sanity_check_system_config();

    int name_is(const char *text) const { return name == (text ? text : ""); }
    void set_name(const char *text) { name = text ? text : ""; }
    const std::string &get_name() const { return name; }

    int get(config_key key) const { return values[key]; }
    void set(config_key key, int value) { values[key] = value; }
    const std::string &font() const { return text_font; }
    const std::string &button_font() const { return panel_font; }
    void store_text_font(const char *face, int size);
    void store_button_font(const char *face, int size);

    popup_geometry_list popups;
    automation_rule_list automation;

  private:
    std::string name;
    std::string text_font;
    std::string panel_font;
    int values[config_key_count];

    void read_popup_list(vesk_xml_reader &reader);
    int read_legacy_key(const char *tag, vesk_xml_reader &reader);
};
