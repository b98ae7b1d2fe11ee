// The tabbed channel window: a row of tab buttons with a paging button over
// a bordered area (the panel parent) that shows the current tab's channel
// display. The channel_tabs model decides; these windows mirror it.
#pragma once

#include "panels/tabbed_window_model.h"
#include "panels/wx/vesk_image_button.h"
#include "panels/wx/vesk_transparent_window.h"
#include "text/wx/vesk_ansi_display.h"

class vesk_channel_window;
class vesk_channel_display;

class vesk_tabbed_window_panel_parent : public vesk_embedded_window {
  public:
    vesk_tabbed_window_panel_parent(wxWindow *parent, vesk_channel_window *owner);
    void redraw(bool) override { refresh_window(); }
    void render(vesk_bitmap &back) override;

  private:
    vesk_channel_window *owner;
};

// The tab buttons and the paging buttons act on a left press only and keep
// the state their owner gives them.
class vesk_tabbed_window_paging_button;

class vesk_tabbed_window_tab_button : public vesk_button {
  public:
    vesk_tabbed_window_tab_button(wxWindow *parent, vesk_channel_window *owner, tab_panel *panel);
    void rebuild_images() override;
    void set_window_rect(int x, int y, int width, int height) override;
    // Both buttons' states from the panel's flags.
    void apply_state();
    vesk_tabbed_window_paging_button *page_button() { return pager; }
    // "gossip tab", "all channels tab, new text".
    std::string accessible_name() const override;
    // A reader's click action: the tab is chosen as by a left press.
    void clicked() override;

  protected:
    void on_mouse(wxMouseEvent &event) override;

  private:
    vesk_channel_window *owner;
    tab_panel *panel;
    vesk_tabbed_window_paging_button *pager;
};

class vesk_tabbed_window_paging_button : public vesk_button {
  public:
    // With a tab: the page button inside it; without: the window's paging button.
    vesk_tabbed_window_paging_button(wxWindow *parent, vesk_channel_window *owner, tab_panel *tab);
    void rebuild_images() override;
    void set_state_value(int state);
    std::string accessible_name() const override { return "Switch page"; }
    void clicked() override;

  protected:
    void on_mouse(wxMouseEvent &event) override;

  private:
    vesk_channel_window *owner;
    tab_panel *tab;
};

class vesk_channel_display : public vesk_ansi_display {
  public:
    vesk_channel_display(wxWindow *parent, const char *name);
    void render(vesk_bitmap &back) override;
    // The tab above this display (its frame is left open under it).
    vesk_tabbed_window_tab_button *tab = nullptr;
    wxWindow *panel_parent = nullptr;
};

class vesk_channel_window : public vesk_transparent_window, private channel_tabs::content_factory {
  public:
    explicit vesk_channel_window(wxWindow *parent);
    ~vesk_channel_window() override;

    int display_tilde_text(const char *channel_name, const char *text, int length);
    // After a block of text: displays that got text are repainted.
    void refresh_displays();
    void clear_text_arrived();
    void clear();
    bool is_current_following();
    void follow_current_display();
    void clear_current_selection();

    // Input from the buttons.
    void tab_clicked(tab_panel *panel);
    // Control-Tab's step through the tabs (channel_tabs::step_tab).
    tab_panel *step_tab(int step);
    void flip_page();
    void move_to_other_page(tab_panel *panel);

    channel_tabs &model() { return tabs; }
    vesk_channel_display *display_of(const tab_panel *panel);
    vesk_tabbed_window_tab_button *tab_of(const tab_panel *panel);
    vesk_tabbed_window_panel_parent *panel_parent() { return parent_panel; }
    vesk_channel_display *current_display();

  protected:
    void visible_changed() override;
    void layout() override;

  private:
    std::unique_ptr<tab_panel_content> make_content(tab_panel &panel) override;
    // Puts every window where the model says and shows what it shows.
    void sync();

    vesk_tabbed_window_panel_parent *parent_panel;
    vesk_tabbed_window_paging_button *paging;
    channel_tabs tabs;
};
