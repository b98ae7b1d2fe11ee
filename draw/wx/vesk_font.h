// A toolkit font with its pre-rendered glyph set: glyphs are drawn once
// through the toolkit here, then every panel draws text with the software
// rasteriser. Also the two shared fonts (panel font and text font).
#pragma once

#include "draw/vesk_glyph_set.h"

#include <wx/font.h>

class vesk_font : public wxFont, public vesk_glyph_set {
  public:
    vesk_font(int point_size, wxFontFamily family, wxFontStyle style, wxFontWeight weight, bool underline = false,
              const wxString &face = wxEmptyString, wxFontEncoding encoding = wxFONTENCODING_DEFAULT);
    explicit vesk_font(const wxFont &font);
    vesk_font &operator=(const wxFont &font);
    vesk_font &operator=(const vesk_font &font);
    void SetPointSize(int point_size) override;

    // Renders the 95 printable glyphs again.
    void rebuild_glyphs();
};

vesk_font &vesk_panel_font();
vesk_font &vesk_text_font();
int vesk_text_font_point_size();
// Each changes the font only when the value differs and then tells every
// embedded window (panel_font_changed / text_font_changed).
void vesk_set_panel_font_size(int point_size);
void vesk_set_text_font_size(int point_size);
void vesk_set_text_font_option(int value);
// A new face for the text font or the panel font (character configuration,
// font dialogs), same broadcast.
void vesk_set_text_font(const wxFont &font);
void vesk_set_panel_font(const wxFont &font);
