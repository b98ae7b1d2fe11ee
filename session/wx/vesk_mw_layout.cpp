// Main window layout, resize handling, background and logo.
#include "session/wx/vesk_mw.h"

#include "core/log.h"
#include "draw/builtin_images.h"
#include "panels/background_pattern.h"
#include "panels/wx/vesk_command_groups.h"
#include "panels/wx/vesk_group_display.h"
#include "panels/wx/vesk_status_bar.h"
#include "panels/wx/vesk_status_display.h"
#include "session/wx/session_main_display.h"
#include "panels/wx/vesk_automap_display.h"
#include "session/wx/vesk_input_window.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <utility>

void vesk_mw::notify_of_resize(wxSizeEvent &event) {
    event.Skip();
    if (!session || !session->is_constructed()) {
        if (log_level > 1)
            log_printf(
                "vesk_mw::notify_of_resize() - windows bug triggered, constructor not yet finished.  Ignoring.\n");
        return;
    }
    wxSize size = GetClientSize();
    if (size.x == last_width && size.y == last_height) {
        if (log_level > 1)
            log_printf("vesk_mw::notify_of_resize() - ignoring double resize.\n");
        return;
    }
    if (size.x && size.y) {
        last_width = size.x;
        last_height = size.y;
    }
    lay_out();
    Refresh();
}

void vesk_mw::lay_out() {
    wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        size = wxSize(last_width, last_height);
    if (size.x <= 0 || size.y <= 0)
        return;
    redraw_background(size.x, size.y);
    layout_inputs in;
    in.client_width = size.x;
    in.client_height = size.y;
    in.layout = setting(ck_current_layout);
    in.direction_buttons = setting(ck_direction_button_enable);
    in.hint_buttons = setting(ck_hint_button_enable);
    in.fkey_buttons = setting(ck_fkey_button_display);
    in.popup_buttons = setting(ck_popup_display);
    // A status panel takes its strip only while it is shown (after login,
    // with its setting on), so no blank strip stands where it is off.
    in.status_bar = status_bar && status_bar->IsShown();
    const bool gauges = status_display && status_display->IsShown();
    in.hpbar = gauges && setting(ck_hpbar_enable);
    in.enemy_hpbar = gauges && setting(ck_enemy_hpbar_enable);
    in.exp_bar = gauges && setting(ck_exp_display);
    in.input_height = setting(ck_input_height) > 0 ? setting(ck_input_height) : 48;
    in.logged_in = session->logged_in();
    in.channel_window = setting(ck_channel_window_enable);
    in.channel_window_height = setting(ck_channel_window_height);
    in.automap_docked = setting(ck_automap_docked);
    // The group display takes its column while it has members.
    place_automap(in);
    in.fkey_preferred_width = fkeys->preferred_width(46);
    in.group_mode = in.layout != 0 && group_display_wanted() ? setting(ck_group_status_display) : 0;
    in.group_height = group_display ? group_display->wanted_height() : 0;
    layout_result r = compute_layout(in);
    place_button_groups(r);
    // In the "Embedded" layout the map stands inside the main display
    // (place_inner_panels).
    if (automap_panel && in.automap_docked && in.layout != 0) {
        if (r.automap.shown) {
            automap_panel->SetSize(r.automap.x, r.automap.y, r.automap.width, r.automap.height);
            automap_panel->Show();
        } else {
            automap_panel->Hide();
        }
    }
    input_window->SetSize(r.input.x, r.input.y, r.input.width, r.input.height);
    place_status_panels(r, in.layout);
    place_main_display(r.main_display.x, r.main_display.y, r.main_display.width, r.main_display.height);
    place_inner_panels();
    // A search holds the view on its match.
    if (!search_bar_shown())
        display->follow_bottom();
    // The logo's corner depends on the layout.
    Refresh(false);
}

// Keeps an off-screen copy of the background; it only grows, in steps of
// 256 pixels, so most resizes redraw nothing.
void vesk_mw::redraw_background(int width, int height) {
    int settings = setting(ck_current_background_theme) * 16 + setting(ck_theme_bg_setting);
    bool unchanged = settings == background_settings;
    if (background.IsOk() && unchanged) {
        if (background.GetWidth() == width && background.GetHeight() == height) {
            if (log_level > 1)
                log_printf("vesk_mw::redraw_background() - no change.\n");
            return;
        }
        if (background.GetWidth() >= width && background.GetHeight() >= height)
            return;
    }
    if (!background.IsOk() || background.GetWidth() < width || background.GetHeight() < height) {
        int old_w = background.IsOk() ? background.GetWidth() : 0;
        int old_h = background.IsOk() ? background.GetHeight() : 0;
        int w = (std::max(width, old_w) / 256 + 1) * 256;
        int h = (std::max(height, old_h) / 256 + 1) * 256;
        background = wxBitmap(w, h);
    }
    background_settings = settings;
    // The pattern is drawn by the software rasteriser and handed over as an
    // image; the same size always gives the same picture.
    vesk_bitmap pattern(background.GetWidth(), background.GetHeight());
    draw_current_background(pattern);
    wxImage image(pattern.width(), pattern.height(), false);
    unsigned char *rgb = image.GetData();
    const uint32_t *pixels = std::as_const(pattern).data();
    const size_t count = size_t(pattern.width()) * size_t(pattern.height());
    for (size_t i = 0; i < count; i++) {
        rgb[3 * i] = (pixels[i] >> 16) & 255;
        rgb[3 * i + 1] = (pixels[i] >> 8) & 255;
        rgb[3 * i + 2] = pixels[i] & 255;
    }
    background = wxBitmap(image);
}

namespace {

// The game logo among the built-in images; an invalid bitmap if it cannot
// be decoded (the site's name is still drawn).
wxBitmap builtin_logo() {
    const builtin_image *image = find_builtin_image("logo");
    if (!image)
        return wxBitmap();
    // The boot registers the PNG handler; a window made elsewhere (tests)
    // may come first.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(image->png, image->size);
    wxImage decoded(in, wxBITMAP_TYPE_PNG);
    if (!decoded.IsOk()) {
        if (log_level > 0)
            log_printf("Error in vesk_mw::repaint_handler(), the logo image does not decode.\n");
        return wxBitmap();
    }
    return wxBitmap(decoded);
}

} // namespace

void vesk_mw::on_paint(wxPaintEvent &) {
    // The toolkit paints the window under its children too: the text display
    // repaints many times a second while text streams in, and covers what it
    // asks for. The drawing context (costly to make) is made only when some
    // of the window itself shows.
    // Mostly the update lies inside one child (a caret blink, a display
    // repaint): its box tells that without any region arithmetic.
    wxRegion uncovered = GetUpdateRegion();
    const wxRect update_box = uncovered.GetBox();
    for (const wxWindow *child : GetChildren())
        if (!child->IsTopLevel() && child->GetRect().Contains(update_box) && child->IsShown())
            return;
    for (const wxWindow *child : GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            uncovered.Subtract(child->GetRect());
    if (uncovered.IsEmpty())
        return;
    wxPaintDC dc(this);
    // The background image is at least the window's size, so nothing is
    // erased first (the window's background style is "paint").
    if (background.IsOk()) {
        dc.DrawBitmap(background, 0, 0);
    } else {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        if (log_level > 0)
            log_printf("Error in vesk_mw::repaint_handler() - no background image?\n");
    }
    // The logo and the web site's name under it, in the corner the layout
    // leaves free.
    static wxFont name_font(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).Underlined());
    static const wxBitmap logo = builtin_logo();
    wxString site = wxString::FromUTF8(session->identity().web_site.c_str());
    wxSize logo_size = logo.IsOk() ? logo.GetSize() : wxSize(0, 0);
    dc.SetFont(name_font);
    wxSize site_size = dc.GetTextExtent(site);
    int w = std::max(logo_size.x, site_size.x) + 8;
    int h = logo_size.y + site_size.y + 8;
    wxSize client = GetClientSize();
    int layout = setting(ck_current_layout);
    int x = layout == 0 ? client.x - w - 2 : 2;
    int y = layout == 2 ? 2 : client.y - h - 2;
    logo_rect = wxRect(x, y, w, h);
    if (logo.IsOk())
        dc.DrawBitmap(logo, x + (w - logo_size.x) / 2, y + 2, true);
    dc.SetFont(name_font);
    dc.SetTextForeground(*wxWHITE);
    dc.SetTextBackground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.DrawText(site, x + (w - site_size.x) / 2, y + 4 + logo_size.y);
}

void vesk_mw::on_left_down(wxMouseEvent &event) {
    if (logo_rect.Contains(event.GetPosition()))
        session->open_web_page(menu_web_main);
    event.Skip();
}

// --- status panels and group display ------------------------------------

bool vesk_mw::group_display_wanted() {
    return group_display && setting(ck_group_status_display) != 0 && group_display->has_members();
}

void vesk_mw::place_status_panels(const layout_result &r, int layout) {
    if (!status_bar)
        return;
    if (r.status_bar.shown)
        status_bar->set_window_rect(r.status_bar.x, r.status_bar.y, r.status_bar.width, r.status_bar.height);
    if (r.status_display.shown) {
        status_display->model().set_switches(setting(ck_hpbar_enable) != 0, setting(ck_exp_display) != 0,
                                             setting(ck_enemy_hpbar_enable) != 0);
        status_display->set_border_edges(status_edge_top | status_edge_right | status_edge_bottom | status_edge_left);
        status_display->set_window_rect(r.status_display.x, r.status_display.y, r.status_display.width,
                                        r.status_display.height);
    }
    group_display->set_options(setting(ck_group_status_display), setting(ck_group_status_inverted_bars) != 0);
    // The "Embedded" layout puts the group display inside the main display,
    // the others into the window's left column.
    wxWindow *parent = layout == 0 ? display->window() : static_cast<wxWindow *>(this);
    if (group_display->GetParent() != parent)
        group_display->Reparent(parent);
    group_display->set_anchored_bottom(layout == 2);
    if (layout == 0)
        return; // placed by place_inner_panels
    group_display->set_placement(group_placement::window_column);
    if (r.group.shown && group_display_wanted()) {
        group_display->set_window_rect(r.group.x, r.group.y, r.group.width, r.group.height);
        group_display->Show();
    } else {
        group_display->Hide();
    }
}

void vesk_mw::place_inner_panels() {
    wxWindow *inside = display->window();
    bool map_inside = automap_panel && setting(ck_automap_docked) && automap_panel->GetParent() == inside;
    bool group_inside = group_display && group_display->GetParent() == inside;
    if (!map_inside && !group_inside)
        return;
    embedded_inputs in;
    in.display_width = inside->GetClientSize().x;
    if (map_inside) {
        in.automap_shown = setting(ck_automap_display) && session->logged_in();
        in.automap_width = automap_panel->map_size().x;
        in.automap_height = automap_panel->map_size().y;
        in.automap_cell_size = automap_panel->model().cell_size();
    }
    if (group_inside) {
        group_display->set_placement(group_placement::inside_display);
        in.group_shown = group_display_wanted();
        in.group_height = group_display->wanted_height();
    }
    embedded_result r = compute_embedded_layout(in);
    if (map_inside && r.automap.shown) {
        automap_panel->Move(r.automap.x, r.automap.y);
        automap_panel->Show();
        automap_panel->Raise();
    } else if (map_inside) {
        automap_panel->Hide();
    }
    if (group_inside && r.group.shown) {
        group_display->set_window_rect(r.group.x, r.group.y, r.group.width, r.group.height);
        group_display->Show();
    } else if (group_inside) {
        group_display->Hide();
    }
}
