// Glyph rendering through the toolkit and the shared fonts.
#include "draw/wx/vesk_font.h"

#include "draw/wx/vesk_embedded_window.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

vesk_font::vesk_font(int point_size, wxFontFamily family, wxFontStyle style, wxFontWeight weight, bool underline,
                     const wxString &face, wxFontEncoding encoding)
    : wxFont(point_size, family, style, weight, underline, face, encoding) {
    rebuild_glyphs();
}

vesk_font::vesk_font(const wxFont &font) : wxFont(font) { rebuild_glyphs(); }

vesk_font &vesk_font::operator=(const wxFont &font) {
    // Assigning a plain wxFont leaves option_value as it was and rebuilds the glyphs.
    wxFont::operator=(font);
    rebuild_glyphs();
    return *this;
}

vesk_font &vesk_font::operator=(const vesk_font &font) {
    wxFont::operator=(font);
    // A vesk_font assignment also carries over the option value.
    option_value = font.option_value;
    rebuild_glyphs();
    return *this;
}

void vesk_font::SetPointSize(int point_size) {
    wxFont::SetPointSize(point_size);
    rebuild_glyphs();
}

void vesk_font::rebuild_glyphs() {
    // An invalid font leaves the existing glyphs in place.
    if (!IsOk())
        return;
    // The scratch bitmap exists only to give the measuring DC a surface.
    wxBitmap scratch(16, 16, 24);
    wxMemoryDC measure(scratch);
    measure.SetFont(*this);
    for (int code = 32; code <= 126; code++) {
        const wxString s(wxUniChar(code), 1);
        wxCoord w = 0, h = 0;
        measure.GetTextExtent(s, &w, &h);
        // Characters that measure empty get a 0 x 0 bitmap, so their slot is not left null.
        if (w <= 0 || h <= 0) {
            set_glyph(code, std::make_unique<vesk_bitmap>(0, 0));
            continue;
        }
        wxBitmap cell(w, h, 24);
        {
            wxMemoryDC dc(cell);
            // White text on black makes every channel carry the ink coverage that text drawing
            // reads from the green byte.
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            dc.SetFont(*this);
            dc.SetTextForeground(*wxWHITE);
            dc.SetTextBackground(*wxBLACK);
            dc.DrawText(s, 0, 0);
        }
        const wxImage image = cell.ConvertToImage();
        const unsigned char *rgb = image.GetData();
        auto glyph = std::make_unique<vesk_bitmap>(w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The image data is packed RGB with rows w * 3 bytes wide.
                const unsigned char *p = rgb + 3 * (size_t(y) * w + x);
                glyph->SetPixel(x, y, p[0], p[1], p[2]);
            }
        set_glyph(code, std::move(glyph));
    }
}

namespace {

// Each call makes a separate font, so the panel and text fonts are distinct objects.
vesk_font &make_shared_font() {
    // 9 point teletype, as both shared fonts start.
    return *new vesk_font(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

} // namespace

vesk_font &vesk_panel_font() {
    // Made on first use and kept for the rest of the run.
    static vesk_font &font = make_shared_font();
    return font;
}

vesk_font &vesk_text_font() {
    static vesk_font &font = make_shared_font();
    return font;
}

int vesk_text_font_point_size() { return vesk_text_font().GetPointSize(); }

void vesk_set_panel_font_size(int point_size) {
    // An unchanged size returns early, which skips both the glyph rebuild and the broadcast to
    // every window.
    if (point_size == vesk_panel_font().GetPointSize())
        return;
    vesk_panel_font().SetPointSize(point_size);
    vesk_embedded_window::broadcast(&vesk_embedded_window::panel_font_changed);
}

void vesk_set_text_font_size(int point_size) {
    if (point_size == vesk_text_font().GetPointSize())
        return;
    vesk_text_font().SetPointSize(point_size);
    vesk_embedded_window::broadcast(&vesk_embedded_window::text_font_changed);
}

void vesk_set_text_font_option(int value) {
    // Only the stored value changes, and no glyphs are rebuilt, but text windows are still told.
    if (value == vesk_text_font().option_value)
        return;
    vesk_text_font().option_value = value;
    vesk_embedded_window::broadcast(&vesk_embedded_window::text_font_changed);
}

namespace {

// A new face keeps the font's option value; every panel hears of it.
void replace_font(vesk_font &target, const wxFont &font, void (vesk_embedded_window::*changed)()) {
    // The option is saved and put back around the assignment, which rebuilds the glyphs from the
    // new face.
    const int option = target.option_value;
    target = font;
    target.option_value = option;
    vesk_embedded_window::broadcast(changed);
}

} // namespace

void vesk_set_text_font(const wxFont &font) {
    // Text windows get text_font_changed after the swap.
    replace_font(vesk_text_font(), font, &vesk_embedded_window::text_font_changed);
}

// Panel windows get panel_font_changed after the swap.
void vesk_set_panel_font(const wxFont &font) {
    replace_font(vesk_panel_font(), font, &vesk_embedded_window::panel_font_changed);
}
