// "main input window": a black panel with a bevelled edge that holds the
// command line two pixels in from its sides.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

class vesk_input_window : public wxPanel {
  public:
    explicit vesk_input_window(wxWindow *parent);
    void set_child(wxWindow *child) { input = child; }
    void flash_frame();

  private:
    void on_size(wxSizeEvent &event);
    void on_paint(wxPaintEvent &event);
    void on_flash(wxTimerEvent &event);

    wxWindow *input = nullptr;
    wxTimer flash_timer;
    int flashes_left = 0;
};
