// The group display window: parses the server's block into the model, sizes
// itself to its rows and paints them; a click gives the focus back to the
// command line.
#pragma once

#include "draw/wx/vesk_embedded_window.h"
#include "panels/group_display_model.h"

#include <functional>
#include <string>

class vesk_group_display : public vesk_embedded_window {
  public:
    explicit vesk_group_display(wxWindow *parent);

    std::function<void()> return_focus;

    // A block of group status lines: the rows and the panel's height follow
    // it; the panel is hidden when no member came or the display option is
    // off (the main window's layout shows and places it). Returns whether
    // members came.
    bool update(const char *data, int length, int display_option, bool inverted);
    void clear();
    void set_placement(group_placement p) { group.set_placement(p); }
    void set_options(int display_option, bool inverted);
    // When anchored at the bottom, a change of height keeps the bottom edge.
    void set_anchored_bottom(bool on) { anchored_bottom = on; }
    int wanted_height() const { return group.panel_height(); }
    bool has_members() const { return !group.rows().empty(); }
    group_display_model &model() { return group; }

    void redraw(bool size_changed) override;
    void render(vesk_bitmap &back_buffer) override;
    void panel_font_changed() override;
    void button_theme_changed() override { refresh_window(); }

  private:
    void fit_height();
    void on_mouse(wxMouseEvent &event);

    group_display_model group;
    bool anchored_bottom = false;
    std::string shown_tooltip;
};
