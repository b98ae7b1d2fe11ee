// The scrollback window: paints the text control model into its back
// buffer, owns the scroll bar and timers, and turns mouse events into
// model calls.
#pragma once

#include "draw/wx/vesk_embedded_window.h"
#include "text/vesk_textctrl_core.h"

#include <wx/scrolbar.h>
#include <wx/timer.h>

struct vesk_app_timer;

class vesk_textctrl : public vesk_embedded_window, public vesk_textctrl_host {
  public:
    vesk_textctrl(wxWindow *parent, wxWindowID id = wxID_ANY, const wxPoint &pos = wxDefaultPosition,
                  const wxSize &size = wxDefaultSize);
    ~vesk_textctrl() override;

    void redraw(bool size_changed) override;
    void render(vesk_bitmap &back_buffer) override;
    void text_font_changed() override;

    // Handlers a subclass supplies; the base only logs.
    void handle_url_click(const std::string &url) override;
    void handle_middle_mouse_click() override;
    void notify_scroll_lock_change(int following) override;

    void add_text(const char *text) { core.add_text(text); }
    void set_colours(const vesk_rgb &fg, const vesk_rgb &bg) { core.set_colours(fg, bg); }
    void clear_all() { core.clear_all(); }
    void set_linewrap(bool on);
    void set_scrollbar_visible(bool on);
    bool scrollbar_visible() const { return scrollbar->IsShown(); }
    void set_url_linking(bool on) { core.set_url_linking(on); }
    void follow_bottom() { core.follow_bottom(); }
    void parse_colorflash(const char *text) { core.parse_colorflash(text); }
    void flash() { core.flash(); }
    // Repaints after new text (once per tick, by the owner).
    void text_changed();
    vesk_textctrl_core &model() { return core; }

  protected:
    vesk_textctrl_core core{this};

  private:
    // vesk_textctrl_host
    void request_refresh() override { Refresh(false); }
    void set_scrollbar(int position, int thumb, int range) override;
    void set_clipboard_text(const std::string &text) override;
    void capture_mouse(bool on) override;
    void start_timer(timer_id id, int interval_ms, int count) override;
    void stop_timer(timer_id id) override;
    bool timer_running(timer_id id) override;

    void apply_font();
    void apply_scrollbar();
    void on_mouse(wxMouseEvent &event);
    void on_capture_lost(wxMouseCaptureLostEvent &event);
    void on_scroll(wxScrollEvent &event);
    static void timer_callback(void *user_data, vesk_app_timer *timer);

    struct timer_slot {
        vesk_textctrl *owner;
        int id;
        vesk_app_timer *timer;
    };
    // What the scroll bar should show and what it shows. The toolkit lays the
    // bar out again on every change, which costs more than drawing the new
    // text; while text streams in, range changes are shown at most every
    // scrollbar_interval_ms (the timer shows the last one).
    struct scrollbar_values {
        int position = -1, thumb = -1, range = -1;
        bool operator==(const scrollbar_values &o) const {
            return position == o.position && thumb == o.thumb && range == o.range;
        }
    };
    static const int scrollbar_interval_ms = 100;
    wxScrollBar *scrollbar;
    scrollbar_values scrollbar_wanted, scrollbar_shown;
    wxLongLong scrollbar_shown_at = 0;
    wxTimer scrollbar_timer;
    timer_slot timers[3];
    bool private_font = false;
};

// Clipboard helpers (also used by the command line).
int set_clipboard_data(const wxString &text);
int get_clipboard_data(wxString &out);
