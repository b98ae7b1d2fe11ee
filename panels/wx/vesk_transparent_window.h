// A rectangle inside a parent window that places a group of child windows
// (button bars, the tabbed window): not a window itself.
#pragma once

class wxWindow;

class vesk_transparent_window {
  public:
    explicit vesk_transparent_window(wxWindow *parent_window) : parent(parent_window) {}
    virtual ~vesk_transparent_window() = default;
    vesk_transparent_window(const vesk_transparent_window &) = delete;
    vesk_transparent_window &operator=(const vesk_transparent_window &) = delete;

    // Stores the rectangle and places the children.
    void set_rect(int x_in, int y_in, int width_in, int height_in) {
        x = x_in;
        y = y_in;
        width = width_in;
        height = height_in;
        layout();
    }
    void set_visible(bool on) {
        visible = on;
        visible_changed();
    }
    bool is_visible() const { return visible; }
    wxWindow *parent_window() const { return parent; }

  protected:
    // Show or hide the children.
    virtual void visible_changed() {}
    // Place the children inside the rectangle.
    virtual void layout() {}

    wxWindow *parent;
    int x = 0, y = 0, width = 10, height = 10;
    bool visible = true;
};
