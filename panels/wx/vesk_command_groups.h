// The three groups of command buttons the main window places: the movement
// pad, the eight function-key buttons and the column of twelve hint buttons.
#pragma once

#include "panels/button_groups.h"
#include "panels/wx/vesk_image_button.h"
#include "panels/wx/vesk_transparent_window.h"

class vesk_direction_buttons : public vesk_transparent_window {
  public:
    vesk_direction_buttons(wxWindow *parent, button_command_port *port);

    // The "dirs" value "on" / "off" (and any exits number: all on).
    void enable_all(bool on);
    // Movement index 0..9 in the "dirs" order; "Out" is never changed.
    void set_lit(int movement, bool lit);
    vesk_command_button *button(direction_pad_button which) { return buttons[which]; }

  protected:
    void visible_changed() override;
    void layout() override;

  private:
    vesk_command_button *buttons[direction_pad_count];
};

class vesk_fkey_button : public vesk_image_button {
  public:
    vesk_fkey_button(wxWindow *parent, int number, button_command_port *port);

    void rebuild_images() override;
    void panel_font_changed() override { rebuild_images(); }
    void button_theme_changed() override { rebuild_images(); }
    void configure(const fkey_setup &setup);
    void set_active(bool on);
    const std::string &key_name() const { return name; }
    const std::string &label() const { return label_text; }
    std::string accessible_name() const override { return label_text.empty() ? caption : caption + " " + label_text; }
    bool active() const { return active_flag; }
    bool configured() const { return configured_flag; }
    const fkey_label_lines &lines() const { return label_lines; }

  protected:
    void clicked() override;

  private:
    int number;
    std::string name;    // "f01".."f08": the command a click runs
    std::string caption; // "F1".."F8"
    std::string label_text;
    fkey_label_lines label_lines;
    bool active_flag = false, configured_flag = false;
    button_command_port *port;
};

class vesk_fkey_manager : public vesk_transparent_window {
  public:
    vesk_fkey_manager(wxWindow *parent, button_command_port *port);

    // A "bfN" tag.
    void setup_button(int number, const char *text);
    void set_all_active(bool on);
    int preferred_width(int row_height) const { return fkey_preferred_width(row_height); }
    vesk_fkey_button *button(int k) { return buttons[k]; }

  protected:
    void visible_changed() override;
    void layout() override;

  private:
    vesk_fkey_button *buttons[fkey_button_count];
};

class vesk_hint_buttons : public vesk_transparent_window {
  public:
    vesk_hint_buttons(wxWindow *parent, button_command_port *port);

    // A "bN" or "bNt" tag.
    void setup_button(int number, const char *tag, const char *text);
    // "bclear": every button reset and hidden.
    void clear();
    // One button set by the client itself (the Connect and Quit hints while
    // disconnected); index counts from 0.
    void set_client_button(int index, const char *label, const char *command, const char *tooltip);
    void flash();
    vesk_command_button *button(int index) { return buttons[index]; }

  protected:
    void visible_changed() override;
    void layout() override;

  private:
    void reset_button(int index);
    vesk_command_button *buttons[hint_button_count];
};
