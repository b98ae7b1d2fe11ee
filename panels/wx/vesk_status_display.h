// The gauges strip window: holds the model, lays it out on resize, paints
// it and shows the tooltip of the gauge under the pointer.
#pragma once

#include "panels/status_display_model.h"
#include "panels/wx/vesk_status_display_base.h"

class vesk_status_display : public vesk_status_display_base {
  public:
    explicit vesk_status_display(wxWindow *parent);

    status_display_model &model() { return gauges; }
    // After a change of the model's switches: lays out and repaints.
    void switches_changed();

    void redraw(bool size_changed) override;
    void render(vesk_bitmap &back_buffer) override;

  protected:
    status_flash &flash_state() override { return gauges.flash(); }
    void apply_border_edges(int edges) override { gauges.set_border_edges(edges); }

  private:
    void on_mouse(wxMouseEvent &event);
    status_display_model gauges;
};
