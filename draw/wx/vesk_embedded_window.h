// Base of every custom-drawn child window: a back buffer (a vesk_bitmap the
// size of the window) that the subclass renders into and that is put on the
// screen as it is, through a cairo image surface over the same pixels.
#pragma once

#include "draw/vesk_bitmap.h"

#include <memory>
#include <wx/window.h>

typedef struct _cairo_surface cairo_surface_t;

class vesk_embedded_window : public wxWindow {
  public:
    vesk_embedded_window(wxWindow *parent, wxWindowID id = wxID_ANY, const wxPoint &pos = wxDefaultPosition,
                         const wxSize &size = wxDefaultSize, long style = 0,
                         const wxString &name = "vesk_embedded_window");
    ~vesk_embedded_window() override;

    virtual void redraw(bool size_changed) = 0;
    virtual void render(vesk_bitmap &back_buffer) = 0;
    virtual void panel_font_changed() {}
    virtual void button_theme_changed() {}
    virtual void text_font_changed() {}
    virtual void unused_notification() {}
    virtual void set_window_size(int width, int height);
    virtual void set_window_rect(int x, int y, int width, int height);
    virtual void force_redraw() { redraw(true); }

    void set_tooltip(const wxString *text);
    static void refresh_all_tooltips();
    static void set_tooltips_enabled(bool on);
    void refresh_window() { Refresh(false); }
    vesk_bitmap *back_buffer() { return back.get(); }

    // Calls a notification on every registered window (a snapshot, so a
    // window may go away during the walk).
    static void broadcast(void (vesk_embedded_window::*notification)());

  private:
    bool replace_back_buffer(int width, int height);
    void move_to_window_image();
    void apply_tooltip();
    void on_paint(wxPaintEvent &event);
    void on_size(wxSizeEvent &event);

    wxString tooltip;
    bool constructed = false;
    std::unique_ptr<vesk_bitmap> back;
    cairo_surface_t *surface = nullptr;
    // The back buffer lies in an image made for the window (or that was tried).
    bool on_window_image = false;
};
