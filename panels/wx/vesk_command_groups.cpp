// Movement pad, function keys and hint buttons as windows.
#include "panels/wx/vesk_command_groups.h"

#include "draw/wx/vesk_font.h"
#include "panels/themes.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Hands a layout rectangle to the window as its position and size; each group uses this so the
// buttons it owns follow the group's own x and y.
void place(vesk_embedded_window *w, const button_rect &r) { w->set_window_rect(r.x, r.y, r.width, r.height); }

// A copy of the panel font at three quarters of its size, made on first use.
vesk_font &fkey_small_font() {
    // Built on the first call and kept for the rest of the run, so later calls return the same
    // font object.
    static std::unique_ptr<vesk_font> font;
    if (!font) {
        font = std::make_unique<vesk_font>(static_cast<const wxFont &>(vesk_panel_font()));
        // Integer three quarters of the panel size, kept at least 1: a 10 pt panel font gives 7
        // pt, and a 1 pt font gives 0, raised to 1.
        font->SetPointSize(std::max(vesk_panel_font().GetPointSize() * 3 / 4, 1));
    }
    return *font;
}

} // namespace

// --- movement pad ---------------------------------------------------------------

vesk_direction_buttons::vesk_direction_buttons(wxWindow *parent_window, button_command_port *port)
    : vesk_transparent_window(parent_window) {
    // Each pad button is made on the group's parent window, not on this transparent window, so the
    // buttons are siblings that this group only places, shows and hides.
    for (int i = 0; i < direction_pad_count; i++) {
        vesk_command_button *b = new vesk_command_button(parent_window, port);
        b->set_command(direction_pad_entries[i].command, button_command_source::client);
        // Only the button at pad_out starts lit; every button starts disabled until enable_all
        // turns them on.
        b->set_style(i == pad_out);
        b->set_label(direction_pad_entries[i].label);
        b->set_enabled(false);
        buttons[i] = b;
    }
    // Puts the new buttons at the group's current x and y straight away.
    layout();
}

void vesk_direction_buttons::enable_all(bool on) {
    for (vesk_command_button *b : buttons)
        b->set_enabled(on);
}

// Movements outside 0..direction_movement_count-1 are ignored, and direction_pad_of_movement maps
// a movement to its pad slot.
void vesk_direction_buttons::set_lit(int movement, bool lit) {
    if (movement < 0 || movement >= direction_movement_count)
        return;
    vesk_command_button *b = buttons[direction_pad_of_movement[movement]];
    // set_style rebuilds every picture, so it is called only when the lit state really changes.
    if (b->lit() != lit)
        b->set_style(lit);
}

// The buttons are separate windows, so the group's visibility has to be passed to each of them.
void vesk_direction_buttons::visible_changed() {
    for (vesk_command_button *b : buttons)
        b->Show(visible);
}

void vesk_direction_buttons::layout() {
    for (int i = 0; i < direction_pad_count; i++)
        place(buttons[i], direction_pad_place(direction_pad_button(i), x, y));
}

// --- function keys --------------------------------------------------------------

vesk_fkey_button::vesk_fkey_button(wxWindow *parent_window, int number_in, button_command_port *port_in)
    : vesk_image_button(parent_window), number(number_in), port(port_in) {
    // With numbers 1..8 the texts are at most four characters; snprintf cuts anything longer at
    // the buffer size. Number 3 gives the command name "f03" and the caption "F3".
    char text[16];
    std::snprintf(text, sizeof text, "f%02d", number);
    name = text;
    std::snprintf(text, sizeof text, "F%d", number);
    caption = text;
    rebuild_images();
}

void vesk_fkey_button::rebuild_images() {
    const vesk_bitmap *back = back_buffer();
    // Before the button has a back buffer the pictures are built at 1 by 1; redraw builds them
    // again once the size changes.
    int w = back ? back->width() : 1, h = back ? back->height() : 1;
    // The label is split into lines that fit the current width before the pictures are drawn with
    // them.
    label_lines = split_fkey_label(vesk_panel_font(), label_text.c_str(), w);
    fkey_look look;
    look.caption = caption.c_str();
    look.active = active_flag;
    look.lines = &label_lines;
    rebuild_fkey_images(images, w, h, look, vesk_panel_font(), fkey_small_font(), current_button_theme());
    refresh_window();
}

// A reset empties the label and clears both flags, a configure takes the label and sets both
// flags, and any other kind of setup returns without rebuilding.
void vesk_fkey_button::configure(const fkey_setup &setup) {
    if (setup.what == fkey_setup::reset) {
        label_text.clear();
        active_flag = configured_flag = false;
    } else if (setup.what == fkey_setup::configure) {
        label_text = setup.label;
        active_flag = configured_flag = true;
    } else {
        return;
    }
    rebuild_images();
}

void vesk_fkey_button::set_active(bool on) {
    active_flag = on;
    rebuild_images();
}

// With no port nothing happens. The key's command runs only while the port reports button_playing,
// but button_click_done is called either way.
void vesk_fkey_button::clicked() {
    if (!port)
        return;
    if (port->button_playing())
        port->run_button_command(name.c_str(), button_command_source::client);
    port->button_click_done();
}

vesk_fkey_manager::vesk_fkey_manager(wxWindow *parent_window, button_command_port *port)
    : vesk_transparent_window(parent_window) {
    // Buttons are numbered from 1, so buttons[0] is F1 and its command is "f01".
    for (int k = 0; k < fkey_button_count; k++)
        buttons[k] = new vesk_fkey_button(parent_window, k + 1, port);
    layout();
}

void vesk_fkey_manager::setup_button(int number, const char *text) {
    // The tag number counts from 1: "bf3" configures buttons[2]. Setups that are neither reset nor
    // configure are dropped here.
    fkey_setup setup = parse_fkey_setup(number, text);
    if (setup.what == fkey_setup::reset || setup.what == fkey_setup::configure)
        buttons[number - 1]->configure(setup);
}

void vesk_fkey_manager::set_all_active(bool on) {
    for (vesk_fkey_button *b : buttons)
        b->set_active(on);
}

void vesk_fkey_manager::visible_changed() {
    for (vesk_fkey_button *b : buttons)
        b->Show(visible);
}

void vesk_fkey_manager::layout() {
    // Unlike the pad, the key rectangles also depend on the group's height.
    for (int k = 0; k < fkey_button_count; k++)
        place(buttons[k], fkey_place(k, x, y, height));
}

// --- hint buttons ------------------------------------------------------------------

vesk_hint_buttons::vesk_hint_buttons(wxWindow *parent_window, button_command_port *port)
    : vesk_transparent_window(parent_window) {
    // Hint buttons start at a fixed size, reset and hidden; which of them show, and where, is left
    // to layout.
    for (int i = 0; i < hint_button_count; i++) {
        buttons[i] = new vesk_command_button(parent_window, port);
        buttons[i]->SetSize(hint_button_width, hint_button_height);
        reset_button(i);
        buttons[i]->Hide();
    }
}

// Disabling is what marks a slot as unused: layout passes each button's enabled flag to
// layout_hint_column when it decides what is shown.
void vesk_hint_buttons::reset_button(int i) {
    vesk_command_button *b = buttons[i];
    b->set_label("");
    b->set_command("", button_command_source::server);
    b->set_enabled(false);
    b->set_tooltip(nullptr);
    b->set_style(false);
}

void vesk_hint_buttons::setup_button(int number, const char *tag, const char *text) {
    // Bogus setups are ignored, and a tooltip setup changes only the tooltip and returns before
    // layout, because the set of enabled buttons stays the same.
    hint_setup setup = parse_hint_setup(number, tag, text);
    if (setup.what == hint_setup::bogus)
        return;
    vesk_command_button *b = buttons[number - 1];
    if (setup.what == hint_setup::tooltip) {
        wxString tip = wxString::FromUTF8(setup.tooltip_text.c_str());
        b->set_tooltip(&tip);
        return;
    }
    if (setup.what == hint_setup::reset) {
        reset_button(number - 1);
    } else {
        b->set_label(setup.label.c_str());
        b->set_command(setup.command.c_str(), button_command_source::server);
        b->set_enabled(true);
        b->set_style(true);
    }
    // Enabling or resetting a button changes which slots are used, so the column is laid out
    // again.
    layout();
}

void vesk_hint_buttons::clear() {
    for (int i = 0; i < hint_button_count; i++) {
        reset_button(i);
        buttons[i]->Hide();
    }
}

// The index counts from 0 and is checked against the range, unlike the tag numbers. A null tooltip
// becomes an empty one.
void vesk_hint_buttons::set_client_button(int index, const char *label, const char *command, const char *tooltip) {
    if (index < 0 || index >= hint_button_count)
        return;
    vesk_command_button *b = buttons[index];
    b->set_label(label);
    // Marked as a client command, unlike the server's hints, so the port can tell the two sources
    // apart when it is clicked.
    b->set_command(command, button_command_source::client);
    b->set_enabled(true);
    b->set_style(true);
    wxString tip = wxString::FromUTF8(tooltip ? tooltip : "");
    b->set_tooltip(&tip);
    layout();
}

void vesk_hint_buttons::flash() {
    for (vesk_command_button *b : buttons)
        b->flash();
}

// Hiding hides every button; showing goes through layout, which shows only the slots it places.
void vesk_hint_buttons::visible_changed() {
    if (!visible) {
        for (vesk_command_button *b : buttons)
            b->Hide();
        return;
    }
    layout();
}

void vesk_hint_buttons::layout() {
    // Nothing is placed while hidden; buttons set up in the meantime appear when visible_changed
    // runs layout again.
    if (!visible)
        return;
    bool enabled[hint_button_count];
    for (int i = 0; i < hint_button_count; i++)
        enabled[i] = buttons[i]->is_enabled();
    button_rect places[hint_button_count];
    layout_hint_column(enabled, x, y, places);
    for (int i = 0; i < hint_button_count; i++) {
        // Slots that layout_hint_column does not show are hidden, so a reset button leaves the
        // column at the next layout.
        if (!places[i].shown) {
            buttons[i]->Hide();
            continue;
        }
        place(buttons[i], places[i]);
        buttons[i]->Show();
    }
}
