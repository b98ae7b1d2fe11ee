// Readers of the main display's finished lines (speech, the accessible
// text, session logs). The display tells each of them once per tick which
// numbered source lines of its store were finished since the last call.
#pragma once

#include "text/vesk_line_store.h"

#include <cstdint>

class line_listener {
  public:
    virtual ~line_listener() = default;
    // Lines [first, end) of the store are finished and readable with
    // store.numbered_line(); called on the GUI thread.
    virtual void lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end) = 0;
    // The display was cleared: the lines it showed are gone.
    virtual void display_cleared() {}
};

// The listeners of one display and the number of the first line none of
// them has been told about yet.
class line_listener_set {
  public:
    void add(line_listener *listener);
    void remove(line_listener *listener);
    // Tells every listener about the lines finished since the last call,
    // and has the store keep the lines after them until the next call (a
    // scrollback limit never drops a line no listener has heard).
    void announce(vesk_line_store &store);
    // Has the store keep every line from the first one not announced yet;
    // the display calls it once when it is made, announce() after that.
    void hold(vesk_line_store &store) { store.hold_lines_from(next); }
    // Tells every listener the display was cleared; announce() the lines
    // before clearing so none is lost to a reader such as a session log.
    void cleared();

  private:
    static constexpr int most_listeners = 8;
    line_listener *listeners[most_listeners] = {};
    int count = 0;
    uint64_t next = 0;
};
