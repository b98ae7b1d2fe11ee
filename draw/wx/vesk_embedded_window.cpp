// Embedded window: back buffer, zero-conversion blit, registry, tooltips.
#include "draw/wx/vesk_embedded_window.h"

#include "core/log.h"

#include <algorithm>
#include <utility>
#include <cairo.h>
#include <gdk/gdk.h>
#include <vector>
#include <wx/dcclient.h>
#include <wx/tooltip.h>

namespace {

std::vector<vesk_embedded_window *> &registry() {
    static std::vector<vesk_embedded_window *> windows;
    return windows;
}

bool tooltips_enabled = true;

// An image surface made for the window: on a display server that shares
// memory with its clients it lies in such memory, so putting it on the screen
// copies nothing on this side. Null unless its pixels are laid out as the back
// buffer's (32-bit words, rows without a gap).
cairo_surface_t *window_image(GdkWindow *window, int width, int height) {
    if (!window)
        return nullptr;
    cairo_surface_t *image = gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_RGB24, width, height, 1);
    if (image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 &&
        cairo_image_surface_get_stride(image) == width * 4 && cairo_image_surface_get_data(image))
        return image;
    if (image)
        cairo_surface_destroy(image);
    return nullptr;
}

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
    back.reset();
    if (surface)
        cairo_surface_destroy(surface);
    surface = window_image(GTKGetDrawingWindow(), width, height);
    on_window_image = surface != nullptr;
    if (surface) {
        auto *words = reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(surface));
        back = std::make_unique<vesk_bitmap>(width, height, vesk_bitmap::borrowed_pixels{words});
        cairo_surface_mark_dirty(surface);
        return true;
    }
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

// A back buffer made before the window had its display-side window moves,
// picture and all, into an image made for the window.
void vesk_embedded_window::move_to_window_image() {
    cairo_surface_t *image = window_image(GTKGetDrawingWindow(), back->width(), back->height());
    on_window_image = true; // tried once
    if (!image)
        return;
    auto *words = reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(image));
    auto moved = std::make_unique<vesk_bitmap>(back->width(), back->height(), vesk_bitmap::borrowed_pixels{words});
    moved->DrawBitmapIgnoreAlpha(*back, 0, 0);
    back = std::move(moved);
    cairo_surface_destroy(surface);
    surface = image;
    cairo_surface_mark_dirty(surface);
}

void vesk_embedded_window::on_paint(wxPaintEvent &) {
    if (!IsShown() || !back) {
        wxPaintDC dc(this);
        return;
    }
    if (!on_window_image)
        move_to_window_image();
    // The display server may still be reading the last picture out of shared
    // memory: wait for it before drawing over it.
    if (surface)
        cairo_surface_flush(surface);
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
