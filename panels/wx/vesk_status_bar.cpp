// Status bar window.
#include "panels/wx/vesk_status_bar.h"

#include "draw/wx/vesk_builtin_bitmaps.h"
#include "draw/wx/vesk_font.h"
#include "panels/wx/vesk_sky_bar.h"

namespace {
// Index 0 is the padlock. The entries after it are the status icons in model order, which is how
// the constructor splits them into pictures.
const char *const image_names[1 + status_bar_model::icon_count] = {
    "padlock", "affect_no_fighting", "affect_sleep", "affect_red_hand", "affect_blue_hand", "affect_green_hand",
};
}

// owned_images keeps the bitmaps alive, and pictures only borrows raw pointers into them for the
// model's render. The bar starts hidden.
vesk_status_bar::vesk_status_bar(wxWindow *parent) : vesk_status_display_base(parent, "main status bar") {
    for (int i = 0; i < 1 + status_bar_model::icon_count; i++)
        owned_images[i] = load_builtin_bitmap(image_names[i]);
    pictures.padlock = owned_images[0].get();
    for (int i = 0; i < status_bar_model::icon_count; i++)
        pictures.icons[i] = owned_images[1 + i].get();
    sky = new vesk_sky_bar(this);
    Bind(wxEVT_MOTION, &vesk_status_bar::on_mouse, this);
    Bind(wxEVT_LEFT_DOWN, &vesk_status_bar::on_mouse, this);
    Bind(wxEVT_LEFT_UP, &vesk_status_bar::on_mouse, this);
    Bind(wxEVT_ENTER_WINDOW, &vesk_status_bar::on_mouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &vesk_status_bar::on_mouse, this);
    Hide();
}

// The sky strip is destroyed explicitly and the pointer is cleared.
vesk_status_bar::~vesk_status_bar() {
    if (sky)
        sky->Destroy();
    sky = nullptr;
}

// The time text goes to the model and the sky values go to the strip, which refreshes itself. This
// bar then repaints for the new time.
void vesk_status_bar::set_sky_and_time(int outdoors, int visible, int cloudy, int fourth, int minute,
                                       const char *time_text) {
    bar.set_time_text(time_text);
    sky->set_sky(outdoors, visible, cloudy, fourth, minute);
    refresh_window();
}

void vesk_status_bar::set_icons(const int *flags) {
    bar.set_icons(flags);
    refresh_window();
}

void vesk_status_bar::set_ping(int milliseconds) {
    bar.set_ping(milliseconds);
    refresh_window();
}

// The model is cleared and the bar hidden. The strip's own visibility is still set, so it is right
// when the bar is shown again.
void vesk_status_bar::reset_status(bool sky_bar_shown) {
    bar.reset();
    Hide();
    show_sky_bar(sky_bar_shown);
    refresh_window();
}

void vesk_status_bar::show_sky_bar(bool on) { sky->Show(on); }

// The model lays out for the client size and panel font. The sky child window is then moved into
// the rectangle that layout set aside for it.
void vesk_status_bar::redraw(bool) {
    const wxSize size = GetClientSize();
    bar.lay_out(size.x, size.y, vesk_panel_font());
    const auto &l = bar.layout();
    sky->set_window_rect(l.sky_x, l.sky_y, l.sky_width, l.sky_height);
    refresh_window();
}

void vesk_status_bar::render(vesk_bitmap &back_buffer) {
    bar.render(back_buffer, vesk_panel_font(), pictures, locked());
}

// Skip lets other handlers see the event as well. When scroll_locked is unset, locked() is false,
// so the padlock never reads as locked.
void vesk_status_bar::on_mouse(wxMouseEvent &event) {
    event.Skip();
    const auto result = bar.pointer(event.GetX(), event.LeftDown(), locked());
    if (event.LeftDown() && return_focus)
        return_focus();
    // A click the model maps to unlocking runs the callback and repaints, so the padlock is
    // redrawn, and it returns before the tooltip is updated.
    if (result.action == status_bar_model::pointer_action::unlock_scrolling) {
        if (unlock_scrolling)
            unlock_scrolling();
        refresh_window();
        return;
    }
    // show_tooltip ignores a repeat of the same text pointer.
    show_tooltip(result.tooltip);
}
