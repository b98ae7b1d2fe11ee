// Main window layout, resize handling, background and logo.
#include "session/wx/vesk_mw.h"

#include "core/log.h"
#include "draw/builtin_images.h"
#include "session/wx/session_main_display.h"
#include "panels/wx/vesk_automap_display.h"
#include "session/wx/vesk_input_window.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/mstream.h>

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
    in.status_bar = setting(ck_status_bar);
    in.hpbar = setting(ck_hpbar_enable);
    in.enemy_hpbar = setting(ck_enemy_hpbar_enable);
    in.exp_bar = setting(ck_exp_display);
    in.input_height = setting(ck_input_height) > 0 ? setting(ck_input_height) : 48;
    in.logged_in = session->logged_in();
    in.channel_window = setting(ck_channel_window_enable);
    in.channel_window_height = setting(ck_channel_window_height);
    in.automap_docked = setting(ck_automap_docked);
    // The group display joins when its panel exists; until then its slot
    // takes no room.
    place_automap(in);
    in.group_mode = 0;
    layout_result r = compute_layout(in);
    if (automap_panel && in.automap_docked) {
        if (in.layout == 0)
            place_automap_embedded();
        else if (r.automap.shown) {
            automap_panel->SetSize(r.automap.x, r.automap.y, r.automap.width, r.automap.height);
            automap_panel->Show();
        } else {
            automap_panel->Hide();
        }
    }
    input_window->SetSize(r.input.x, r.input.y, r.input.width, r.input.height);
    display->window()->SetSize(r.main_display.x, r.main_display.y, r.main_display.width, r.main_display.height);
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
    wxMemoryDC dc(background);
    dc.SetBackground(wxBrush(wxColour(24, 8, 8)));
    dc.Clear();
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
    wxPaintDC dc(this);
    // The toolkit paints the window under its children too: the text display
    // repaints many times a second while text streams in, and covers what it
    // asks for.
    wxRegion uncovered = GetUpdateRegion();
    for (const wxWindow *child : GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            uncovered.Subtract(child->GetRect());
    if (uncovered.IsEmpty())
        return;
    if (background.IsOk())
        dc.DrawBitmap(background, 0, 0);
    else if (log_level > 0)
        log_printf("Error in vesk_mw::repaint_handler() - no background image?\n");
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
