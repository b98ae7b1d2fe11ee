// Character configuration record and its XML form.
#include "config/character_config.h"

#include "core/log.h"
#include "config/xml_reader.h"
#include "core/word_utils.h"
#include "config/xml_writer.h"

#include <cstdio>

namespace {

// Size of each tag and text buffer that the readers below place on the stack.
const int tag_buffer = 10000;

} // namespace

// Every key first gets its table default, then the two font sizes are overwritten by the given
// sizes. values is fully set, since the table has one row per key.
character_config::character_config(const char *font, int font_size, const char *button_font, int button_font_size) {
    for (const config_key_spec &spec : config_key_table)
        values[spec.key] = spec.default_value;
    store_text_font(font, font_size);
    store_button_font(button_font, button_font_size);
}

// Keys marked from_font (the two font sizes) keep their values. The automation list is also left
// as is.
void character_config::load_defaults() {
    for (const config_key_spec &spec : config_key_table)
        if (!spec.from_font)
            values[spec.key] = spec.default_value;
    if (!name.empty() && log_level > 2)
        log_printf("character_config::load_defaults %s\n", name.c_str());
}

// The name is kept. Assigning automation gives this list a fresh revision.
void character_config::copyfrom(const character_config &other) {
    if (log_level > 2)
        log_printf("character_config copyfrom %s = %s\n", name.c_str(), other.name.c_str());
    text_font = other.text_font;
    panel_font = other.panel_font;
    for (int i = 0; i < config_key_count; i++)
        values[i] = other.values[i];
    popups = other.popups;
    automation = other.automation;
}

// A null face is stored as an empty font name.
void character_config::store_text_font(const char *face, int size) {
    text_font = face ? face : "";
    values[ck_font_size] = size;
}

void character_config::store_button_font(const char *face, int size) {
    panel_font = face ? face : "";
    values[ck_button_font_size] = size;
}

// Passes each value through its key's check; for example, an out-of-range font size is replaced by
// that key's fallback.
void character_config::sanity_check_system_config() {
    if (log_level > 2)
        log_printf("character_config::sanity_check_system_config %s\n", name.c_str());
    for (const config_key_spec &spec : config_key_table)
        values[spec.key] = config_key_checked(spec, values[spec.key]);
}

// Keys of older files; 1 when the tag was one of them.
int character_config::read_legacy_key(const char *tag, vesk_xml_reader &reader) {
    int value = 0;
    // Reached only for tags the key table does not know. The current element is
    // "button_font_lsize", so this older tag never clashes with it. For example, a stored 8
    // becomes 10.
    if (word_equal(tag, "button_font_size")) {
        // Older files stored the size two points smaller.
        if (reader.read_data(&value))
            values[ck_button_font_size] = value + 2;
        return 1;
    }
    // Any nonzero value selects layout 1; zero selects layout 0.
    if (word_equal(tag, "use_new_layout")) {
        if (reader.read_data(&value))
            values[ck_current_layout] = value ? 1 : 0;
        return 1;
    }
    static const char *const schemes[] = {"bright_color_display", "zmud_color_display", "gmud_color_display"};
    // The scheme's position picks the setting: "zmud_color_display" with a nonzero value gives 2.
    // A zero value leaves the setting untouched.
    for (int i = 0; i < 3; i++) {
        if (word_equal(tag, schemes[i])) {
            if (reader.read_data(&value) && value)
                values[ck_font_colors_setting] = i + 1;
            // 1 is returned even when reading failed, so the caller does not skip the data a
            // second time.
            return 1;
        }
    }
    return 0;
}

// Appends one entry per "single_popup_window", even one with no known children. Other elements at
// this level are skipped.
void character_config::read_popup_list(vesk_xml_reader &reader) {
    char tag[tag_buffer];
    char text[tag_buffer];
    while (reader.read_tag(tag, sizeof tag)) {
        if (!word_equal(tag, "single_popup_window")) {
            reader.skip_data();
            continue;
        }
        popup_geometry entry;
        while (reader.read_tag(tag, sizeof tag)) {
            if (word_equal(tag, "name")) {
                if (reader.read_data(text, sizeof text))
                    entry.set_name(text);
            } else if (word_equal(tag, "x")) {
                reader.read_data(&entry.x);
            } else if (word_equal(tag, "y")) {
                reader.read_data(&entry.y);
            } else if (word_equal(tag, "width")) {
                reader.read_data(&entry.width);
            } else if (word_equal(tag, "height")) {
                reader.read_data(&entry.height);
            } else {
                reader.skip_data();
            }
        }
        popups.add_back(entry);
    }
}

// Nothing is reset here, so keys absent from the file keep their earlier values. Key values are
// stored as read and are corrected only by the check at the end.
void character_config::load_config_xml(vesk_xml_reader &reader) {
    char tag[tag_buffer];
    char text[tag_buffer];
    while (reader.read_tag(tag, sizeof tag)) {
        const config_key_spec *spec = find_config_key(tag);
        if (spec) {
            reader.read_data(&values[spec->key]);
        } else if (word_equal(tag, "name")) {
            if (reader.read_data(text, sizeof text))
                name = text;
        } else if (word_equal(tag, "font")) {
            if (reader.read_data(text, sizeof text))
                text_font = text;
        } else if (word_equal(tag, "button_font")) {
            if (reader.read_data(text, sizeof text))
                panel_font = text;
        } else if (word_equal(tag, "popup_window_list")) {
            read_popup_list(reader);
        } else if (word_equal(tag, "automation_list")) {
            automation.read_xml(reader);
        } else if (!read_legacy_key(tag, reader)) {
            reader.skip_data();
        }
    }
    if (log_level > 2)
        log_printf("character_config::load_config_xml got %s\n", name.c_str());
    // Runs once after all children, so every value read, legacy ones included, ends up in range.
    sanity_check_system_config();
}

void character_config::write_config_xml(vesk_xml_writer &writer) const {
    if (log_level > 2)
        log_printf("character_config::save_config_xml %s\n", name.c_str());
    writer.write_tag("single_config", 1);
    writer.write_leaf("name", name.c_str());
    writer.write_leaf("font", text_font.c_str());
    // The table is indexed by key here and below, so its rows must stand in key order. font_size
    // is written next to its font.
    writer.write_leaf(config_key_table[ck_font_size].element, values[ck_font_size]);
    writer.write_leaf("button_font", panel_font.c_str());
    // The loop starts at ck_button_font_size, so ck_font_size must be the only key before it; any
    // other key placed there would never be written.
    for (int i = ck_button_font_size; i < config_key_count; i++)
        writer.write_leaf(config_key_table[i].element, values[i]);
    writer.write_tag("popup_window_list", 1);
    for (const popup_geometry &entry : popups.all()) {
        writer.write_tag("single_popup_window", 1);
        writer.write_leaf("name", entry.name.c_str());
        writer.write_leaf("x", entry.x);
        writer.write_leaf("y", entry.y);
        writer.write_leaf("width", entry.width);
        writer.write_leaf("height", entry.height);
        writer.end_tag("single_popup_window", 1);
    }
    writer.end_tag("popup_window_list", 1);
    // An empty automation list writes no element at all.
    if (!automation.all().empty())
        automation.write_xml(writer);
    writer.end_tag("single_config", 1);
}
