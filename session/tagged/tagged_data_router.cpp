// Tag dispatch and the output target of game text.
#include "session/tagged/tagged_data_router.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/log.h"

tagged_data_router::tagged_data_router(tagged_display *main_display_in, tagged_panels *panels_in,
                                       tagged_window *window_in, tagged_gauges *gauges_in)
    : main_display(main_display_in), target(main_display_in), panels(panels_in), window(window_in),
      gauges(gauges_in) {}

// Text follows the current target, so after "append" or "divert" it lands in the popup until
// "unappend" or "undivert".
void tagged_data_router::display_text(const char *bytes, int length) { target->display_ansi_text(bytes, length); }

void tagged_data_router::system_beep() { window->system_beep(); }

void tagged_data_router::set_password_mode(int on) { window->set_password_mode(on); }

void tagged_data_router::parser_warning(const char *text) {
    if (log_level >= 2)
        log_write(text);
}

// Example: "bf12" with prefix "bf" gives 12; "bfx", "bf" and "b12" with prefix "bf" give 0. "bf0"
// gives 0 for both prefixes and ends up logged as unhandled.
int tagged_data_router::button_number(const char *tag, const char *prefix) {
    size_t prefix_length = strlen(prefix);
    if (strncmp(tag, prefix, prefix_length) != 0)
        return 0;
    const char *digits = tag + prefix_length;
    if (!isdigit(static_cast<unsigned char>(*digits)))
        return 0;
    int n = 0;
    for (; isdigit(static_cast<unsigned char>(*digits)); digits++) {
        n = n * 10 + (*digits - '0');
        // With the cap, "b123456" yields 9999 instead of growing past the range of int.
        if (n > 9999)
            n = 9999; // far past any button; the panel reports it as bogus
    }
    return n;
}

// Up to eight blank-separated integers; missing or unreadable ones are 0.
void tagged_data_router::read_exp_values(const char *data) {
    int values[tagged_panels::exp_value_count] = {0};
    const char *at = data;
    for (int i = 0; i < tagged_panels::exp_value_count; i++) {
        while (*at == ' ' || *at == '\t' || *at == '\n')
            at++;
        if (!*at)
            break;
        char *end = nullptr;
        // strtoll saturates on overflow and clamp then limits the value further, so "5 12 x" gives
        // 5, 12 and zeros for the rest.
        long long v = strtoll(at, &end, 10);
        if (end == at)
            break;
        values[i] = tagged_gauges::clamp(v, tagged_gauges::exp_value_limit);
        at = end;
    }
    gauges->set_exp_values(values);
}

void tagged_data_router::no_such_popup() {
    // The target is reset first so that the apology, and any text after it, appears on the main
    // display.
    target = main_display;
    main_display->reset_colour();
    static const char text[] = "\nSorry, no popup window by that name has been defined.\n\n";
    main_display->display_ansi_text(text, static_cast<int>(sizeof text - 1));
    main_display->flush();
}

void tagged_data_router::choose_popup(const char *name, int divert) {
    tagged_display *popup = panels->popup_find_window(name);
    if (!popup) {
        no_such_popup();
        return;
    }
    target = popup;
    // A divert starts the popup empty and hidden from repaint until undivert; an append keeps the
    // popup's text and adds to it.
    if (divert) {
        popup->suspend_updates();
        popup->clear();
    }
}

void tagged_data_router::return_to_main(int undivert) {
    // Pending text is flushed while the target is still the popup, before output returns to the
    // main display.
    target->flush();
    if (undivert) {
        // The scroll position is taken before resuming and put back after, so showing the diverted
        // text keeps the reader's view; an unappend instead follows the newest line.
        int position = target->scroll_position();
        target->resume_updates();
        target->set_scroll_position(position);
    } else {
        target->scroll_to_last_line();
    }
    target = main_display;
}

void tagged_data_router::process_tagged_data(const char *tag, const char *data, int length) {
    if (!strcmp(tag, "map")) {
        panels->automap_queue_socket_data(data, length);
    } else if (!strcmp(tag, "group")) {
        panels->group_update(data, length);
    } else if (!strcmp(tag, "xpp")) {
        read_exp_values(data);
    } else if (!strcmp(tag, "append")) {
        choose_popup(data, 0);
    } else if (!strcmp(tag, "unappend")) {
        return_to_main(0);
    } else if (!strcmp(tag, "divert")) {
        choose_popup(data, 1);
    } else if (!strcmp(tag, "undivert")) {
        return_to_main(1);
    } else if (int n = button_number(tag, "bf")) {
        panels->fkey_setup_button(n, tag, data);
    } else if (int m = button_number(tag, "b")) {
        panels->hint_setup_button(m, tag, data);
    } else if (log_level >= 2) {
        log_printf("Warning in vesk_mw::process_tagged_data(), no handler for tag '%s'.\n", tag);
    }
}
