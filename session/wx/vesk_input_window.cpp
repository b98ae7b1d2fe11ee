// The input window around the command line.
#include "session/wx/vesk_input_window.h"

#include <wx/dcbuffer.h>

vesk_input_window::vesk_input_window(wxWindow *parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "main input window"),
      flash_timer(this) {
    SetBackgroundColour(*wxBLACK);
    // on_paint covers all it is asked for: no erasing before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_SIZE, &vesk_input_window::on_size, this);
    Bind(wxEVT_PAINT, &vesk_input_window::on_paint, this);
    Bind(wxEVT_TIMER, &vesk_input_window::on_flash, this);
}

void vesk_input_window::on_size(wxSizeEvent &event) {
    wxSize size = GetClientSize();
    if (input)
        input->SetSize(2, 1, size.x > 4 ? size.x - 4 : 1, size.y > 2 ? size.y - 2 : 1);
    Refresh();
    event.Skip();
}

void vesk_input_window::on_paint(wxPaintEvent &) {
    // The toolkit paints the panel under the command line at every blink of
    // its caret; the bevel lies outside the command line, and the drawing
    // context costs more than the caret, so a paint the command line covers
    // makes none.
    if (input && input->IsShown()) {
        wxRegion uncovered = GetUpdateRegion();
        uncovered.Subtract(input->GetRect());
        if (uncovered.IsEmpty())
            return;
    }
    wxPaintDC dc(this);
    wxSize size = GetClientSize();
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // Bevel: light top and left, dark bottom and right; one colour while flashing.
    wxColour light(160, 160, 160), dark(64, 64, 64);
    if (flashes_left > 0)
        light = dark = (flashes_left % 2) ? *wxWHITE : *wxBLACK;
    dc.SetPen(wxPen(light));
    dc.DrawLine(0, 0, size.x, 0);
    dc.DrawLine(0, 0, 0, size.y);
    dc.SetPen(wxPen(dark));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
}

void vesk_input_window::flash_frame() {
    flashes_left = 20;
    flash_timer.Start(200);
}

void vesk_input_window::on_flash(wxTimerEvent &) {
    if (--flashes_left <= 0)
        flash_timer.Stop();
    Refresh();
}
