// Main window: the tabbed channel window and what reaches it.
#include "session/wx/vesk_mw.h"

#include "panels/wx/vesk_channel_window.h"
#include "session/speech_policy.h"
#include "session/wx/session_main_display.h"

void vesk_mw::channel_clear_text_arrived() { channels->clear_text_arrived(); }

int vesk_mw::channel_display_tilde_text(const char *channel, const char *text, int length) {
    const int shown = channels->display_tilde_text(channel, text, length);
    // The line end before each message says nothing.
    if (length > 0 && !(length == 1 && text[0] == '\n')) {
        const bool in_main = channel_send_reaches_main_display(has_channel_window(), session->logged_in(),
                                                               setting(ck_channel_window_enable),
                                                               setting(ck_channel_window_dupe));
        speech->channel_message(channel, text, size_t(length), in_main);
    }
    return shown;
}

void vesk_mw::channel_refresh_displays() { channels->refresh_displays(); }

void vesk_mw::clear_channel_window() { channels->clear(); }

// Control-Q: a frozen main display follows first, else a frozen channel
// display. Escape (the main display is not frozen, or the editor would have
// made it follow): a following channel display loses its selection, a
// frozen one follows again.
void vesk_mw::channel_shortcut(const command_key_result &action) {
    if (action.action == command_action::unfreeze) {
        if (!display->is_frozen() && !channels->is_current_following())
            channels->follow_current_display();
        return;
    }
    if (channels->is_current_following())
        channels->clear_current_selection();
    else
        channels->follow_current_display();
}

void vesk_mw::step_channel_tab(int step) {
    if (!channels->model().is_visible())
        return;
    const tab_panel *tab = channels->step_tab(step);
    if (tab)
        tell_player(channel_tabs::spoken_name(tab->name) + " tab", true);
}
