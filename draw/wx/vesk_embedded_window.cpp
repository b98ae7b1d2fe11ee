// Embedded window: back buffer, zero-conversion blit, registry, tooltips.
#include "draw/wx/vesk_embedded_window.h"

#include "core/log.h"

#include <algorithm>
#include <utility>
#include <cairo.h>
#include <vector>
#include <wx/dcclient.h>
#include <wx/tooltip.h>

namespace {

std::vector<vesk_embedded_window *> &registry() {
    static std::vector<vesk_embedded_window *> windows;
    return windows;
}

bool tooltips_enabled = true;

} // namespace

vesk_embedded_window::vesk_embedded_window(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size,
                                           long style, const wxString &name)
    : wxWindow(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    replace_back_buffer(size.GetWidth(), size.GetHeight());
    registry().push_back(this);
    Bind(wxEVT_PAINT, &vesk_embedded_window::on_paint, this);
    Bind(wxEVT_SIZE, &vesk_embedded_window::on_size, this);
    constructed = true;
}

vesk_embedded_window::~vesk_embedded_window() {
    auto &r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    if (surface)
        cairo_surface_destroy(surface);
}

bool vesk_embedded_window::replace_back_buffer(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (back && back->width() == width && back->height() == height)
        return false;
    if (surface)
        cairo_surface_destroy(surface);
    surface = nullptr;
    back = std::make_unique<vesk_bitmap>(width, height);
    if (!back->has_pixels()) {
        back.reset();
        return true;
    }
    // Our pixel words are exactly cairo's RGB24 layout: the surface shares
    // the buffer, so painting is a plain copy to the screen.
    surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(const_cast<uint32_t *>(std::as_const(*back).data())), CAIRO_FORMAT_RGB24,
        width, height, back->stride_bytes());
    return true;
}

void vesk_embedded_window::set_window_size(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool replaced = replace_back_buffer(width, height);
    SetSize(width, height);
    redraw(replaced);
}

void vesk_embedded_window::set_window_rect(int x, int y, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool replaced = replace_back_buffer(width, height);
    SetSize(x, y, width, height);
    redraw(replaced);
}

void vesk_embedded_window::on_size(wxSizeEvent &event) {
    const wxSize s = GetClientSize();
    if (replace_back_buffer(s.GetWidth(), s.GetHeight()))
        redraw(true);
    event.Skip();
}

void vesk_embedded_window::on_paint(wxPaintEvent &) {
    if (!IsShown() || !back) {
        wxPaintDC dc(this);
        return;
    }
    render(*back);
    // The toolkit's own context of this paint, clipped to the region asked
    // for, takes the blit as it is: a paint DC over it would cost more to make
    // (fonts, pens, theme look-ups) than the text display's repaint.
    cairo_t *cr = GTKPaintContext();
    if (cr && surface) {
        cairo_surface_mark_dirty(surface);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    wxPaintDC dc(this);
    if (log_level >= 2)
        log_printf("Error in vesk_embedded_window::on_paint(), no cairo context.\n");
}

void vesk_embedded_window::apply_tooltip() {
    if (tooltips_enabled && constructed && !tooltip.empty())
        SetToolTip(tooltip);
    else
        UnsetToolTip();
}

void vesk_embedded_window::set_tooltip(const wxString *text) {
    tooltip = text ? *text : wxString();
    apply_tooltip();
}

void vesk_embedded_window::refresh_all_tooltips() {
    std::vector<vesk_embedded_window *> snapshot = registry();
    for (auto *w : snapshot)
        w->apply_tooltip();
}

void vesk_embedded_window::set_tooltips_enabled(bool on) {
    tooltips_enabled = on;
    refresh_all_tooltips();
}

void vesk_embedded_window::broadcast(void (vesk_embedded_window::*notification)()) {
    std::vector<vesk_embedded_window *> snapshot = registry();
    for (auto *w : snapshot)
        if (std::find(registry().begin(), registry().end(), w) != registry().end())
            (w->*notification)();
}
