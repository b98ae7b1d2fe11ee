// Tab pages, current tabs and tab geometry; the channel tabs.
#include "panels/tabbed_window_model.h"

#include "core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {} // namespace

// The name is cut to 39 characters, the same cut find_or_create applies to its key, so lookups
// compare like with like.
tab_panel::tab_panel(const char *name_in, int page_in) : page(page_in) {
    name = name_in ? name_in : "";
    if (name.size() > name_capacity - 1)
        name.resize(name_capacity - 1);
}

// --- tabbed window ---------------------------------------------------------------------

void tabbed_window_model::set_rect(int x_in, int y_in, int w, int h) {
    // Only positions change here; what shows is left to show_tabs.
    x = x_in;
    y = y_in;
    width = w;
    height = h;
    layout();
}

void tabbed_window_model::set_visible(bool on) {
    visible = on;
    show_tabs();
}

bool tabbed_window_model::contains(const tab_panel *panel) const {
    for (const auto &p : tab_list)
        if (p.get() == panel)
            return true;
    return false;
}

// A null panel still lays out and shows. A ref not in the list is logged and `at` stays at the
// end, so the panel is appended.
void tabbed_window_model::add_tab_after(std::unique_ptr<tab_panel> panel, tab_panel *ref) {
    if (panel) {
        auto at = tab_list.end();
        if (ref) {
            at = std::find_if(tab_list.begin(), tab_list.end(), [ref](const auto &p) { return p.get() == ref; });
            if (at == tab_list.end()) {
                if (log_level >= 1)
                    log_printf("Error in vesk_tabbed_window::add_tab_after_linkage(), ref not found in tab list.\n");
            } else {
                ++at;
            }
        }
        tab_list.insert(at, std::move(panel));
    }
    layout();
    show_tabs();
}

// Unlike add_tab_after, a missing ref falls back to the front, and nothing is laid out or shown;
// make_panel does both after calling this.
void tabbed_window_model::add_tab_before(std::unique_ptr<tab_panel> panel, tab_panel *ref) {
    if (!panel)
        return;
    auto at = tab_list.begin();
    if (ref) {
        at = std::find_if(tab_list.begin(), tab_list.end(), [ref](const auto &p) { return p.get() == ref; });
        if (at == tab_list.end()) {
            if (log_level >= 1)
                log_printf("Error in vesk_tabbed_window::add_tab_before_linkage(), ref not found in tab list.\n");
            at = tab_list.begin();
        }
    }
    tab_list.insert(at, std::move(panel));
}

void tabbed_window_model::set_fixed_panel(std::unique_ptr<tab_panel> panel) {
    if (panel.get() == fixed_panel.get())
        return;
    fixed_panel = std::move(panel);
    if (!fixed_panel)
        return;
    // The fixed panel always draws as selected and has no page button; show_tabs later hides it
    // whenever the current page has tabs.
    fixed_panel->selected = true;
    fixed_panel->tab_shown = visible;
    fixed_panel->has_page_button = false;
    fixed_panel->content_shown = visible;
}

void tabbed_window_model::select_panel(tab_panel *panel) {
    // A panel not in the tab list, null included, leaves the current one unchanged, but the tabs
    // are still shown again.
    if (contains(panel))
        current_panel = panel;
    show_tabs();
}

void tabbed_window_model::tab_clicked(tab_panel *panel) {
    select_panel(panel);
    if (panel)
        panel->new_text = false;
}

tab_panel *tabbed_window_model::step_tab(int step) {
    std::vector<tab_panel *> order;
    // Page 0's tabs come first, then page 1's, each in list order.
    for (int page = 0; page < 2; page++)
        for (const auto &p : tab_list)
            if (p->page == page)
                order.push_back(p.get());
    if (order.empty())
        return nullptr;
    const int count = int(order.size());
    // at equals count when the current tab is null or not on the list.
    const int at = int(std::find(order.begin(), order.end(), current_panel) - order.begin());
    // Without a current tab the first step forward lands on the first.
    const int from = at < count ? at : (step > 0 ? -1 : 0);
    // The double modulo keeps negative sums in range: count 3, from 0, step -1 gives (-1 % 3 + 3)
    // % 3 = 2, the last tab; from -1, step +1 gives 0.
    tab_panel *next = order[size_t(((from + step) % count + count) % count)];
    // The page turns first: otherwise show_tabs, run by tab_clicked, would find the new tab off
    // the shown page and choose_current would replace it.
    if (next->page != current_page)
        flip_page();
    tab_clicked(next);
    return next;
}

// Keeps the current tab if it lies on the shown page, otherwise takes the page's first tab in list
// order; a page without tabs leaves current_panel as it was.
void tabbed_window_model::choose_current() {
    if (current_panel && current_panel->page == current_page)
        return;
    for (const auto &p : tab_list)
        if (p->page == current_page) {
            current_panel = p.get();
            return;
        }
}

void tabbed_window_model::flip_page() {
    // Each page remembers its own current tab: the swap restores the one the other page had when
    // it was left, and choose_current replaces it if it is null or has since moved page.
    std::swap(current_panel, other_page_current);
    current_page = 1 - current_page;
    choose_current();
    layout();
    show_tabs();
}

void tabbed_window_model::move_to_other_page(tab_panel *panel) {
    if (!contains(panel))
        return;
    // Toggles between 0 and 1; if this was the current tab, show_tabs' choose_current picks
    // another one from the shown page.
    panel->page = 1 - panel->page;
    layout();
    show_tabs();
}

void tabbed_window_model::clear() {
    // The pointers are reset before the list frees the panels, so none is left pointing at a freed
    // tab.
    current_panel = other_page_current = nullptr;
    tab_list.clear();
    show_tabs();
}

void tabbed_window_model::layout() {
    const int tw = text_width, th = text_height;
    const int T = th + 4;
    // With text height 12 and width 300: T is 16 and A is 281; three tabs on the page give 281/3-2
    // = 91 (below text width 120), so tabs start at x+1, x+94 and x+187, and the 12x12 paging
    // button sits at x+284.
    const int A = std::max(width - th - 7, 1);
    int n = 0;
    for (const auto &p : tab_list)
        n += p->page == current_page;
    // At least one, so an empty page never divides by zero.
    n = std::max(n, 1);
    const int w = std::min(A / n - 2, tw);
    paging_button = shown_rect(x + A + 3, y + 2, T - 4, T - 4);
    panel_parent = shown_rect(x, y + T, width, height - T);
    // These coordinates are inside panel_parent, not the parent window.
    content = shown_rect(2, 1, panel_parent.width - 4, panel_parent.height - 2);
    if (fixed_panel)
        fixed_panel->tab = shown_rect(x + 1, y, w, T);
    int left = x + 1;
    for (const auto &p : tab_list) {
        if (p->page != current_page)
            continue;
        p->tab = shown_rect(left, y, w, T);
        left += w + 2;
    }
}

void tabbed_window_model::show_tabs() {
    choose_current();
    panel_parent_shown = visible;
    int counted = 0;
    for (const auto &p : tab_list) {
        if (p->page == current_page) {
            // Only the current tab shows its content, but its selected mark does not depend on
            // visibility.
            p->content_shown = visible && p.get() == current_panel;
            p->selected = p.get() == current_panel;
            p->tab_shown = visible;
            counted++;
        } else {
            p->content_shown = false;
            p->tab_shown = false;
        }
    }
    if (fixed_panel) {
        // The fixed panel shows exactly when the shown page has no tabs.
        fixed_panel->content_shown = !counted && visible;
        fixed_panel->tab_shown = !counted && visible;
    }
    paging_button_shown = visible;
}

const tab_panel *tabbed_window_model::shown_tab() const {
    if (current_panel && current_panel->page == current_page && contains(current_panel))
        return current_panel;
    return fixed_panel.get();
}

// --- channel tabs --------------------------------------------------------------------------

channel_tabs::channel_tabs(content_factory *factory_in) : factory(factory_in) {
    // The placeholder is only the fixed panel: it is in neither tab_list nor channel_list, so
    // clear keeps it.
    auto placeholder = std::make_unique<tab_panel>("(no channel)", 0);
    if (factory)
        placeholder->content = factory->make_content(*placeholder);
    // Without a factory the content stays null, and every content call in this class checks for
    // that.
    if (placeholder->content) {
        placeholder->content->print_text(
            " \n(Tabbed channel window - messages from other players will appear here.)\n");
        placeholder->content->set_tooltips(
            "There are no channels to display yet. When\nthere are, they will be displayed here.",
            "There are no channels to display yet. When there are,\nuse the buttons here to switch between "
            "channels.");
    }
    set_fixed_panel(std::move(placeholder));
}

std::string channel_tabs::tooltip_for_channel(const char *name) {
    // The tooltip field holds 199 characters; a longer channel name is cut.
    char text[200];
    std::snprintf(text, sizeof text, "Tabbed display for channel '%s'.", name ? name : "");
    return text;
}

tab_panel *channel_tabs::make_panel(const char *name) {
    auto panel = std::make_unique<tab_panel>(name, current_page);
    if (factory)
        panel->content = factory->make_content(*panel);
    tab_panel *made = panel.get();
    // The new channel goes before the first channel whose name sorts at or after it by strcmp, so
    // "gossip" goes between "chat" and "trade". Its tab goes before that channel's tab, keeping
    // both lists in the same order; add_tab_before does not lay out, so this branch does.
    auto at = std::find_if(channel_list.begin(), channel_list.end(), [made](const tab_panel *p) {
        return std::strcmp(p->name.c_str(), made->name.c_str()) >= 0;
    });
    if (at != channel_list.end()) {
        tab_panel *ref = *at;
        channel_list.insert(at, made);
        add_tab_before(std::move(panel), ref);
        layout();
        show_tabs();
    } else {
        // A name sorting last is appended, and add_tab_after with a null ref appends the tab, lays
        // out and shows.
        channel_list.push_back(made);
        add_tab_after(std::move(panel), nullptr);
    }
    return made;
}

tab_panel *channel_tabs::find_or_create(const char *name, bool combined) {
    if (!name || !*name)
        return nullptr;
    // Cut like the stored names, so two names matching in their first 39 characters share one
    // panel.
    std::string key(name, std::min(std::strlen(name), tab_panel::name_capacity - 1));
    for (tab_panel *p : channel_list)
        if (p->name == key)
            return p;
    tab_panel *made = make_panel(name);
    if (made->content) {
        if (combined) {
            made->content->set_tooltips("Display of all channels combined.", "Display of all channels combined.");
            made->content->print_text(" \nTabbed display for all channels combined.");
        } else {
            // The tooltip uses the full name up to the 199-character limit, while the printed line
            // below uses the name cut to 39.
            const std::string tip = tooltip_for_channel(name);
            made->content->set_tooltips(tip.c_str(), tip.c_str());
            made->content->print_text(" \nTabbed display for channel '");
            made->content->print_text(made->name.c_str());
            made->content->print_text("'.");
        }
    }
    return made;
}

int channel_tabs::display_tilde_text(const char *channel_name, const char *text, int length) {
    // "(all)" is made on the first message, with combined set so it gets its own tooltip and
    // heading.
    if (!all_panel)
        all_panel = find_or_create(all_name, true);
    if (!all_panel) {
        if (log_level >= 1)
            log_printf("Error in vesk_channel_window::display_tilde_text(), null 'all' channel?\n");
        return 0;
    }
    // Read before the channel's tab can be made: making it runs show_tabs, which may make the new
    // tab current when there was none.
    tab_panel *shown = current_panel;
    tab_panel *channel = find_or_create(channel_name, false);
    if (channel) {
        if (channel->content)
            channel->content->display_tilde_text(text, length);
        // Only tabs other than the one showing are marked as holding unread text.
        if (channel != shown)
            channel->new_text = true;
    }
    if (all_panel->content)
        all_panel->content->display_tilde_text(text, length);
    if (all_panel != shown)
        all_panel->new_text = true;
    // An empty channel name makes no tab, but the message still goes into "(all)" and 1 is
    // returned.
    return 1;
}

std::string channel_tabs::spoken_name(const std::string &tab_name) {
    return tab_name == all_name ? std::string("all channels") : tab_name;
}

void channel_tabs::clear() {
    // The base clear frees the "(all)" panel and every channel panel, so these pointers are
    // dropped first; the next message makes "(all)" again.
    all_panel = nullptr;
    channel_list.clear();
    tabbed_window_model::clear();
}
