// The main window's automap: created with the window, docked in it or
// floating in its own frame, fed by the game text and the terrain message,
// sized by the menus and shortcuts.
#include "session/wx/vesk_mw.h"

#include "panels/wx/vesk_automap_display.h"
#include "session/wx/session_main_display.h"

void vesk_mw::create_automap() {
    automap_frame = new vesk_automap_frame(this);
    automap_frame->on_close_box = [this] { run_menu(menu_automap); };
    automap_panel = new vesk_automap_display(this, "main automap", setting(ck_automap_size));
    vesk_automap_renderer *r = automap_panel->renderer_window();
    // A click on the compass walks as if typed; the keys stay with the
    // command line.
    r->on_walk = [this](const char *direction) {
        session->process_command_line(direction, true);
        take_focus();
    };
    r->on_wall_bump = [this] { audio->wall_bump(); };
    r->on_cell_size = [this](int size) {
        if (setup.settings && setting(ck_automap_size) != size)
            setup.settings->set_setting(ck_automap_size, size);
    };
    automap_panel->set_playing(session->logged_in());
    automap_panel->Hide();
}

void vesk_mw::place_automap(layout_inputs &in) {
    in.automap_display = false;
    if (!automap_panel)
        return;
    const bool shown = setting(ck_automap_display) != 0;
    const bool docked = setting(ck_automap_docked) != 0;
    const wxSize size = automap_panel->map_size();
    in.automap_display = shown;
    in.automap_docked = docked;
    in.automap_width = size.x;
    in.automap_height = size.y;
    if (!docked) {
        // The floating frame waits for the character to play, as the map in
        // the "Embedded" layout does: before that it would only say "Map".
        const bool float_shown = shown && session->logged_in();
        if (automap_panel->GetParent() != automap_frame) {
            automap_panel->Reparent(automap_frame);
            automap_panel->Move(0, 0);
        }
        automap_panel->Show();
        automap_frame->SetClientSize(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1);
        // The floating map never takes the keys from the command line.
        if (float_shown && !automap_frame->IsShown())
            automap_frame->ShowWithoutActivating();
        else if (!float_shown && automap_frame->IsShown())
            automap_frame->Hide();
        return;
    }
    if (automap_frame->IsShown())
        automap_frame->Hide();
    wxWindow *parent = setting(ck_current_layout) == 0 ? display->window() : static_cast<wxWindow *>(this);
    if (automap_panel->GetParent() != parent)
        automap_panel->Reparent(parent);
}

void vesk_mw::automap_queue_socket_data(const char *bytes, int length) {
    if (automap_panel)
        automap_panel->model().queue_socket_data(bytes, length);
}

void vesk_mw::automap_set_area_name(const char *name) {
    if (automap_panel)
        automap_panel->set_area_name(name);
}

void vesk_mw::automap_walk_fail(int direction) {
    if (automap_panel)
        automap_panel->model().walk_fail(direction);
}

void vesk_mw::automap_set_combat(int on) {
    if (automap_panel)
        automap_panel->set_combat(on != 0);
}

void vesk_mw::automap_set_exits(int bits) {
    if (!automap_panel)
        return;
    automap_panel->model().set_exits(bits);
    automap_panel->renderer_window()->Refresh(false);
}

void vesk_mw::set_terrain_table(const palvent_rpc::room_terrain_metadata &m) {
    if (!automap_panel)
        return;
    auto list = [](const google::protobuf::RepeatedField<uint32_t> &f) {
        return std::vector<int>(f.begin(), f.end());
    };
    automap_panel->model().set_terrain_table(list(m.base_colour()), list(m.spare_colour()), list(m.dark_colour()),
                                             list(m.light_colour()));
}

void vesk_mw::reset_map() {
    if (!automap_panel)
        return;
    automap_panel->set_combat(false);
    automap_panel->set_area_name("");
    automap_panel->model().reset_map();
}

void vesk_mw::flash_automap() {
    if (automap_panel)
        automap_panel->flash();
}

void vesk_mw::automap_redock() { session->request_relayout(); }

void vesk_mw::automap_cell_size(int size) {
    if (automap_panel && automap_panel->model().set_cell_size(size))
        automap_panel->fit_to_map();
}

void vesk_mw::automap_zoom(int direction) {
    if (!automap_panel)
        return;
    automap_renderer &m = automap_panel->model();
    if (direction > 0 ? m.zoom_in() : m.zoom_out())
        automap_panel->fit_to_map();
}

void vesk_mw::set_automap_cell_size(int size) { automap_cell_size(size); }
