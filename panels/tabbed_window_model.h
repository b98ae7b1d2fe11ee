// A row of tabs over a bordered area without the toolkit: which tab is on
// which of the two pages, which one is current, where every tab, the paging
// button and the content go, and what shows. The window side keeps one
// content object per tab and mirrors this model after every change.
#pragma once

#include "panels/button_groups.h"

#include <memory>
#include <string>
#include <vector>

// What the window side keeps for a tab (its buttons and its display).
class tab_panel_content {
  public:
    virtual ~tab_panel_content() = default;
    virtual void display_tilde_text(const char *, int) {}
    virtual void print_text(const char *) {}
    virtual void set_tooltips(const char * /*display*/, const char * /*tab*/) {}
};

class tab_panel {
  public:
    static constexpr size_t name_capacity = 40; // 39 characters and the terminator

    tab_panel(const char *name, int page);

    // The tab button's state: 0 selected (normal picture), 1 new text
    // (pressed picture), 2 neither (disabled picture).
    int button_state() const { return selected ? 0 : new_text ? 1 : 2; }

    std::string name;
    int page = 0;
    bool selected = false;
    bool new_text = false;
    bool content_shown = false;
    bool tab_shown = false;
    bool has_page_button = true; // the fixed panel's tab has none
    button_rect tab;             // in the parent window
    std::unique_ptr<tab_panel_content> content;
};

class tabbed_window_model {
  public:
    virtual ~tabbed_window_model() = default;

    // The panel font's size of "01234567890123456789".
    void set_text_metrics(int width, int height) {
        text_width = width;
        text_height = height;
    }
    void set_rect(int x, int y, int width, int height);
    void set_visible(bool on);
    bool is_visible() const { return visible; }

    // Puts the panel after ref (none: at the end), then lays out and shows.
    void add_tab_after(std::unique_ptr<tab_panel> panel, tab_panel *ref);
    // Puts the panel before ref (none: at the front); the caller lays out.
    void add_tab_before(std::unique_ptr<tab_panel> panel, tab_panel *ref);
    void set_fixed_panel(std::unique_ptr<tab_panel> panel);
    void select_panel(tab_panel *panel);
    // A left press on a tab: selects it and clears its new-text mark.
    void tab_clicked(tab_panel *panel);
    void flip_page();
    // The page button inside a tab: the tab moves to the other page.
    void move_to_other_page(tab_panel *panel);
    // The keyboard's way through the tabs: selects the tab `step` places
    // after (+1) or before (-1) the current one, the first page's tabs
    // before the second's, round the ends, turning the page when the tab is
    // on the other one. Returns the tab selected (null without tabs).
    tab_panel *step_tab(int step);
    // Every tab goes; the fixed panel and the page stay.
    virtual void clear();
    void layout();
    void show_tabs();

    tab_panel *current() const { return current_panel; }
    tab_panel *fixed() const { return fixed_panel.get(); }
    int page() const { return current_page; }
    const std::vector<std::unique_ptr<tab_panel>> &tabs() const { return tab_list; }
    bool contains(const tab_panel *panel) const;
    // The tab whose content shows: the current one on this page, else the fixed one.
    const tab_panel *shown_tab() const;

    // Geometry in the parent window, and the content's place inside the
    // panel parent.
    button_rect paging_button, panel_parent, content;
    bool panel_parent_shown = false, paging_button_shown = false;

  protected:
    void choose_current();

    int text_width = 120, text_height = 12;
    int x = 0, y = 0, width = 10, height = 10;
    bool visible = true;
    std::vector<std::unique_ptr<tab_panel>> tab_list;
    std::unique_ptr<tab_panel> fixed_panel;
    tab_panel *current_panel = nullptr;
    tab_panel *other_page_current = nullptr;
    int current_page = 0;
};

// The channel window's tabs: one per channel, sorted by name, and "(all)".
class channel_tabs : public tabbed_window_model {
  public:
    // Makes the window side of a new panel (its tab, its display).
    class content_factory {
      public:
        virtual ~content_factory() = default;
        virtual std::unique_ptr<tab_panel_content> make_content(tab_panel &panel) = 0;
    };

    explicit channel_tabs(content_factory *factory);

    // One channel message (or its leading line end): into the channel's tab
    // and into "(all)"; tabs that are not current are marked. 0 when not
    // even "(all)" could be made.
    int display_tilde_text(const char *channel_name, const char *text, int length);
    // Finds the panel of that name (cut to 39 characters) or makes it in its
    // sorted place; none for an empty name.
    tab_panel *find_or_create(const char *name, bool combined);
    void clear() override;

    const std::vector<tab_panel *> &channels() const { return channel_list; }
    tab_panel *all() const { return all_panel; }
    tab_panel *placeholder() const { return fixed(); }

    static std::string tooltip_for_channel(const char *name);
    // The name of the tab of every channel's messages.
    static constexpr const char *all_name = "(all)";
    // A tab's name as a reader or self-voicing says it ("all channels" for
    // the tab of every channel).
    static std::string spoken_name(const std::string &tab_name);

  private:
    tab_panel *make_panel(const char *name);

    content_factory *factory;
    std::vector<tab_panel *> channel_list; // sorted by name, owned by the tab list
    tab_panel *all_panel = nullptr;
};
