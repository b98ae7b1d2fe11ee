// The status bar window: icons, sky strip, time of day, ping and padlock.
// The main window tells it whether the main display is scroll-locked and
// how to unlock it; everything else is the model's.
#pragma once

#include "panels/status_bar_model.h"
#include "panels/wx/vesk_status_display_base.h"

#include <functional>
#include <memory>

class vesk_sky_bar;

class vesk_status_bar : public vesk_status_display_base {
  public:
    explicit vesk_status_bar(wxWindow *parent);
    ~vesk_status_bar() override;

    // Whether the main display is scroll-locked, and how to unlock it.
    std::function<bool()> scroll_locked;
    std::function<void()> unlock_scrolling;

    void set_sky_and_time(int outdoors, int visible, int cloudy, int fourth, int minute, const char *time_text);
    void set_icons(const int *flags);
    void set_ping(int milliseconds);
    void reset_status(bool sky_bar_shown);
    void show_sky_bar(bool on);
    status_bar_model &model() { return bar; }
    vesk_sky_bar *sky_bar() { return sky; }

    void redraw(bool size_changed) override;
    void render(vesk_bitmap &back_buffer) override;

  protected:
    status_flash &flash_state() override { return bar.flash(); }
    void apply_border_edges(int edges) override { bar.set_border_edges(edges); }

  private:
    void on_mouse(wxMouseEvent &event);
    bool locked() const { return scroll_locked && scroll_locked(); }

    status_bar_model bar;
    status_bar_model::images pictures;
    std::unique_ptr<vesk_bitmap> owned_images[1 + status_bar_model::icon_count];
    vesk_sky_bar *sky = nullptr;
};
