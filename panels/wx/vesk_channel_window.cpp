// Channel window: tab and paging buttons, the panel parent's border, channel
// displays, and the mirror of the channel_tabs model.
#include "panels/wx/vesk_channel_window.h"

#include "draw/wx/vesk_font.h"
#include "panels/tab_pictures.h"
#include "panels/themes.h"
#include "text/accessible_text.h"
#include "text/wx/accessible_widget.h"

#include <mutex>

namespace {

// Used to clear an ownerless border and to cover the border strip under a tab.
const vesk_rgb black(0, 0, 0);

// A null pointer becomes an empty string; other text is read as UTF-8.
wxString wide(const char *text) { return wxString::FromUTF8(text ? text : ""); }

// The window side of one tab: its button and its display.
class channel_panel_content : public tab_panel_content {
  public:
    // The content owns both windows and destroys them with itself; the channel window's destructor
    // releases the contents to avoid a second destroy.
    channel_panel_content(vesk_tabbed_window_tab_button *tab_in, vesk_channel_display *display_in)
        : tab(tab_in), display(display_in) {}
    ~channel_panel_content() override {
        tab->Destroy();
        display->Destroy();
    }
    // Null text or a length of zero or less is dropped before it reaches the display.
    void display_tilde_text(const char *text, int length) override {
        if (text && length > 0)
            display->display_tilde_text(text, length);
    }
    void print_text(const char *text) override { display->print_text(text); }
    void set_tooltips(const char *display_tip, const char *tab_tip) override {
        // Null tips become empty strings, and the windows receive pointers to these locals.
        wxString d = wide(display_tip), t = wide(tab_tip);
        display->set_tooltip(&d);
        tab->set_tooltip(&t);
    }

    vesk_tabbed_window_tab_button *tab;
    vesk_channel_display *display;
};

// The static_cast holds only because every panel's content is made by make_content(), which always
// returns a channel_panel_content.
channel_panel_content *content_of(const tab_panel *panel) {
    return panel ? static_cast<channel_panel_content *>(panel->content.get()) : nullptr;
}

} // namespace

// --- panel parent -------------------------------------------------------------------

vesk_tabbed_window_panel_parent::vesk_tabbed_window_panel_parent(wxWindow *parent, vesk_channel_window *owner_in)
    : vesk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), 0, "tabbed window border"),
      owner(owner_in) {}

void vesk_tabbed_window_panel_parent::render(vesk_bitmap &back) {
    // Without an owner there is no tab model to draw from, so the border is plain black.
    if (!owner) {
        back.Clear(&black);
        return;
    }
    draw_tab_area(back, owner->model().shown_tab(), GetPosition().x);
}

// --- tab and paging buttons ---------------------------------------------------------

vesk_tabbed_window_tab_button::vesk_tabbed_window_tab_button(wxWindow *parent, vesk_channel_window *owner_in,
                                                             tab_panel *panel_in)
    : vesk_button(parent), owner(owner_in), panel(panel_in) {
    // The pager is a child of the tab button and must exist before apply_state(), which passes the
    // state on to it.
    pager = new vesk_tabbed_window_paging_button(this, owner, panel);
    set_label(panel->name.c_str());
    apply_state();
}

void vesk_tabbed_window_tab_button::rebuild_images() {
    const vesk_bitmap *back = back_buffer();
    // Before the button has a back buffer, the images are drawn at 1 by 1.
    draw_tab_images(images, back ? back->width() : 1, back ? back->height() : 1, label_text.c_str(),
                    vesk_panel_font(), current_button_theme());
    refresh_window();
}

void vesk_tabbed_window_tab_button::set_window_rect(int x, int y, int width, int height) {
    vesk_button::set_window_rect(x, y, width, height);
    // The pager is a square of side height minus 5 at the tab's right end. A 100 by 20 tab puts a
    // 15 by 15 pager at (81, 3).
    pager->set_window_rect(width - height + 1, 3, height - 5, height - 5);
}

void vesk_tabbed_window_tab_button::apply_state() {
    // The tab repaints only when the panel's state changes; the pager gets every state and makes
    // its own check.
    const int state = panel->button_state();
    if (model.state != state) {
        model.state = state;
        refresh_window();
    }
    pager->set_state_value(state);
}

std::string vesk_tabbed_window_tab_button::accessible_name() const {
    // new_text adds ", new text", so a reader learns of unread messages from the tab's name.
    return channel_tabs::spoken_name(panel->name) + (panel->new_text ? " tab, new text" : " tab");
}

void vesk_tabbed_window_tab_button::on_mouse(wxMouseEvent &event) {
    // Only the left press acts, and mouse events are not skipped.
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        clicked();
}

void vesk_tabbed_window_tab_button::clicked() {
    if (owner)
        owner->tab_clicked(panel);
}

vesk_tabbed_window_paging_button::vesk_tabbed_window_paging_button(wxWindow *parent, vesk_channel_window *owner_in,
                                                                   tab_panel *tab_in)
    : vesk_button(parent), owner(owner_in), tab(tab_in) {
    rebuild_images();
}

void vesk_tabbed_window_paging_button::set_state_value(int state) {
    if (model.state != state) {
        model.state = state;
        refresh_window();
    }
}

void vesk_tabbed_window_paging_button::rebuild_images() {
    const vesk_bitmap *back = back_buffer();
    draw_paging_images(images, back ? back->width() : 1, back ? back->height() : 1, current_button_theme());
    refresh_window();
}

void vesk_tabbed_window_paging_button::on_mouse(wxMouseEvent &event) {
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        clicked();
}

// A pager that belongs to a tab moves that tab to the other page. The window's own pager, made
// with a null tab, flips the page.
void vesk_tabbed_window_paging_button::clicked() {
    if (!owner)
        return;
    if (tab)
        owner->move_to_other_page(tab);
    else
        owner->flip_page();
}

// --- channel display ------------------------------------------------------------------

vesk_channel_display::vesk_channel_display(wxWindow *parent, const char *name) : vesk_ansi_display(parent) {
    SetName(wide(name));
    // The display starts framed and hidden; sync() shows it when the model says its content is
    // shown.
    core.set_frame(true, true);
    Hide();
}

void vesk_channel_display::render(vesk_bitmap &back) {
    vesk_ansi_display::render(back);
    if (!tab || !panel_parent)
        return;
    const frame_settings &frame = core.current_frame();
    // B is the frame's total thickness. The strip is drawn only when the frame is frozen and B is
    // positive.
    const int B = frame.outer_width + frame.inner_width;
    if (B <= 0 || !core.is_frozen())
        return;
    // Converts the tab's x, relative to the shared parent, into display coordinates. The display
    // sits inside the panel parent, which sits in that parent. Tab 50, panel parent 10, display 4
    // gives 36.
    const int x = tab->GetPosition().x - (panel_parent->GetPosition().x + GetPosition().x);
    back.DrawFilledRectangle(x, 0, x + tab->GetSize().x - 1, B - 1, &black);
}

// --- channel window ---------------------------------------------------------------------

vesk_channel_window::vesk_channel_window(wxWindow *parent)
    : vesk_transparent_window(parent), parent_panel(new vesk_tabbed_window_panel_parent(parent, this)),
      paging(new vesk_tabbed_window_paging_button(parent, this, nullptr)), tabs(this) {
    int tw = 0, th = 0;
    // The model sizes tabs from the extent of a 20-character sample in the panel font, so the
    // metrics are set before the first layout.
    vesk_panel_font().GetTextExtent("01234567890123456789", &tw, &th);
    tabs.set_text_metrics(tw, th);
    tabs.layout();
    sync();
}

vesk_channel_window::~vesk_channel_window() {
    // The windows of the tabs go with the parent window; the model's content
    // objects must not destroy them twice.
    for (const auto &p : tabs.tabs())
        p->content.release();
    if (tabs.fixed())
        tabs.fixed()->content.release();
}

std::unique_ptr<tab_panel_content> vesk_channel_window::make_content(tab_panel &panel) {
    // Tabs are children of the same parent as the channel window, while displays go inside the
    // border window. Each tab stays hidden until sync() applies the model's shown flag.
    auto *tab = new vesk_tabbed_window_tab_button(parent, this, &panel);
    tab->Hide();
    auto *display = new vesk_channel_display(parent_panel, panel.name.c_str());
    // A reader reads the tab's messages (the last lines, made anew each time
    // it asks), named for the channel: "gossip channel", "all channels".
    accessible_description reader;
    reader.kind = accessible_kind::game_text;
    const std::string spoken = channel_tabs::spoken_name(panel.name);
    // The name is captured by value. The all-channels tab uses the spoken name alone; every other
    // tab adds " channel".
    reader.name = [name = panel.name == channel_tabs::all_name ? spoken : spoken + " channel"] { return name; };
    reader.owned_text = std::make_shared<accessible_value_text>([display](std::string &out) {
        accessible_line_window lines;
        // The store is locked while the lines are copied, since it is read under its own mutex.
        std::lock_guard<std::mutex> hold(display->model().store_mutex());
        lines.fill_with_growing_line(display->model().store());
        out.assign(lines.accessible_text());
    });
    make_accessible(display, std::move(reader));
    // These links let render() place the black strip under the tab.
    display->tab = tab;
    display->panel_parent = parent_panel;
    return std::make_unique<channel_panel_content>(tab, display);
}

vesk_channel_display *vesk_channel_window::display_of(const tab_panel *panel) {
    channel_panel_content *c = content_of(panel);
    return c ? c->display : nullptr;
}

vesk_tabbed_window_tab_button *vesk_channel_window::tab_of(const tab_panel *panel) {
    channel_panel_content *c = content_of(panel);
    return c ? c->tab : nullptr;
}

vesk_channel_display *vesk_channel_window::current_display() {
    tab_panel *current = tabs.current();
    // The current panel counts only if it is one of the channels; otherwise the placeholder's
    // display is used.
    for (tab_panel *p : tabs.channels())
        if (p == current)
            return display_of(p);
    return display_of(tabs.placeholder());
}

// Copies the model's layout and flags onto the windows. A tab's rectangle is set only while the
// model shows it, and Show() is called only when visibility differs.
void vesk_channel_window::sync() {
    auto place = [this](tab_panel *p) {
        channel_panel_content *c = content_of(p);
        if (!c)
            return;
        if (p->tab.shown)
            c->tab->set_window_rect(p->tab.x, p->tab.y, p->tab.width, p->tab.height);
        c->tab->apply_state();
        c->tab->page_button()->Show(p->has_page_button);
        if (c->tab->IsShown() != p->tab_shown)
            c->tab->Show(p->tab_shown);
        const button_rect &r = tabs.content;
        c->display->set_window_rect(r.x, r.y, r.width, r.height);
        if (c->display->IsShown() != p->content_shown)
            c->display->Show(p->content_shown);
    };
    for (const auto &p : tabs.tabs())
        place(p.get());
    // The fixed panel is placed like the tabs; place() skips a panel without content, including a
    // null one.
    place(tabs.fixed());
    const button_rect &pp = tabs.panel_parent;
    parent_panel->set_window_rect(pp.x, pp.y, pp.width, pp.height);
    parent_panel->Show(tabs.panel_parent_shown);
    parent_panel->refresh_window();
    const button_rect &pb = tabs.paging_button;
    paging->set_window_rect(pb.x, pb.y, pb.width, pb.height);
    // The paging button's state is the model's current page.
    paging->set_state_value(tabs.page());
    paging->Show(tabs.paging_button_shown);
}

void vesk_channel_window::visible_changed() {
    tabs.set_visible(visible);
    sync();
}

void vesk_channel_window::layout() {
    // The panel font may have changed since the last layout.
    int tw = 0, th = 0;
    vesk_panel_font().GetTextExtent("01234567890123456789", &tw, &th);
    tabs.set_text_metrics(tw, th);
    tabs.set_rect(x, y, width, height);
    tabs.show_tabs();
    sync();
}

int vesk_channel_window::display_tilde_text(const char *channel_name, const char *text, int length) {
    // The tab count is compared because a message on a new channel adds a tab that needs a full
    // sync; otherwise only the tab states are refreshed.
    const size_t before = tabs.tabs().size();
    int shown = tabs.display_tilde_text(channel_name, text, length);
    if (tabs.tabs().size() != before)
        sync();
    else
        for (tab_panel *p : tabs.channels())
            if (tab_panel_content *c = p->content.get())
                static_cast<channel_panel_content *>(c)->tab->apply_state();
    return shown;
}

void vesk_channel_window::refresh_displays() {
    auto refresh = [](vesk_channel_display *d) {
        // Only displays whose text_arrived flag is set are flushed. The flag stays set until
        // clear_text_arrived().
        if (d && d->interpreter().text_arrived) {
            d->render_flush();
            d->text_changed();
        }
    };
    for (tab_panel *p : tabs.channels())
        refresh(display_of(p));
}

void vesk_channel_window::clear_text_arrived() {
    for (tab_panel *p : tabs.channels())
        if (vesk_channel_display *d = display_of(p))
            d->interpreter().text_arrived = false;
}

void vesk_channel_window::clear() {
    tabs.clear();
    sync();
}

bool vesk_channel_window::is_current_following() {
    vesk_channel_display *d = current_display();
    // With no display, the window counts as following.
    return d ? d->model().is_following() : true;
}

void vesk_channel_window::follow_current_display() {
    if (vesk_channel_display *d = current_display()) {
        d->follow_bottom();
        d->text_changed();
    }
}

void vesk_channel_window::clear_current_selection() {
    if (vesk_channel_display *d = current_display()) {
        d->model().clear_selection();
        d->refresh_window();
    }
}

void vesk_channel_window::tab_clicked(tab_panel *panel) {
    // Each action updates the model first and then mirrors it with sync().
    tabs.tab_clicked(panel);
    sync();
}

tab_panel *vesk_channel_window::step_tab(int step) {
    tab_panel *chosen = tabs.step_tab(step);
    sync();
    return chosen;
}

void vesk_channel_window::flip_page() {
    tabs.flip_page();
    sync();
}

void vesk_channel_window::move_to_other_page(tab_panel *panel) {
    tabs.move_to_other_page(panel);
    sync();
}
