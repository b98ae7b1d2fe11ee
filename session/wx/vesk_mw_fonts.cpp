// Main window: the text and panel fonts and the display settings the
// character configuration applies, and the font menu items.
#include "session/wx/vesk_mw.h"

#include "draw/wx/vesk_font.h"
#include "session/wx/session_main_display.h"
#include "text/wx/command_line_input.h"
#include "text/vesk_ansi_palette.h"

#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>

namespace {

const int smallest_text_font = 3;

void describe(const vesk_font &font, std::string &face, int &size) {
    face = font.GetFaceName().utf8_str().data();
    size = font.GetPointSize();
}

// A face from the configuration at the given size, fixed pitch as the
// shared fonts start.
wxFont font_with_face(const char *face, int size) {
    return wxFont(wxFontInfo(size).Family(wxFONTFAMILY_TELETYPE).FaceName(wxString::FromUTF8(face)));
}

} // namespace

void vesk_mw::current_text_font(std::string &face, int &size) { describe(vesk_text_font(), face, size); }

void vesk_mw::current_panel_font(std::string &face, int &size) { describe(vesk_panel_font(), face, size); }

int vesk_mw::font_face_known(const char *face) {
    return face && *face && wxFontEnumerator::IsValidFacename(wxString::FromUTF8(face)) ? 1 : 0;
}

void vesk_mw::set_text_font(const char *face, int size) {
    if (face)
        vesk_set_text_font(font_with_face(face, size));
    else
        vesk_set_text_font_size(size);
    text_font_applied();
    session->request_relayout();
}

void vesk_mw::set_panel_font(const char *face, int size) {
    if (face)
        vesk_set_panel_font(font_with_face(face, size));
    else
        vesk_set_panel_font_size(size);
    session->request_relayout();
}

void vesk_mw::apply_compact_mode(int on) {
    display->ansi_window()->settings.compact_mode = on;
    vesk_set_text_font_option(on);
}

// Only the palette for text from now on: the lines on screen, the selection
// and a scrolled-back view stay as they are.
void vesk_mw::select_ansi_scheme(int scheme) {
    display->ansi_window()->settings.font_colors_setting = scheme;
    ansi_palette_select(scheme);
}

void vesk_mw::apply_scrollbar(int on) {
    display->ansi_window()->settings.mw_scrollbar_enable = on;
    apply_display_settings();
}

void vesk_mw::apply_url_hotlinking(int on) {
    display->ansi_window()->settings.url_hotlinking = on;
    apply_display_settings();
}

void vesk_mw::apply_scrollback_lines(int lines) {
    if (display)
        display->set_scrollback_limit(lines);
}

// The display keeps its own copy of the text font's size; the command line
// is a toolkit text field and takes the shared text font itself.
void vesk_mw::text_font_applied() {
    display->ansi_window()->settings.font_size = vesk_text_font_point_size();
    input->SetFont(vesk_text_font());
}

void vesk_mw::store_font_in_config(bool text_font) {
    std::string face;
    int size = 0;
    describe(text_font ? vesk_text_font() : vesk_panel_font(), face, size);
    if (setup.settings)
        setup.settings->store_font(text_font, face.c_str(), size);
}

void vesk_mw::apply_display_settings() {
    text_font_applied();
    vesk_main_ansi_display *view = display->ansi_window();
    view->apply_settings(view->settings);
    view->Refresh(false);
}

void vesk_mw::change_text_font_size(int step) {
    const int size = vesk_text_font_point_size() + step;
    if (size < smallest_text_font)
        return;
    vesk_set_text_font_size(size);
    text_font_applied();
    display->follow_bottom();
    store_font_in_config(true);
}

void vesk_mw::apply_chosen_font(bool text_font, const wxFont &font) {
    if (!font.IsOk())
        return;
    if (text_font) {
        vesk_set_text_font(font);
        text_font_applied();
        display->follow_bottom();
    } else {
        vesk_set_panel_font(font);
    }
    store_font_in_config(text_font);
    session->request_relayout();
}

void vesk_mw::choose_font(bool text_font) {
    wxFontData data;
    data.SetInitialFont(text_font ? vesk_text_font() : vesk_panel_font());
    wxFontDialog dialog(this, data);
    dialog.SetTitle(text_font ? "Change Font" : "Change Button/UI Font");
    if (dialog.ShowModal() == wxID_OK)
        apply_chosen_font(text_font, dialog.GetFontData().GetChosenFont());
}
