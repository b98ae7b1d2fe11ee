// Image buttons, theme-drawn buttons, flashing and command buttons.
#include "panels/wx/vesk_image_button.h"

#include "text/wx/accessible_widget.h"

#include "core/app_timer.h"
#include "core/log.h"
#include "draw/wx/vesk_font.h"
#include "panels/themes.h"

vesk_image_button::vesk_image_button(wxWindow *parent, const wxPoint &pos, const wxSize &size)
    : vesk_embedded_window(parent, wxID_ANY, pos, size, wxBORDER_NONE, "image button") {
    // A double click counts as a left press, and right and middle presses reach the model as
    // other_down.
    for (auto type : {wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK,
                      wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
        Bind(type, &vesk_image_button::on_mouse, this);
    // Screen readers find the button by its label and can click it.
    accessible_description description;
    description.kind = accessible_kind::push_button;
    description.name = [this] { return accessible_name(); };
    // A screen reader's click is ignored while the button is disabled, just like a mouse click.
    description.click = [this] {
        if (is_enabled())
            clicked();
    };
    make_accessible(this, std::move(description));
}

void vesk_image_button::redraw(bool size_changed) {
    // The pictures are drawn at the window's size, so a change of size needs them rebuilt.
    if (size_changed)
        rebuild_images();
    refresh_window();
}

void vesk_image_button::render(vesk_bitmap &back) {
    // With no picture for the current state the button is filled with the theme's disabled
    // background; draw_over always runs afterwards, so a flash frame is drawn on top.
    const vesk_bitmap *picture = images.get(shown_image());
    if (picture)
        back.DrawBitmapIgnoreAlpha(*picture, 0, 0);
    else
        back.Clear(&current_button_theme().colour(theme_slot::disabled_background));
    draw_over(back);
}

bool vesk_image_button::Show(bool show) {
    // Hover is cleared whenever the button is shown or hidden, so a button hidden under the
    // pointer does not keep a hover state from before.
    model.hover = false;
    return vesk_embedded_window::Show(show);
}

void vesk_image_button::set_enabled(bool on) {
    model.set_enabled(on);
    refresh_window();
}

void vesk_image_button::set_pressed(int pressed) {
    // Any nonzero value counts as pressed.
    model.state = pressed ? image_button_state::pressed : image_button_state::released;
    refresh_window();
}

void vesk_image_button::set_image(button_image_index which, const vesk_bitmap &picture) {
    images.set(which, picture);
    refresh_window();
}

void vesk_image_button::apply(const image_button_state::outcome &outcome) {
    // The repaint is requested before clicked runs, so the picture for the new state is already
    // asked for when the click's command starts.
    if (outcome.changed)
        refresh_window();
    if (outcome.clicked)
        clicked();
}

void vesk_image_button::on_mouse(wxMouseEvent &event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW)
        apply(model.pointer_enter());
    else if (type == wxEVT_LEAVE_WINDOW)
        apply(model.pointer_leave());
    else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        apply(model.left_down());
    else if (type == wxEVT_LEFT_UP)
        apply(model.left_up());
    else
        apply(model.other_down());
}

// --- vesk_button ---------------------------------------------------------------

void vesk_button::rebuild_images() {
    const vesk_bitmap *back = back_buffer();
    button_look look;
    look.label = label_text.c_str();
    look.lit = lit_style;
    look.toggle = model.toggle;
    look.alignment = alignment;
    // Before a back buffer exists the pictures are built at 1 by 1, as for the function keys.
    int w = back ? back->width() : 1, h = back ? back->height() : 1;
    rebuild_button_images(images, w, h, look, vesk_panel_font(), current_button_theme());
    refresh_window();
}

void vesk_button::set_label(const char *text) {
    label_text = text ? text : "";
    // The label keeps at most button_label_capacity - 1 bytes; longer text is cut there.
    if (label_text.size() >= size_t(button_label_capacity))
        label_text.resize(button_label_capacity - 1);
    rebuild_images();
}

void vesk_button::set_style(bool lit) {
    lit_style = lit;
    rebuild_images();
}

// --- newbie_flashable_button -------------------------------------------------------

newbie_flashable_button::~newbie_flashable_button() {
    // user_data is cleared before the timer is freed, so a tick that still arrives finds null and
    // flash_tick returns without touching this button.
    if (flash_timer) {
        flash_timer->user_data = nullptr;
        app_timer_free(flash_timer);
    }
}

void newbie_flashable_button::flash() {
    // The timer is made once and kept, so flashing again restarts the count on the same timer.
    if (!flash_timer) {
        flash_timer = app_timer_create();
        flash_timer->user_data = this;
        flash_timer->callback = flash_tick;
    }
    // Twenty firings 200 ms apart, as the class comment says.
    app_timer_start_count(flash_timer, 20, 200);
}

void newbie_flashable_button::flash_tick(void *user_data, vesk_app_timer *timer) {
    auto *self = static_cast<newbie_flashable_button *>(user_data);
    if (!self)
        return;
    // fire_count runs 0..19: white, black, ..., and the last firing clears.
    if (timer->fire_count >= timer->firing_limit - 1)
        self->flash_value = 0;
    else
        self->flash_value = (timer->fire_count % 2) ? 2 : 1;
    self->refresh_window();
}

void newbie_flashable_button::draw_over(vesk_bitmap &back) {
    static const vesk_rgb white(255, 255, 255), black(0, 0, 0);
    if (flash_value == 1)
        back.DrawRoundedFrame(&white);
    else if (flash_value == 2)
        back.DrawRoundedFrame(&black);
}

// --- vesk_command_button --------------------------------------------------------------

vesk_command_button::vesk_command_button(wxWindow *parent, button_command_port *port_in)
    : newbie_flashable_button(parent), port(port_in) {}

// Cut to the same byte limit as the label.
void vesk_command_button::set_command(const char *text, button_command_source source) {
    command_text = text ? text : "";
    if (command_text.size() >= size_t(button_label_capacity))
        command_text.resize(button_label_capacity - 1);
    command_source = source;
}

void vesk_command_button::clicked() {
    // A disabled button runs nothing, but the port still hears button_click_done.
    if (is_enabled()) {
        if (log_level >= 2)
            log_printf("vesk_command_button::clicked(), display '%s', cmd '%s'.\n", label_text.c_str(),
                       command_text.c_str());
        if (port)
            port->run_button_command(command_text.c_str(), command_source);
    }
    if (port)
        port->button_click_done();
}
