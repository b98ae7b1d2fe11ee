// The automap's windows: the renderer (the map, the player marker and the
// compass, which the pointer acts on), the display that the main window
// places (title bar and frame round the renderer) and the floating frame
// that holds the display while the map is not docked. Each forwards to the
// model in panels/automap_renderer.*.
#pragma once

#include "draw/wx/vesk_embedded_window.h"
#include "panels/automap_renderer.h"

#include <functional>
#include <wx/frame.h>

struct vesk_app_timer;

class vesk_automap_renderer : public vesk_embedded_window, public automap_host {
  public:
    vesk_automap_renderer(wxWindow *parent, const wxString &name, int cell_size);
    automap_renderer &model() { return map; }

    void redraw(bool) override { Refresh(false); }
    void render(vesk_bitmap &back_buffer) override;
    void panel_font_changed() override { Refresh(false); }
    bool AcceptsFocus() const override { return false; }

    // automap_host
    void walk(const char *direction) override;
    void wall_bump() override;
    void cell_size_changed(int size) override;
    void refresh() override;

    std::function<void(const char *)> on_walk;
    // The map started moving: the animation timer runs until it stands still.
    std::function<void()> on_animating;
    std::function<void()> on_wall_bump;
    std::function<void(int)> on_cell_size;

  private:
    void on_motion(wxMouseEvent &event);
    void on_enter(wxMouseEvent &event);
    void on_leave(wxMouseEvent &event);
    void on_left_down(wxMouseEvent &event);

    automap_renderer map;
};

class vesk_automap_display : public vesk_embedded_window {
  public:
    vesk_automap_display(wxWindow *parent, const wxString &name, int cell_size);
    ~vesk_automap_display() override;

    automap_renderer &model() { return renderer->model(); }
    vesk_automap_renderer *renderer_window() { return renderer; }

    void redraw(bool) override { Refresh(false); }
    void render(vesk_bitmap &back_buffer) override;
    void panel_font_changed() override { Refresh(false); }
    void button_theme_changed() override { Refresh(false); }

    void set_area_name(const char *text);
    void set_combat(bool on);
    void set_playing(bool on);
    void flash();
    // After a change of the cell size: the display (P + 2) x (P + 23), the
    // renderer P x P at (1, 22).
    void fit_to_map();
    wxSize map_size() const;

  private:
    static void animation_timer(void *data, vesk_app_timer *timer);
    void start_animation();
    static void flash_timer(void *data, vesk_app_timer *timer);

    vesk_automap_renderer *renderer = nullptr;
    automap_title_state title;
    automap_flash flashing;
    vesk_app_timer *animation = nullptr;
    bool animation_running = false;
    vesk_app_timer *flasher = nullptr;
};

// "Sable Rune Map": the floating tool window of an undocked map.
class vesk_automap_frame : public wxFrame {
  public:
    explicit vesk_automap_frame(wxWindow *parent);
    // The close box: what the main window does about it (the map is
    // switched off, as from the menu).
    std::function<void()> on_close_box;

  private:
    void on_close(wxCloseEvent &event);
};
