// ANSI display logic: colour state changes, pending runs, the text held
// while suspended and its replay, and clearing.
#include "text/vesk_ansi_interpreter.h"

#include "core/log.h"
#include "text/received_style.h"
#include "text/vesk_ansi_palette.h"

#include <cstring>

// applied starts at an impossible state so the first change never equals it.
vesk_ansi_interpreter::vesk_ansi_interpreter(vesk_textctrl_core *control) : ctrl(control) {
    // A yellow-then-white change forces the first colours onto the control.
    applied = colour_state{-1, -1};
    current = colour_state{0, 51};
    process_color_state_change();
    // Both steps pass the check, so current and applied end as {0, 55}, the colour_state default.
    current.code = 55;
    process_color_state_change();
}

void vesk_ansi_interpreter::xdisplay_ansi_text(const char *bytes, size_t length) {
    // Empty or null input leaves text_arrived untouched.
    if (!length || !bytes)
        return;
    text_arrived = true;
    // The store lock is taken only when there is a control, and held across the whole parse.
    std::unique_lock<std::mutex> lock;
    if (ctrl)
        lock = std::unique_lock<std::mutex>(ctrl->store_mutex());
    // While set, print_text knows the lock is held and uses add_text_unlocked.
    parsing = true;
    parse_ansi_bytes(ansi_state, bytes, length, *this);
    parsing = false;
}

void vesk_ansi_interpreter::display_tilde_text(const char *bytes, size_t length) {
    if (!length || !bytes)
        return;
    text_arrived = true;
    std::unique_lock<std::mutex> lock;
    if (ctrl)
        lock = std::unique_lock<std::mutex>(ctrl->store_mutex());
    parsing = true;
    // The tilde text keeps its own parser state, so a sequence cut at a block end in one stream
    // does not run into the other.
    parse_tilde_bytes(tilde_state, bytes, length, *this);
    parsing = false;
}

void vesk_ansi_interpreter::print_text(const char *text) {
    if (text)
        print_text(text, std::strlen(text));
}

// The pending run takes `length` more bytes: a new run when the colours
// changed since it began.
inline void vesk_ansi_interpreter::take_into_run(size_t length) {
    // The pending run ends when the colours or the palette changed since it began.
    if (pending_length && (pending_state != applied || pending_palette != current_palette))
        render_flush();
    if (!pending_length) {
        pending_state = applied;
        pending_palette = current_palette;
        // A new run gets the next serial and its own style byte in the store.
        begin_received_run();
    }
    pending_length += length;
}

void vesk_ansi_interpreter::print_text(const char *text, size_t length) {
    if (!text || !length)
        return;
    take_into_run(length);
    if (suspended) {
        // While suspended, text goes into the render list's open entry with the run's state and
        // palette, not into the control.
        list.append_open(text, length, pending_state.flags, pending_state.code, pending_palette);
    } else if (ctrl) {
        // Inside a parse the lock is already held; taking it again from add_text is avoided.
        if (parsing)
            ctrl->add_text_unlocked(text, length);
        else
            ctrl->add_text(text, length);
    }
}

// A new received run: its text gets a style byte of its own in the store.
void vesk_ansi_interpreter::begin_received_run() {
    // received_style_pack keeps the low two bits, so runs 1..5 carry serials 1, 2, 3, 0, 1 and
    // neighbouring runs always differ.
    serial++;
    if (ctrl)
        ctrl->set_run_style(received_style_pack(pending_state.flags, pending_state.code, serial));
}

void vesk_ansi_interpreter::render_flush() {
    if (!pending_length) {
        if (log_level >= 2)
            log_printf("vesk_ansi_display - render_flush() - temp space was empty, WTF?\n");
        return;
    }
    list.close();
    pending_length = 0;
    pending_state = applied;
    pending_palette = current_palette;
}

void vesk_ansi_interpreter::show_colours(const vesk_rgb &rgb, int flags) {
    if (ctrl)
        ctrl->set_colours(rgb, (flags & ansi_reverse) ? vesk_rgb(64, 64, 64) : vesk_rgb(0, 0, 0));
}

void vesk_ansi_interpreter::process_color_state_change() {
    // Only code 0 (default) and 49..55 get past this; 1..48 and anything above 55 are logged and
    // leave applied as it was.
    if (current.code > 55 || (current.code >= 1 && current.code <= 48)) {
        if (log_level >= 2)
            log_printf("error in vesk_ansi_display::process_color_state_change() - bad color '%d'?\n", current.code);
        return;
    }
    // An unchanged state does nothing, so line_end() calls cost nothing between changes.
    if (current == applied)
        return;
    applied = current;
    // The palette is read only on a state change; take_into_run compares it to decide whether a
    // new run begins.
    current_palette = ansi_palette_current();
    current_rgb = ansi_colour(current_palette, current.flags, current.code);
    // With no pending run, the next run starts in the new state.
    if (!pending_length) {
        pending_state = applied;
        pending_palette = current_palette;
    }
    // While suspended the control's colours wait for the replay, which sets them per entry.
    if (!suspended)
        show_colours(current_rgb, current.flags);
}

void vesk_ansi_interpreter::apply_m_value(int value) {
    switch (value) {
    case ansi_m_reset:
        current = colour_state{0, 0};
        break;
    case ansi_m_bright:
        current.flags = ansi_bright;
        break;
    case ansi_m_dim:
        current.flags = ansi_dim;
        break;
    case ansi_m_blink:
        // Attributes replace each other rather than combine, matching the single flag index a
        // style byte stores.
        current.flags = ansi_blink;
        break;
    case ansi_m_reverse:
        current.flags = ansi_reverse;
        break;
    case ansi_m_normal_intensity:
        current.flags = 0;
        break;
    default:
        // The parser's hexadecimal value 0x33 gives 0x33 - 0x31 + 49 = 51, the same code as the
        // tilde letter Y.
        if (value >= ansi_m_red && value <= ansi_m_white) {
            current.code = value - ansi_m_red + 49;
        } else if (log_level >= 2) {
            log_printf("error in vesk_ansi_display::process_ansi_m_code() - bad value '%d'.\n", value);
        }
        break;
    }
}

void vesk_ansi_interpreter::process_ansi_m_code(int value) {
    apply_m_value(value);
    process_color_state_change();
}

void vesk_ansi_interpreter::set_ansi_colour(int attribute, int colour) {
    // Each value is a state change of its own, so two changes may be shown.
    process_ansi_m_code(attribute);
    process_ansi_m_code(colour);
}

void vesk_ansi_interpreter::reset_colour() {
    // Going through yellow makes white applied and shown again even when white was already
    // current.
    current = colour_state{0, 51};
    process_color_state_change();
    current.code = 55;
    process_color_state_change();
}

void vesk_ansi_interpreter::reset_screen() {
    current = colour_state{0, 55};
    process_color_state_change();
    // Two pages of blank lines and one more push the old text out of view: a page of 20 gives 41
    // line ends, and no control gives 3.
    const int lines = 2 * (ctrl ? ctrl->page() : 1) + 1;
    print_text(std::string(size_t(lines), '\n').c_str());
}

void vesk_ansi_interpreter::tilde_code(char code) {
    switch (code) {
    case 'R':
        current.code = 49;
        break;
    case 'G':
        current.code = 50;
        break;
    case 'Y':
        current.code = 51;
        break;
    case 'B':
        current.code = 52;
        break;
    case 'P':
        current.code = 53;
        break;
    case 'C':
        current.code = 54;
        break;
    case 'W':
        current.code = 55;
        break;
    case 'H':
        current.flags = ansi_bright;
        break;
    case 'F':
        current.flags = ansi_dim;
        break;
    case 'O':
        current = colour_state{0, 0};
        break;
    // An unknown letter changes nothing and skips the state check.
    default:
        return;
    }
    process_color_state_change();
}

void vesk_ansi_interpreter::unhandled_escape(int byte) {
    if (log_level >= 2)
        log_printf("process_nonbracket_ansi_code() - got unhandled code %d.\n", byte);
}

void vesk_ansi_interpreter::unhandled_bracket(int byte) {
    if (log_level >= 2)
        log_printf("xdisplay_ansi_text() - ignoring unhandled ansi code %d.\n", byte);
}

void vesk_ansi_interpreter::suspend_updates() {
    if (suspended) {
        log_printf("Error in vesk_ansi_display::suspend_updates(), updates already suspended.\n");
        return;
    }
    // The run received before suspension ends here, so held text begins a run of its own.
    flush_pending();
    suspended = true;
}

void vesk_ansi_interpreter::resume_updates() {
    if (!suspended) {
        log_printf("Error in vesk_ansi_display::resume_updates(), updates not suspended.\n");
        return;
    }
    // Closes the last held run before it is replayed.
    flush_pending();
    suspended = false;
    if (!ctrl) {
        // Without a control the held text has nowhere to go and is dropped.
        list.clear();
        return;
    }
    // A clear while suspended reaches the control only now, before the held text is added.
    if (clear_on_resume)
        ctrl->clear_all();
    clear_on_resume = false;
    // Each held entry is shown in the colours of the palette it arrived in and gets a fresh
    // serial, so replayed runs stay apart in the store.
    list.for_each(0, [&](const char *text, size_t length, const vesk_render_list::entry &e) {
        show_colours(vesk_rgb::from_packed(ansi_palette_rgb(e.palette, ansi_palette_index(e.flags, e.code))),
                     e.flags);
        ctrl->set_run_style(received_style_pack(e.flags, e.code, ++serial));
        ctrl->add_text(text, length);
    });
    list.clear();
    // The replay left the last entry's colours in force; the current state is put back.
    show_colours(current_rgb, applied.flags);
    ctrl->follow_bottom();
    ctrl->update_scrollbar();
}

void vesk_ansi_interpreter::clear() {
    pending_length = 0;
    list.clear();
    // A clear while suspended is kept for the replay to carry out on the control.
    clear_on_resume = suspended;
    if (!suspended && ctrl)
        ctrl->clear_all();
    current = colour_state{0, 55};
    process_color_state_change();
    // Even when the state did not change, the next run starts in white.
    pending_state = applied;
}

void vesk_ansi_interpreter::debug_fill(int lines, unsigned seed) {
    if (!ctrl)
        return;
    // A zero seed would be allowed, but 1 is used in its place; the same seed always gives the
    // same text.
    unsigned state = seed ? seed : 1;
    auto rnd = [&](unsigned n) {
        state = state * 1103515245u + 12345u;
        // A linear congruential step; the upper bits modulo n give 0..n-1.
        return (state >> 16) % n;
    };
    long characters = 0;
    for (int l = 0; l < lines; l++) {
        const int words = 1 + int(rnd(50));
        for (int w = 0; w < words; w++) {
            const int n = 1 + int(rnd(10));
            std::string word;
            for (int k = 0; k < n; k++)
                word += char('a' + n - k);
            word += ' ';
            ctrl->set_colours(vesk_rgb(int(rnd(256)), int(rnd(256)), int(rnd(256))),
                              vesk_rgb(int(rnd(256)), int(rnd(256)), int(rnd(256))));
            ctrl->add_text(word.c_str());
            characters += long(word.size());
        }
        ctrl->add_text("\n");
    }
    show_colours(current_rgb, applied.flags);
    char message[128];
    std::snprintf(message, sizeof message, "%ld characters written (%ld kb).\n", characters, characters / 1000);
    // The summary goes through print_text and so becomes a received run of its own.
    print_text(message);
    log_printf("entries in render list   %8d\n", int(list.size()));
}
