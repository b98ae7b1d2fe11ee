// The scrollback window's toolkit side.
#include "text/wx/vesk_textctrl.h"

#include "core/app_timer.h"
#include "core/log.h"
#include "draw/wx/vesk_font.h"
#include "text/clipboard_policy.h"
#include "text/display_text.h"

#include <wx/clipbrd.h>
#include <wx/utils.h>

vesk_textctrl::vesk_textctrl(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size)
    : vesk_embedded_window(parent, id, pos, size) {
    // The scroll bar is a child window; its place and height are set in redraw(), and it is
    // counted in the text width only while shown.
    scrollbar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    // Flash, frame-flash and auto-scroll timers run on the application
    // timer's ticks.
    for (int i = 0; i < 3; i++) {
        // Each slot records its owner and its index, so the static timer_callback() can send a
        // tick to core.timer_fired() with the right timer_id.
        timers[i] = timer_slot{this, i, app_timer_create()};
        // user_data points into this object's own timers array, which is why the destructor stops
        // and frees every timer before the array goes away.
        timers[i].timer->user_data = &timers[i];
        timers[i].timer->callback = &vesk_textctrl::timer_callback;
    }
    Bind(wxEVT_LEFT_DOWN, &vesk_textctrl::on_mouse, this);
    // The toolkit reports the second press of a quick double click only as a
    // double click: it starts a selection like any press.
    Bind(wxEVT_LEFT_DCLICK, &vesk_textctrl::on_mouse, this);
    Bind(wxEVT_LEFT_UP, &vesk_textctrl::on_mouse, this);
    Bind(wxEVT_MOTION, &vesk_textctrl::on_mouse, this);
    Bind(wxEVT_RIGHT_DOWN, &vesk_textctrl::on_mouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &vesk_textctrl::on_mouse, this);
    Bind(wxEVT_MOUSEWHEEL, &vesk_textctrl::on_mouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &vesk_textctrl::on_capture_lost, this);
    scrollbar->Bind(wxEVT_SCROLL_THUMBTRACK, &vesk_textctrl::on_scroll, this);
    scrollbar->Bind(wxEVT_SCROLL_CHANGED, &vesk_textctrl::on_scroll, this);
    scrollbar->Bind(wxEVT_SCROLL_LINEUP, &vesk_textctrl::on_scroll, this);
    scrollbar->Bind(wxEVT_SCROLL_LINEDOWN, &vesk_textctrl::on_scroll, this);
    scrollbar->Bind(wxEVT_SCROLL_PAGEUP, &vesk_textctrl::on_scroll, this);
    scrollbar->Bind(wxEVT_SCROLL_PAGEDOWN, &vesk_textctrl::on_scroll, this);
    // The one-shot timer shows whatever scroll bar values are wanted when it fires, not the ones
    // that started it.
    scrollbar_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent &) { apply_scrollbar(); });
    // The font is set before the first redraw(true), so the first rebuild_lines() is done with the
    // current text font.
    apply_font();
    redraw(true);
}

// The timers are stopped and freed here so that no tick can reach core through a slot of a
// half-destroyed window.
vesk_textctrl::~vesk_textctrl() {
    scrollbar_timer.Stop();
    for (auto &t : timers) {
        app_timer_stop(t.timer);
        app_timer_free(t.timer);
    }
    if (HasCapture())
        ReleaseMouse();
}

void vesk_textctrl::apply_font() {
    vesk_font &font = vesk_text_font();
    // Passes the shared text font to the model, together with whether that font's option_value is
    // nonzero.
    core.set_font(&font, font.option_value != 0);
}

void vesk_textctrl::redraw(bool size_changed) {
    if (size_changed) {
        const wxSize s = GetClientSize();
        // The bar is placed along the right edge at full height. For example, with a 640 x 400
        // client and a best width of 16, it covers x 624 to 640, and the model gets 16 as its
        // scroll bar width.
        const int bar = scrollbar->IsShown() ? scrollbar->GetBestSize().GetWidth() : 0;
        if (scrollbar->IsShown())
            scrollbar->SetSize(s.GetWidth() - bar, 0, bar, s.GetHeight());
        core.set_scrollbar_width(bar);
        core.set_client_size(s.GetWidth(), s.GetHeight());
        // After the client size changes, the lines are rebuilt for the new width, then
        // follow_bottom() and update_scrollbar() run on the new layout.
        core.rebuild_lines();
        core.follow_bottom();
        core.update_scrollbar();
    }
    Refresh(false);
}

void vesk_textctrl::render(vesk_bitmap &back_buffer) { core.paint(back_buffer); }

void vesk_textctrl::text_font_changed() {
    // A display with its own font ignores changes to the shared text font.
    if (private_font)
        return;
    apply_font();
    core.rebuild_lines();
    core.request_full_repaint();
    Refresh(false);
}

// The base handlers only log; palvent_ansi_window overrides all three.
void vesk_textctrl::handle_url_click(const std::string &) {
    log_printf("vesk_textctrl::handle_url_click() - no handler.\n");
}

void vesk_textctrl::handle_middle_mouse_click() {
    log_printf("vesk_textctrl::handle_middle_mouse_click() - no handler.\n");
}

void vesk_textctrl::notify_scroll_lock_change(int following) {
    log_printf("vesk_textctrl::notify_scroll_lock_change() - state %d, no handler.\n", following);
}

void vesk_textctrl::set_linewrap(bool on) {
    core.set_linewrap(on);
    Refresh(false);
}

void vesk_textctrl::set_scrollbar_visible(bool on) {
    scrollbar->Show(on);
    vesk_textctrl::redraw(true); // not a subclass's redraw: it may call here
}

void vesk_textctrl::text_changed() {
    core.update_scrollbar();
    Refresh(false);
}

void vesk_textctrl::set_scrollbar(int position, int thumb, int range) {
    // The range is never below the thumb: range 10 with thumb 25 is stored as 25.
    scrollbar_wanted = {position, thumb, std::max(range, thumb)};
    if (scrollbar_wanted == scrollbar_shown)
        return;
    // A move alone (the player scrolling) shows at once.
    const bool resized = scrollbar_wanted.range != scrollbar_shown.range || thumb != scrollbar_shown.thumb;
    // Only a change of range or thumb is delayed. For example, with range 500 shown at 1000 ms and
    // range 510 wanted at 1040 ms, the timer starts, and about 100 ms later the latest values are
    // shown. A running timer is not restarted, so a steady stream of text cannot keep pushing the
    // update back.
    if (resized && wxGetLocalTimeMillis() - scrollbar_shown_at < scrollbar_interval_ms) {
        if (!scrollbar_timer.IsRunning())
            scrollbar_timer.StartOnce(scrollbar_interval_ms);
        return;
    }
    apply_scrollbar();
}

void vesk_textctrl::apply_scrollbar() {
    // A direct call replaces any pending deferred update.
    scrollbar_timer.Stop();
    if (scrollbar_wanted == scrollbar_shown)
        return;
    scrollbar_shown = scrollbar_wanted;
    scrollbar_shown_at = wxGetLocalTimeMillis();
    const scrollbar_values &v = scrollbar_shown;
    // The page size equals the thumb, so page up and page down move by one thumb.
    scrollbar->SetScrollbar(v.position, v.thumb, v.range, v.thumb);
}

void vesk_textctrl::set_clipboard_text(const std::string &text) {
    // The model's display text is converted to UTF-8 before it becomes a wxString.
    set_clipboard_data(wxString::FromUTF8(display_text_to_utf8(text)));
}

void vesk_textctrl::capture_mouse(bool on) {
    // Capture is changed only when its state differs, so repeated calls never take it twice or
    // release it when it is not held.
    if (on && !HasCapture())
        CaptureMouse();
    else if (!on && HasCapture())
        ReleaseMouse();
}

void vesk_textctrl::start_timer(timer_id id, int interval_ms, int count) {
    // A positive count runs that many ticks; zero or less repeats until stop_timer(). id indexes
    // the three slots.
    if (count > 0)
        app_timer_start_count(timers[id].timer, count, interval_ms);
    else
        app_timer_start_repeat(timers[id].timer, interval_ms);
}

void vesk_textctrl::stop_timer(timer_id id) { app_timer_stop(timers[id].timer); }

bool vesk_textctrl::timer_running(timer_id id) { return !timers[id].timer->idle; }

void vesk_textctrl::timer_callback(void *user_data, vesk_app_timer *) {
    timer_slot *slot = static_cast<timer_slot *>(user_data);
    slot->owner->core.timer_fired(timer_id(slot->id));
}

void vesk_textctrl::on_mouse(wxMouseEvent &event) {
    const int x = event.GetX(), y = event.GetY();
    const wxEventType type = event.GetEventType();
    // Motion passes whether the left button is down, so dragging can extend a selection.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        core.left_down(x, y);
    else if (type == wxEVT_LEFT_UP)
        core.left_up(x, y);
    else if (type == wxEVT_MOTION)
        core.motion(x, y, event.LeftIsDown());
    else if (type == wxEVT_RIGHT_DOWN)
        core.right_down();
    else if (type == wxEVT_MIDDLE_DOWN)
        core.middle_down();
    else if (type == wxEVT_MOUSEWHEEL)
        core.wheel(event.GetWheelRotation());
}

void vesk_textctrl::on_capture_lost(wxMouseCaptureLostEvent &) { core.capture_lost(); }

void vesk_textctrl::on_scroll(wxScrollEvent &event) { core.scrollbar_moved(event.GetPosition()); }

namespace {

// The clipboard may be held by another program for a moment.
bool open_clipboard() {
    // The retry count and delays are decided by open_clipboard_with_retries(); here it gets wx's
    // Open and a millisecond sleep.
    return open_clipboard_with_retries([] { return wxTheClipboard->Open(); }, [](int ms) { wxMilliSleep(ms); });
}

} // namespace

// Returns 1 once the text is handed to the clipboard, and 0 if the clipboard cannot be opened. The
// text is cut to clipboard_text_limit characters, and the clipboard takes ownership of the data
// object.
int set_clipboard_data(const wxString &text) {
    if (!open_clipboard()) {
        log_printf("Error in set_clipboard_data(), unable to open clipboard.\n");
        return 0;
    }
    wxTheClipboard->SetData(new wxTextDataObject(text.Left(clipboard_text_limit)));
    wxTheClipboard->Close();
    return 1;
}

// out is changed only when text was read, either plain or Unicode; after a successful open,
// Close() is always called.
int get_clipboard_data(wxString &out) {
    if (!open_clipboard()) {
        log_printf("Error in get_clipboard_data(), unable to open clipboard.\n");
        return 0;
    }
    int ok = 0;
    if (wxTheClipboard->IsSupported(wxDF_TEXT) || wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) {
            out = data.GetText().Left(clipboard_text_limit);
            ok = 1;
        }
    }
    wxTheClipboard->Close();
    return ok;
}
