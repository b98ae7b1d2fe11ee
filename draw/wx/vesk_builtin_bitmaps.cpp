// Decoding the embedded PNG images.
#include "draw/wx/vesk_builtin_bitmaps.h"

#include "draw/builtin_images.h"

#include <vector>
#include <wx/image.h>
#include <wx/mstream.h>

std::unique_ptr<vesk_bitmap> load_builtin_bitmap(const char *name) {
    const builtin_image *b = find_builtin_image(name);
    if (!b)
        return nullptr;
    // The PNG handler is registered only if none is present yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(b->png, b->size);
    wxImage image(in, wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return nullptr;
    const int w = image.GetWidth(), h = image.GetHeight();
    // An image without an alpha channel is treated as fully opaque, with alpha 255.
    const unsigned char *rgb = image.GetData(), *alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // The pixel count is computed in size_t, so it does not overflow int.
    std::vector<uint32_t> argb(size_t(w) * h);
    // Each RGB triple becomes one 0xAARRGGBB word, with alpha in the top byte.
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = (uint32_t(alpha ? alpha[i] : 255) << 24) | (uint32_t(rgb[3 * i]) << 16) |
                  (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return std::make_unique<vesk_bitmap>(w, h, argb.data());
}
