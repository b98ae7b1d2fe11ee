// Group display window.
#include "panels/wx/vesk_group_display.h"

#include "draw/wx/vesk_font.h"
#include "panels/themes.h"

vesk_group_display::vesk_group_display(wxWindow *parent)
    : vesk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(160, 20), 0, "main group display") {
    // The model is measured with the panel font before any block arrives, and the window stays
    // hidden until the main window's layout shows it.
    group.measure(vesk_panel_font());
    Bind(wxEVT_MOTION, &vesk_group_display::on_mouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &vesk_group_display::on_mouse, this);
    Bind(wxEVT_LEFT_DOWN, &vesk_group_display::on_mouse, this);
    Hide();
}

void vesk_group_display::set_options(int display_option, bool inverted) {
    group.set_options(display_option, inverted);
    refresh_window();
}

bool vesk_group_display::update(const char *data, int length, int display_option, bool inverted) {
    group.set_options(display_option, inverted);
    // A block with no members hides the panel and reports false without resizing it.
    if (!group.update(data, length)) {
        Hide();
        return false;
    }
    // With the option off the panel is hidden, but its height is still fitted so wanted_height and
    // the window agree.
    if (display_option == 0)
        Hide();
    fit_height();
    refresh_window();
    return true;
}

void vesk_group_display::clear() {
    group.clear();
    Hide();
}

void vesk_group_display::fit_height() {
    const wxRect r = GetRect();
    const int height = group.panel_height();
    if (height == r.height)
        return;
    // When anchored at the bottom the bottom edge stays put: at y 100 with height 40, a new height
    // of 60 gives y 80.
    const int y = anchored_bottom ? r.y + r.height - height : r.y;
    set_window_rect(r.x, y, r.width, height);
}

void vesk_group_display::panel_font_changed() {
    group.measure(vesk_panel_font());
    fit_height();
    refresh_window();
}

void vesk_group_display::redraw(bool) { refresh_window(); }

void vesk_group_display::render(vesk_bitmap &back_buffer) {
    group.render(back_buffer, vesk_panel_font(), current_button_theme().colour(theme_slot::accent));
}

void vesk_group_display::on_mouse(wxMouseEvent &event) {
    // Skip lets the event go on to the default handling as well.
    event.Skip();
    if (event.LeftDown()) {
        if (return_focus)
            return_focus();
        return;
    }
    std::string tip;
    // Leaving the window leaves the tip empty, which removes the tooltip; it is set again only
    // when the text under the pointer changes.
    if (!event.Leaving())
        group.tooltip_at(event.GetY(), tip);
    if (tip == shown_tooltip)
        return;
    shown_tooltip = tip;
    if (tip.empty()) {
        set_tooltip(nullptr);
    } else {
        const wxString text = wxString::FromUTF8(tip.c_str());
        set_tooltip(&text);
    }
}
