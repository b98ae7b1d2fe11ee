// The main display over the text layer's scrollback window.
#include "session/wx/session_main_display.h"

#include "session/command_separator.h"
#include "text/wx/accessible_widget.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <cstdlib>

session_main_display::session_main_display(wxWindow *parent) {
    view = new vesk_main_ansi_display(parent);
    listeners.hold(view->model().store());
    accessible_lines.skip_line_prefix(command_separator_line);
    // The accessible text is filled from the store and starts receiving lines only when a reader
    // opens it; both steps run under the store mutex, which announce_lines also takes, so no
    // announcement can fall between the fill and the add and be lost or doubled.
    accessible_lines.on_open = [this] {
        std::lock_guard<std::mutex> hold(view->model().store_mutex());
        accessible_lines.fill(view->model().store());
        listeners.add(&accessible_lines);
    };
    accessible_description description;
    description.kind = accessible_kind::game_text;
    description.name = [] { return std::string("Game text"); };
    description.text = &accessible_lines;
    make_accessible(view, std::move(description));
}

// Null or empty input is dropped. With a line filter, the bytes reach the interpreter through it,
// and it may hold back a line whose end has not come yet; without a filter they go straight to the
// display.
void session_main_display::print_ansi(const char *bytes, int length) {
    if (!bytes || length <= 0)
        return;
    if (line_filter) {
        interpreter_line_output out(view->interpreter());
        line_filter->feed(bytes, size_t(length), out);
    } else {
        view->xdisplay_ansi_text(bytes, length);
    }
}

void session_main_display::release_partial_line() {
    // Without a filter nothing is ever held back, so there is nothing to release.
    if (!line_filter)
        return;
    interpreter_line_output out(view->interpreter());
    line_filter->release_partial(out);
}

void session_main_display::display_tilde_text(const char *bytes, int length) {
    // Any held-back partial line is shown first, so this text lands after it and not in front of
    // it; print, set_colour, refresh, flush and clear keep the same order.
    release_partial_line();
    if (bytes && length > 0)
        view->display_tilde_text(bytes, length);
}

// The client's own messages are UTF-8 (file names, texts from the server's
// string fields); the display keeps its one 8-bit encoding.
void session_main_display::print(const char *text) {
    release_partial_line();
    if (text)
        view->print_client_text(text);
}

// The client's own messages: bold yellow or bold white, back to normal after.
void session_main_display::set_colour(display_colour colour) {
    release_partial_line();
    // The colour is reset first, so normal needs nothing more; bright_yellow then sets bright plus
    // yellow, and any other colour sets bright plus white.
    view->reset_colour();
    if (colour == display_colour::normal)
        return;
    view->set_ansi_colour(ansi_m_bright, colour == display_colour::bright_yellow ? ansi_m_yellow : ansi_m_white);
}

void session_main_display::refresh() {
    // Inside a batch the refresh is only noted; end_batch runs it once, however many blocks asked
    // for it.
    if (batching) {
        refresh_due = true;
        return;
    }
    release_partial_line();
    view->text_changed();
    announce_lines();
}

void session_main_display::end_batch() {
    // Batching is cleared before refresh is called, or the refresh would only be noted again and
    // never run.
    batching = false;
    if (refresh_due) {
        refresh_due = false;
        refresh();
    }
}

void session_main_display::flush() {
    // Unlike refresh, flush ignores batching and also flushes the rendering before the repaint.
    release_partial_line();
    view->render_flush();
    view->text_changed();
    announce_lines();
}

void session_main_display::announce_lines() {
    std::lock_guard<std::mutex> hold(view->model().store_mutex());
    listeners.announce(view->model().store());
}

void session_main_display::set_scrollback_limit(int lines) {
    std::lock_guard<std::mutex> hold(view->model().store_mutex());
    // Negative limits become 0, which keeps all lines.
    view->model().store().set_line_limit(size_t(std::max(lines, 0)));
}

void session_main_display::follow_bottom() {
    view->follow_bottom();
    view->text_changed();
}

void session_main_display::clear() {
    release_partial_line();
    // Finished lines are announced before the display is cleared, so listeners get them before
    // cleared() reaches them.
    announce_lines();
    view->clear_display();
    listeners.cleared();
    view->text_changed();
}

void session_main_display::freeze(bool on) {
    // Unfreezing means following the bottom again, which also repaints.
    if (on)
        view->model().freeze_view();
    else
        follow_bottom();
}

void session_main_display::scroll_lines(int lines) { view->model().scroll_lines(lines); }

// The plain-text log of the scrollback: every received character, not
// affected by wrapping.
std::string session_main_display::shown_text() {
    char *data = nullptr;
    size_t size = 0;
    // The log is written into a growing memory buffer; data and size are only final after fclose,
    // so the string is built after it and the buffer is freed by the caller. If the stream cannot
    // be opened, the result is empty.
    FILE *out = open_memstream(&data, &size);
    if (!out)
        return std::string();
    view->write_text_log(out);
    std::fclose(out);
    std::string text(data ? data : "", size);
    std::free(data);
    return text;
}

void session_main_display::set_highlighter(line_highlighter *highlighter) {
    std::lock_guard<std::mutex> hold(view->model().store_mutex());
    view->model().set_highlighter(highlighter);
}

void session_main_display::highlights_changed() {
    {
        // The inner scope drops the store mutex before Refresh, so the repaint request is not made
        // while the lock is held.
        std::lock_guard<std::mutex> hold(view->model().store_mutex());
        view->model().highlights_changed();
    }
    view->Refresh(false);
}
