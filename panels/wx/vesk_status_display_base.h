// Base of the two status panels: the border edges the main window gives, the
// border flash run by a 200 ms application timer, and a redraw when the panel
// font changes.
#pragma once

#include "draw/wx/vesk_embedded_window.h"
#include "panels/status_border.h"

#include <functional>

struct vesk_app_timer;

class vesk_status_display_base : public vesk_embedded_window {
  public:
    vesk_status_display_base(wxWindow *parent, const wxString &name);
    ~vesk_status_display_base() override;

    void panel_font_changed() override;
    // Blinks the border for about four seconds.
    void flash();
    void set_border_edges(int edges);
    // A click on the panel gives the keyboard back to the command line.
    std::function<void()> return_focus;

  protected:
    // The model's flash and edges.
    virtual status_flash &flash_state() = 0;
    virtual void apply_border_edges(int edges) = 0;
    // Shows the tooltip text (null: none) when it differs from the last one.
    void show_tooltip(const char *text);

  private:
    static void flash_tick(void *self, vesk_app_timer *timer);
    vesk_app_timer *flash_timer = nullptr;
    const char *shown_tooltip = nullptr;
};
