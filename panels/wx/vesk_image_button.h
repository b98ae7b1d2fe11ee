// The client's own buttons: vesk_image_button shows one of five pictures for
// its state; vesk_button draws them from its label and the button theme;
// newbie_flashable_button can flash its frame; vesk_command_button runs a
// command line when clicked.
#pragma once

#include "draw/wx/vesk_embedded_window.h"
#include "panels/button_command_port.h"
#include "panels/button_images.h"

#include <string>

struct vesk_app_timer;

class vesk_image_button : public vesk_embedded_window {
  public:
    vesk_image_button(wxWindow *parent, const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxSize(20, 20));

    void redraw(bool size_changed) override;
    void render(vesk_bitmap &back_buffer) override;
    bool Show(bool show = true) override;
    // Draws the five pictures again (label, style, size, font or theme changed).
    virtual void rebuild_images() {}

    void set_enabled(bool on);
    bool is_enabled() const { return model.state != image_button_state::disabled; }
    // 0 released, 1 pressed (toggle buttons and popups).
    void set_pressed(int pressed);
    void set_toggle_mode(bool on) { model.toggle = on; }
    void set_image(button_image_index which, const vesk_bitmap &picture);
    const image_button_state &state() const { return model; }
    button_image_index shown_image() const { return model.image(images); }
    // What a screen reader calls the button.
    virtual std::string accessible_name() const { return std::string(); }

  protected:
    virtual void clicked() {}
    // Drawn over the picture (the flash frame).
    virtual void draw_over(vesk_bitmap &) {}
    // Mouse handling; the tab buttons replace it.
    virtual void on_mouse(wxMouseEvent &event);
    void apply(const image_button_state::outcome &outcome);

    image_button_state model;
    button_image_set images;
};

class vesk_button : public vesk_image_button {
  public:
    using vesk_image_button::vesk_image_button;

    void rebuild_images() override;
    void panel_font_changed() override { rebuild_images(); }
    void button_theme_changed() override { rebuild_images(); }
    void set_label(const char *text);
    void set_style(bool lit);
    void set_alignment(int value) {
        alignment = value;
        rebuild_images();
    }
    const std::string &label() const { return label_text; }
    std::string accessible_name() const override { return label_text; }
    bool lit() const { return lit_style; }

  protected:
    bool lit_style = true;
    int alignment = 0;
    std::string label_text;
};

class newbie_flashable_button : public vesk_button {
  public:
    using vesk_button::vesk_button;
    ~newbie_flashable_button() override;

    // 200 ms, twenty firings, white and black frame in turn.
    void flash();
    int flash_state() const { return flash_value; }

  protected:
    void draw_over(vesk_bitmap &back) override;

  private:
    static void flash_tick(void *user_data, vesk_app_timer *timer);
    vesk_app_timer *flash_timer = nullptr;
    int flash_value = 0;
};

class vesk_command_button : public newbie_flashable_button {
  public:
    vesk_command_button(wxWindow *parent, button_command_port *port);

    void set_command(const char *text, button_command_source source);
    const std::string &command() const { return command_text; }
    button_command_source source() const { return command_source; }

  protected:
    void clicked() override;

  private:
    button_command_port *port;
    std::string command_text;
    button_command_source command_source = button_command_source::client;
};
