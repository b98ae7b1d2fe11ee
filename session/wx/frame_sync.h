// Frame synchronisation of a top-level window with the window manager.
#pragma once

class wxTopLevelWindow;

// On an X display with no window manager, turns off the toolkit's frame
// synchronisation for the window. There is no compositor to synchronise
// with then, and the toolkit would ask the X server at the end of every
// frame whether a window manager has appeared: a round trip that wakes the
// process a second time for each frame, caret blinks included. With a
// window manager (the toolkit remembers it) or on another display backend
// nothing changes. Call once the window is shown.
void drop_frame_sync_without_window_manager(wxTopLevelWindow &window);
