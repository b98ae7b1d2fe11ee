// The sky strip inside the status bar: paints the sky picture and carries
// its tooltip.
#pragma once

#include "draw/wx/vesk_embedded_window.h"
#include "panels/sky_picture.h"

class vesk_sky_bar : public vesk_embedded_window {
  public:
    explicit vesk_sky_bar(wxWindow *parent);

    void set_sky(int outdoors, int visible, int cloudy, int fourth, int minute);
    const sky_picture &picture() const { return sky; }

    void redraw(bool size_changed) override;
    void render(vesk_bitmap &back_buffer) override;

  private:
    void apply_tooltip_text();
    sky_picture sky;
};
