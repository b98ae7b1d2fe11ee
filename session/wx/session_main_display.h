// The main display as the session drives it: the text layer's scrollback
// window with its ANSI and colour-tag interpreter, behind the session's
// display interfaces.
#pragma once

#include "session/game_line_filter.h"
#include "session/session_ports.h"
#include "session/tagged/tagged_targets.h"
#include "text/accessible_text.h"
#include "text/line_listener.h"
#include "text/wx/vesk_ansi_display.h"

#include <string>

class session_main_display : public main_display_port, public tagged_display {
  public:
    explicit session_main_display(wxWindow *parent);

    wxWindow *window() { return view; }
    vesk_main_ansi_display *ansi_window() { return view; }
    // Game text with ANSI codes.
    void print_ansi(const char *bytes, int length);
    // The text the scrollback holds, as its plain-text log writes it (tests).
    std::string shown_text();

    void print(const char *text) override;
    void set_colour(display_colour colour) override;
    void flush() override;

    // Game text from the tagged text parser.
    void display_ansi_text(const char *bytes, int length) override { print_ansi(bytes, length); }
    void display_tilde_text(const char *bytes, int length) override;
    void clear_text_arrived() override { view->interpreter().text_arrived = false; }
    int text_arrived() const override { return view->interpreter().text_arrived ? 1 : 0; }
    // Called when a text block brought text: repaints the new lines and
    // tells the line listeners about the finished ones. Inside a batch it
    // only notes that text arrived.
    void refresh() override;
    // The network's part of a tick, which may bring many text blocks: one
    // refresh at the end for all of them, so a flood costs one repaint
    // request, one scroll bar update and one announcement per tick.
    void begin_batch() { batching = true; }
    void end_batch();
    void scroll_to_last_line() override { follow_bottom(); }
    int scroll_position() const override { return view->model().view_line(); }
    void set_scroll_position(int) override {}
    void reset_colour() override { view->reset_colour(); }
    void follow_bottom() override;
    void clear() override;
    void suspend_updates() override { view->suspend_updates(); }
    void resume_updates() override { view->resume_updates(); }
    void set_linewrap(bool on) override { view->set_linewrap(on); }
    void flash() override { view->flash(); }
    void parse_colorflash(const char *text) override { view->parse_colorflash(text); }
    void debug_fill() override { view->debug_fill(); }
    void highlights_changed() override;
    // Where the display finds the words it shows in a highlight colour.
    void set_highlighter(line_highlighter *highlighter);

    // Game text passes this filter (gags, highlights, triggers) when set.
    void set_line_filter(game_line_filter *filter) { line_filter = filter; }

    // Readers of finished lines (speech, accessible text, session logs).
    void add_line_listener(line_listener *listener) { listeners.add(listener); }
    void remove_line_listener(line_listener *listener) { listeners.remove(listener); }
    // Source lines the scrollback keeps (0: all); older ones go in chunks.
    void set_scrollback_limit(int lines);

    bool is_frozen() const { return !view->model().is_following(); }
    void freeze(bool on);
    void scroll_lines(int lines);
    int half_page() const { return view->model().half_page(); }
    bool has_selection() const { return view->model().selection_active(); }
    void clear_selection() { view->model().clear_selection(); }

  private:
    void announce_lines();
    // Shows game text the filter holds back (a line without its end yet).
    void release_partial_line();

    vesk_main_ansi_display *view;
    line_listener_set listeners;
    // The display's text for screen readers; filled and fed only once a
    // reader asked for it.
    accessible_line_window accessible_lines;
    game_line_filter *line_filter = nullptr;
    bool batching = false, refresh_due = false;
};
