// The automap's windows: painting, pointer and timers forwarded to the model.
#include "panels/wx/vesk_automap_display.h"

#include "core/app_timer.h"
#include "core/vesk_time.h"
#include "draw/wx/vesk_font.h"
#include "panels/themes.h"

// --- renderer --------------------------------------------------------------

vesk_automap_renderer::vesk_automap_renderer(wxWindow *parent, const wxString &name, int cell_size)
    : vesk_embedded_window(parent, wxID_ANY, wxPoint(1, 22), wxSize(18 * cell_size + 3, 18 * cell_size + 3), 0, name),
      map(*this, cell_size) {
    // Motion, enter and leave handlers call Skip(), so other handlers still see those events; the
    // left press is consumed.
    Bind(wxEVT_MOTION, &vesk_automap_renderer::on_motion, this);
    Bind(wxEVT_ENTER_WINDOW, &vesk_automap_renderer::on_enter, this);
    Bind(wxEVT_LEAVE_WINDOW, &vesk_automap_renderer::on_leave, this);
    Bind(wxEVT_LEFT_DOWN, &vesk_automap_renderer::on_left_down, this);
}

// Painting is left to the model, which draws with the current panel font.
void vesk_automap_renderer::render(vesk_bitmap &back_buffer) { map.render(back_buffer, vesk_panel_font()); }

// walk, wall_bump and cell_size_changed are the model's calls back to the host. Each is passed on
// only if its callback is set, and is dropped silently otherwise.
void vesk_automap_renderer::walk(const char *direction) {
    if (on_walk)
        on_walk(direction);
}

void vesk_automap_renderer::refresh() {
    // Refresh(false) repaints without erasing first. If the model is moving, the display is told
    // so that it can start its animation timer.
    Refresh(false);
    if (map.animating() && on_animating)
        on_animating();
}

void vesk_automap_renderer::wall_bump() {
    if (on_wall_bump)
        on_wall_bump();
}

void vesk_automap_renderer::cell_size_changed(int size) {
    if (on_cell_size)
        on_cell_size(size);
}

void vesk_automap_renderer::on_motion(wxMouseEvent &event) {
    map.pointer_moved(event.GetX(), event.GetY());
    event.Skip();
}

void vesk_automap_renderer::on_enter(wxMouseEvent &event) {
    map.pointer_entered();
    // Enter also reports the position, so the model has pointer coordinates at once instead of
    // waiting for the first motion event.
    map.pointer_moved(event.GetX(), event.GetY());
    event.Skip();
}

void vesk_automap_renderer::on_leave(wxMouseEvent &event) {
    map.pointer_left();
    event.Skip();
}

// The press is the map's alone: the window does not take the keyboard focus
// from the command line.
void vesk_automap_renderer::on_left_down(wxMouseEvent &event) { map.left_click(event.GetX(), event.GetY()); }

// --- display ---------------------------------------------------------------

vesk_automap_display::vesk_automap_display(wxWindow *parent, const wxString &name, int cell_size)
    : vesk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(1, 1), 0, name) {
    // The renderer must exist before fit_to_map(), which reads the panel size through
    // renderer->model().
    renderer = new vesk_automap_renderer(this, name + " renderer", cell_size);
    fit_to_map();
    animation = app_timer_create();
    animation->user_data = this;
    animation->callback = animation_timer;
    // The callback is set before the first start_animation(), so a map that starts moving later
    // still restarts the timer.
    renderer->on_animating = [this] { start_animation(); };
    start_animation();
    flasher = app_timer_create();
    flasher->user_data = this;
    flasher->callback = flash_timer;
}

// Each timer is stopped before it is freed, because its callback holds this display as user_data.
vesk_automap_display::~vesk_automap_display() {
    app_timer_stop(animation);
    app_timer_free(animation);
    app_timer_stop(flasher);
    app_timer_free(flasher);
}

// The timer runs only while the map moves, so an idle client sleeps.
void vesk_automap_display::start_animation() {
    // animation_running blocks a second start while the timer runs. Only animation_timer clears
    // it, once the model stands still.
    if (animation_running || !model().animating())
        return;
    animation_running = true;
    model().animation_restart();
    app_timer_start_repeat(animation, automap_renderer::step_interval_ms);
}

// Static because the timer takes a plain function; the display comes back from user_data. Each
// tick advances the model with the current millisecond time.
void vesk_automap_display::animation_timer(void *data, vesk_app_timer *timer) {
    vesk_automap_display *self = static_cast<vesk_automap_display *>(data);
    self->model().animation_tick(vesk_time_ms());
    if (!self->model().animating()) {
        app_timer_stop(timer);
        self->animation_running = false;
    }
}

void vesk_automap_display::flash_timer(void *data, vesk_app_timer *timer) {
    vesk_automap_display *self = static_cast<vesk_automap_display *>(data);
    // The timer stops once fire() reports false, but the repaint still follows, so the last flash
    // state is drawn.
    if (!self->flashing.fire())
        app_timer_stop(timer);
    self->Refresh(false);
}

void vesk_automap_display::render(vesk_bitmap &back_buffer) {
    // The title state is rebuilt at each paint from the model and the current theme, so a theme
    // change only needs a repaint.
    title.playing = model().playing();
    title.frame_colour = current_button_theme().colour(theme_slot::accent);
    title.flash = flashing.state;
    draw_automap_display(back_buffer, vesk_panel_font(), title);
}

void vesk_automap_display::set_area_name(const char *text) {
    // A null name is shown as "(null)" rather than as empty text.
    title.area_name = text ? text : "(null)";
    Refresh(false);
}

void vesk_automap_display::set_combat(bool on) {
    title.combat = on;
    Refresh(false);
}

void vesk_automap_display::set_playing(bool on) {
    model().set_playing(on);
    Refresh(false);
}

void vesk_automap_display::flash() {
    // The flash state is reset before the counted timer starts, so a flash during a running flash
    // starts over.
    flashing.start();
    app_timer_start_count(flasher, automap_flash::firings, automap_flash::interval_ms);
}

wxSize vesk_automap_display::map_size() const {
    const int P = renderer->model().panel_size();
    // One pixel of frame each side and 22 above the renderer plus 1 below. A panel size of 200
    // gives 202 by 223.
    return wxSize(P + 2, P + 23);
}

void vesk_automap_display::fit_to_map() {
    const int P = model().panel_size();
    const wxSize size = map_size();
    set_window_size(size.x, size.y);
    // The renderer sits inside the frame at (1, 22), matching the margins that map_size() adds.
    renderer->set_window_rect(1, 22, P, P);
    Refresh(false);
}

// --- floating frame --------------------------------------------------------

vesk_automap_frame::vesk_automap_frame(wxWindow *parent)
    : wxFrame(parent, wxID_ANY, "Sable Rune Map", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxFRAME_TOOL_WINDOW |
                  wxFRAME_FLOAT_ON_PARENT,
              "vesk frame Sable Rune Map") {
    SetBackgroundColour(*wxBLACK);
    Bind(wxEVT_CLOSE_WINDOW, &vesk_automap_frame::on_close, this);
}

void vesk_automap_frame::on_close(wxCloseEvent &event) {
    // The close is vetoed and handed to the main window only when it can be vetoed and a callback
    // is set; otherwise Skip() lets the frame close normally.
    if (event.CanVeto() && on_close_box) {
        event.Veto();
        on_close_box();
        return;
    }
    event.Skip();
}
