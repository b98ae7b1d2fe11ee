// Main window: the server's popup windows, their buttons and menu items.
#include "session/wx/vesk_mw.h"

#include "config/pconfig.h"
#include "panels/wx/vesk_popup_manager.h"
#include "session/speech_policy.h"
#include "session/tagged/tagged_ansi_display.h"
#include "text/wx/vesk_ansi_display.h"

// is_new is taken before create_window so that only a window's first creation is announced, and
// the second lookup announces it only if the window now exists.
void vesk_mw::create_popup_window(const palvent_rpc::popup_window &m) {
    vesk_popup_manager::definition d;
    d.name = m.name();
    d.title = m.display_name();
    d.columns = m.columns();
    d.lines = m.lines();
    d.command = m.command();
    d.options = m.options();
    const bool is_new = !popups->find_window(d.name.c_str());
    popups->create_window(d);
    if (is_new && popups->find_window(d.name.c_str()))
        tell_player("New popup window: " + speakable_text(d.title.data(), d.title.size()), false);
}

void vesk_mw::popup_opened(const std::string &title, const std::string &text) {
    std::string said = speakable_text(title.data(), title.size()) + " popup window";
    const std::string lines = speakable_lines(text);
    // With no speakable lines, only the title and "popup window" are said.
    if (!lines.empty())
        said += ":\n" + lines;
    tell_player(said, true);
}

tagged_display *vesk_mw::popup_find_window(const char *name) {
    palvent_ansi_window *view = popups->find_window(name);
    if (!view)
        return nullptr;
    // One tagged_ansi_display per popup view, made on first lookup and reused after, keyed by the
    // view's address.
    auto &target = popup_targets[view];
    if (!target)
        target = std::make_unique<tagged_ansi_display>(&view->interpreter(), &view->model(), view);
    return target.get();
}

void vesk_mw::remove_all_popups() {
    // The cached displays go first, so none is left in the map for a window that has been removed.
    popup_targets.clear();
    popups->remove_all_popups();
}

void vesk_mw::save_popup_positions() { popups->save_window_positions(); }

void vesk_mw::flash_popup_buttons() { popups->flash_buttons(); }

void vesk_mw::send_popup_command(const char *text) { session->connection().send_command(text); }

popup_geometry vesk_mw::load_popup_geometry(const char *name) { return PConfig::instance().lookup_popup(name); }

void vesk_mw::store_popup_geometry(const popup_geometry &entry) { PConfig::instance().store_popup(entry); }

void vesk_mw::toggle_popup(int n) {
    // Does nothing until the player is logged in.
    if (session->logged_in())
        popups->toggle_nth(n);
}

// True when the popup manager handled the id itself.
bool vesk_mw::popup_menu_item(int id) { return popups->menu_item_chosen(id); }
