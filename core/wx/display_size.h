// The work area of the display that holds a window.
#pragma once

class wxWindow;

// The work area of the display containing window (the primary display when
// window is null). Bogus sizes become 640 x 480 with a report and the result
// is false. Either out pointer may be null.
bool get_display_size(wxWindow *window, int *width, int *height);
