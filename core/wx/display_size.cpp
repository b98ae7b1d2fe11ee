// Display geometry.
#include "core/wx/display_size.h"

#include "core/log.h"

#include <wx/display.h>
#include <wx/window.h>

// The toolkit is asked which display holds the window. A null window, or a window on no display,
// falls back to display 0, and the client area of that display gives the size.
bool get_display_size(wxWindow *window, int *width, int *height) {
    int index = window ? wxDisplay::GetFromWindow(window) : 0;
    if (index == wxNOT_FOUND)
        index = 0;
    wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    int w = area.GetWidth(), h = area.GetHeight();
    // ok is cleared by either fallback, so a false result still comes with usable 640 or 480
    // values in the out pointers.
    bool ok = true;
    if (w <= 0) {
        if (log_level > 0)
            log_printf("Error in OnInit(), got bogus screen/display xsize of %d.  Setting to 640.\n", w);
        w = 640;
        ok = false;
    }
    if (h <= 0) {
        if (log_level > 0)
            log_printf("Error in OnInit(), got bogus screen/display ysize of %d.  Setting to 480.\n", h);
        h = 480;
        ok = false;
    }
    if (log_level > 1)
        log_printf("OnInit(), got screen/display size of %d, %d.\n", w, h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return ok;
}
