// What the text control model asks of the window around it: clipboard,
// repaint, scroll bar, mouse capture, timers and the player-facing handlers.
// The wx shell implements it; tests implement it with a recorder.
#pragma once

#include <string>

class vesk_textctrl_host {
  public:
    enum timer_id { flash_timer = 0, frame_flash_timer = 1, autoscroll_timer = 2 };

    virtual ~vesk_textctrl_host() = default;
    virtual void request_refresh() = 0;
    virtual void set_scrollbar(int position, int thumb, int range) = 0;
    virtual void set_clipboard_text(const std::string &text) = 0;
    virtual void capture_mouse(bool on) = 0;
    // count 0 repeats until stopped.
    virtual void start_timer(timer_id id, int interval_ms, int count) = 0;
    virtual void stop_timer(timer_id id) = 0;
    virtual bool timer_running(timer_id id) = 0;
    virtual void handle_url_click(const std::string &url) = 0;
    virtual void handle_middle_mouse_click() = 0;
    virtual void notify_scroll_lock_change(int following) = 0;
};
