// Gauges strip window.
#include "panels/wx/vesk_status_display.h"

#include "draw/wx/vesk_font.h"

vesk_status_display::vesk_status_display(wxWindow *parent) : vesk_status_display_base(parent, "main status display") {
    Bind(wxEVT_MOTION, &vesk_status_display::on_mouse, this);
    Bind(wxEVT_ENTER_WINDOW, &vesk_status_display::on_mouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &vesk_status_display::on_mouse, this);
    Bind(wxEVT_LEFT_DOWN, &vesk_status_display::on_mouse, this);
    Hide();
}

// The switches change which gauges are laid out, so a full layout is needed, not only a repaint.
void vesk_status_display::switches_changed() { redraw(true); }

void vesk_status_display::redraw(bool) {
    const wxSize size = GetClientSize();
    gauges.lay_out(size.x, size.y, vesk_panel_font());
    refresh_window();
}

void vesk_status_display::render(vesk_bitmap &back_buffer) { gauges.render(back_buffer, vesk_panel_font()); }

// A left press first gives focus back to the command line. Leaving clears the tooltip; otherwise
// the gauge under the pointer supplies it, and that may be null.
void vesk_status_display::on_mouse(wxMouseEvent &event) {
    event.Skip();
    if (event.LeftDown() && return_focus)
        return_focus();
    show_tooltip(event.Leaving() ? nullptr : gauges.tooltip_at(event.GetX(), event.GetY()));
}
