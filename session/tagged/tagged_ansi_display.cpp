// Game text targets on the text layer's display model.
#include "session/tagged/tagged_ansi_display.h"

#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"
#include "text/vesk_textctrl_host.h"

tagged_ansi_display::tagged_ansi_display(vesk_ansi_interpreter *interpreter_in, vesk_textctrl_core *control_in,
                                         vesk_textctrl_host *host_in)
    : interpreter(interpreter_in), control(control_in), host(host_in) {}

void tagged_ansi_display::display_ansi_text(const char *bytes, int length) {
    // A zero or negative length is skipped before the cast to size_t, which would otherwise turn
    // it into a huge count.
    if (length > 0)
        interpreter->xdisplay_ansi_text(bytes, static_cast<size_t>(length));
}

void tagged_ansi_display::display_tilde_text(const char *bytes, int length) {
    if (length > 0)
        interpreter->display_tilde_text(bytes, static_cast<size_t>(length));
}

void tagged_ansi_display::flush() { interpreter->flush_pending(); }

// The flag belongs to the interpreter; it is cleared here and read back as 0 or 1 to tell whether
// any text was shown since.
void tagged_ansi_display::clear_text_arrived() { interpreter->text_arrived = false; }

int tagged_ansi_display::text_arrived() const { return interpreter->text_arrived ? 1 : 0; }

void tagged_ansi_display::refresh() {
    // The scrollbar is updated even without a host; only the repaint request needs one.
    control->update_scrollbar();
    if (host)
        host->request_refresh();
}

void tagged_ansi_display::scroll_to_last_line() { control->follow_bottom(); }

int tagged_ansi_display::scroll_position() const { return control->view_line(); }

void tagged_ansi_display::set_scroll_position(int position) {
    control->scroll_lines(position - control->view_line());
}

void tagged_ansi_display::suspend_updates() {
    // The check keeps a second divert from suspending an already suspended display again.
    if (!interpreter->updates_suspended())
        interpreter->suspend_updates();
}

// Only a suspended display has diverted text to show; the main display is
// never suspended by a tag.
void tagged_ansi_display::resume_updates() {
    if (interpreter->updates_suspended())
        interpreter->resume_updates();
}

void tagged_ansi_display::clear() { interpreter->clear(); }

void tagged_ansi_display::reset_colour() { interpreter->reset_colour(); }

void tagged_ansi_display::parse_colorflash(const char *description) { control->parse_colorflash(description); }
