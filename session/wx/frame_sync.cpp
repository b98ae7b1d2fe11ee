// Frame synchronisation of a top-level window with the window manager.
#include "session/wx/frame_sync.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

#include <cstring>

void drop_frame_sync_without_window_manager(wxTopLevelWindow &window) {
#ifdef __WXGTK__
    GtkWidget *widget = window.GetHandle();
    GdkWindow *gdk_window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window))
        return;
    // The toolkit names a missing window manager "unknown".
    const char *manager = gdk_x11_screen_get_window_manager_name(gdk_window_get_screen(gdk_window));
    if (manager && std::strcmp(manager, "unknown") != 0)
        return;
    gdk_x11_window_set_frame_sync_enabled(gdk_window, FALSE);
#else
    (void)window;
#endif
}
