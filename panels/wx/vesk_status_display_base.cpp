// Border, flash timer and font change of the status panels.
#include "panels/wx/vesk_status_display_base.h"

#include "core/app_timer.h"

vesk_status_display_base::vesk_status_display_base(wxWindow *parent, const wxString &name)
    : vesk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), 0, name) {}

// A flash still running owns a timer whose user data is this panel, so the timer is freed here.
vesk_status_display_base::~vesk_status_display_base() {
    if (flash_timer)
        app_timer_free(flash_timer);
}

void vesk_status_display_base::panel_font_changed() {
    force_redraw();
    refresh_window();
}

void vesk_status_display_base::set_border_edges(int edges) {
    apply_border_edges(edges);
    refresh_window();
}

// The timer is made once and kept while it runs. A second flash during a flash reuses it and
// restarts the model's flash.
void vesk_status_display_base::flash() {
    if (!flash_timer) {
        flash_timer = app_timer_create();
        flash_timer->user_data = this;
        flash_timer->callback = flash_tick;
    }
    flash_state().start();
    // It fires flash_firings times, flash_period_ms apart.
    app_timer_start_count(flash_timer, status_flash::flash_firings, status_flash::flash_period_ms);
}

// Each firing advances the model. When tick reports the end, the timer is freed and the pointer
// cleared, so the next flash creates a new one. Every firing repaints, including the last.
void vesk_status_display_base::flash_tick(void *self, vesk_app_timer *timer) {
    auto *panel = static_cast<vesk_status_display_base *>(self);
    if (panel->flash_state().tick()) {
        app_timer_free(timer);
        panel->flash_timer = nullptr;
    }
    panel->refresh_window();
}

// The comparison is of pointers, so equal text at another address is set again.
void vesk_status_display_base::show_tooltip(const char *text) {
    if (text == shown_tooltip)
        return;
    shown_tooltip = text;
    if (!text) {
        set_tooltip(nullptr);
        return;
    }
    const wxString tip = wxString::FromUTF8(text);
    set_tooltip(&tip);
}
