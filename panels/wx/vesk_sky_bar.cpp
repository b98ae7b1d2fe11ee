// Sky strip window.
#include "panels/wx/vesk_sky_bar.h"

#include "core/random.h"

// The 21 by 19 size only lasts until the status bar's redraw moves this strip into the rectangle
// its layout reserves. The picture starts from process_random().
vesk_sky_bar::vesk_sky_bar(wxWindow *parent)
    : vesk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(21, 19), 0, "main sky bar"),
      sky(process_random()) {
    apply_tooltip_text();
}

void vesk_sky_bar::apply_tooltip_text() {
    const wxString tip = wxString::FromUTF8(sky.tooltip());
    set_tooltip(&tip);
}

// The tooltip is rebuilt before the repaint, so the hover text matches the sky now drawn.
void vesk_sky_bar::set_sky(int outdoors, int visible, int cloudy, int fourth, int minute) {
    sky.set_sky(outdoors, visible, cloudy, fourth, minute);
    apply_tooltip_text();
    refresh_window();
}

void vesk_sky_bar::redraw(bool) { refresh_window(); }

void vesk_sky_bar::render(vesk_bitmap &back_buffer) { sky.render(back_buffer); }
