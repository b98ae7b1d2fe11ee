// The main window's menu bar: its items, their marks and their actions.
#include "session/wx/vesk_mw.h"

#include "session/wx/session_main_display.h"
#include "text/wx/command_line_input.h"

#include <wx/menu.h>

namespace {

// Nine names in the order colour_submenu hands out ids, so index i is id first_id + i; the loop
// bound of 9 there must stay equal to this array's length.
const char *const colour_names[] = {"Red", "Brown", "Yellow", "YGreen", "Green", "Cyan", "Blue", "Purple", "Grey"};

// Converts a UTF-8 literal for wx; an '&' in a label marks the letter underlined as the item's
// keyboard mnemonic.
wxString label(const char *text) { return wxString::FromUTF8(text); }

// The menu is returned to build_menu_bar, whose wxMenuBar::Append takes ownership of it.
wxMenu *file_menu() {
    wxMenu *m = new wxMenu;
    m->Append(menu_file_connect, label("&Connect"));
    m->Append(menu_file_disconnect, label("&Disconnect"));
    m->AppendCheckItem(menu_reconnect, label("&Reconnect After a Drop"));
    m->AppendSeparator();
    m->Append(menu_file_save_logfile, label("&Save Logfile"));
    m->AppendCheckItem(menu_file_session_log, label("Lo&g Every Session"));
    // Display only: disabled so it cannot be chosen, and show_current_log rewrites this label with
    // the open log's file name, finding it by this id.
    m->Append(menu_file_current_log, label("Current Log: none"));
    m->Enable(menu_file_current_log, false);
    m->AppendSeparator();
    m->Append(menu_file_clear_scrollback, label("C&lear Scrollback"));
    // Control-F reaches the search through the command line's key map.
    m->Append(menu_file_find, label("&Find in Scrollback...  (Ctrl+F)"));
    m->AppendSeparator();
    m->Append(menu_file_save_and_quit, label("Save and &Quit"));
    return m;
}

// Consecutive radio items form one group in which wx keeps exactly one checked; the separator in
// the group submenu keeps the Bar Invert check item out of that group.
wxMenu *preferences_menu() {
    wxMenu *m = new wxMenu;
    wxMenu *layout = new wxMenu;
    layout->AppendRadioItem(menu_layout_embedded, "Embedded");
    layout->AppendRadioItem(menu_layout_left_top, "Left Top");
    layout->AppendRadioItem(menu_layout_left_bottom, "Left Bottom");
    m->AppendSubMenu(layout, "Layout");
    wxMenu *group = new wxMenu;
    group->AppendRadioItem(menu_group_off, "Off");
    group->AppendRadioItem(menu_group_vertical, "Vertical");
    group->AppendRadioItem(menu_group_horizontal, "Horizontal");
    group->AppendSeparator();
    group->AppendCheckItem(menu_group_bar_invert, "Bar Invert");
    m->AppendSubMenu(group, "Group Display");
    m->AppendCheckItem(menu_status_bar, label("&Status Bar"));
    m->AppendCheckItem(menu_sky_bar, label("S&ky Bar"));
    m->AppendCheckItem(menu_hp_bar, label("HP Bar"));
    m->AppendCheckItem(menu_enemy_hp_bar, label("Enemy HP Bar"));
    m->AppendCheckItem(menu_exp_bar, label("E&xp Bar"));
    m->AppendCheckItem(menu_colour_flash, label("Show &Color Flash Events"));
    m->AppendSeparator();
    m->AppendCheckItem(menu_channel_window, label("Tabbed &Channel Window"));
    m->AppendCheckItem(menu_channel_duplicate, label("D&uplicate Channel Sends in Main Window"));
    m->AppendSeparator();
    m->AppendCheckItem(menu_popup_buttons, label("&Popup Buttons"));
    m->AppendCheckItem(menu_function_key_buttons, label("&Function Key Buttons"));
    m->AppendCheckItem(menu_direction_buttons, label("&Direction Buttons"));
    m->AppendCheckItem(menu_hint_buttons, label("&Hint Buttons"));
    m->AppendCheckItem(menu_tooltips, label("&Tooltips"));
    m->AppendSeparator();
    m->AppendCheckItem(menu_select_last_command, label("Select &Last Command"));
    m->AppendCheckItem(menu_local_echo, label("&Enable Local Echo"));
    m->AppendCheckItem(menu_command_separator, label("Command Separator"));
    m->AppendCheckItem(menu_number_pad_walking, label("Move Using &Number Pad"));
    m->AppendSeparator();
    m->AppendCheckItem(menu_main_scrollbar, label("Main Scrollbar"));
    m->AppendCheckItem(menu_locking_scrollback, label("Locking Scrollback"));
    m->AppendCheckItem(menu_url_linking, label("Enable URL Linking"));
    m->AppendSeparator();
    m->AppendCheckItem(menu_enable_sounds, label("Enable S&ounds"));
    m->AppendCheckItem(menu_enable_music, label("Enable &Music"));
    m->AppendSeparator();
    m->AppendCheckItem(menu_speech, label("Self-&Voicing"));
    m->AppendCheckItem(menu_speech_game_text, label("Speak Game Text"));
    m->AppendCheckItem(menu_speech_channels, label("Speak Channel Messages"));
    m->AppendCheckItem(menu_speech_screen_reader, label("Speak Through Screen &Reader"));
    // Alt+S here is only label text, since it is set off by two spaces rather than a tab, so wx
    // gives the item no accelerator of its own.
    m->Append(menu_speak_status, label("Speak Status  (Alt+S)"));
    m->AppendSeparator();
    m->Append(menu_automation_rules, label("Triggers and &Aliases..."));
    m->AppendSeparator();
    m->Append(menu_default_preferences, label("Use Default Preferences"));
    return m;
}

// Hands out nine consecutive ids: first_id + 0 for Red through first_id + 8 for Grey, so both the
// button and the background id ranges need nine free ids from their first.
wxMenu *colour_submenu(int first_id) {
    wxMenu *m = new wxMenu;
    for (int i = 0; i < 9; i++)
        m->AppendRadioItem(first_id + i, colour_names[i]);
    return m;
}

wxMenu *themes_menu() {
    wxMenu *m = new wxMenu;
    m->AppendSubMenu(colour_submenu(menu_button_colour_first), "Button Colors");
    m->AppendSubMenu(colour_submenu(menu_background_colour_first), "Background Colors");
    wxMenu *styles = new wxMenu;
    // Six styles, given ids menu_background_style_first + 0 through + 5, in the same order as
    // these names.
    const char *const style_names[] = {"None", "Solid", "Maze1", "Maze2", "Maze3", "Bubbles"};
    for (int i = 0; i < 6; i++)
        styles->AppendRadioItem(menu_background_style_first + i, style_names[i]);
    m->AppendSubMenu(styles, "Background Styles");
    m->Append(menu_default_colours, "Default Color/Background");
    m->AppendSeparator();
    wxMenu *fonts = new wxMenu;
    fonts->AppendRadioItem(menu_font_colours_default, "Default");
    fonts->AppendRadioItem(menu_font_colours_zmud, "ZMud Font Colors");
    fonts->AppendRadioItem(menu_font_colours_gmud, "GMud Font Colors");
    fonts->AppendRadioItem(menu_font_colours_bright, "Bright Font Colors");
    m->AppendSubMenu(fonts, "Font Colors");
    m->Append(menu_bigger_font, "Bigger Font");
    m->Append(menu_smaller_font, "Smaller Font");
    m->AppendCheckItem(menu_compact_font, "Compact Font");
    m->AppendCheckItem(menu_high_contrast, label("&High Contrast"));
    m->AppendSeparator();
    m->Append(menu_change_font, label("Change &Font"));
    m->Append(menu_change_button_font, label("Change &Button/UI Font"));
    return m;
}

// Holds a single disabled item; run_menu offers every chosen id to the popup manager before the
// session sees it.
wxMenu *popups_menu() {
    wxMenu *m = new wxMenu;
    m->Append(menu_popups_not_connected, "Not Connected");
    m->Enable(menu_popups_not_connected, false);
    return m;
}

wxMenu *maps_menu() {
    wxMenu *m = new wxMenu;
    // menu_web_maps also appears in the Online Info menu, so both items reach the same action
    // through run_menu.
    m->Append(menu_web_maps, label("&Online Maps"));
    m->AppendSeparator();
    m->AppendCheckItem(menu_automap, label("&Automap"));
    m->AppendCheckItem(menu_docked_map, "Docked Map");
    m->AppendSeparator();
    m->Append(menu_big_map, "Big Map");
    m->Append(menu_medium_map, "Medium Map");
    m->Append(menu_small_map, "Small Map");
    m->AppendSeparator();
    m->Append(menu_increase_map_size, "Increase Map Size");
    m->Append(menu_decrease_map_size, "Decrease Map Size");
    return m;
}

wxMenu *info_menu() {
    wxMenu *m = new wxMenu;
    m->Append(menu_web_main, label("Sable Rune &Web Site"));
    m->Append(menu_web_forums, label("Player &Forums"));
    m->Append(menu_web_help_search, label("&Help Search"));
    m->AppendSeparator();
    m->Append(menu_web_maps, label("&Maps"));
    m->Append(menu_web_quests, label("&Quests"));
    m->Append(menu_web_spells, label("S&pells and Skills"));
    m->Append(menu_web_shops, label("&Shops and Stores"));
    m->AppendSeparator();
    m->Append(menu_web_rules, label("Game &Rules"));
    m->Append(menu_web_commands, label("All &Commands"));
    m->Append(menu_web_socials, label("S&ocials"));
    m->Append(menu_web_faq, label("F.A.&Q."));
    m->AppendSeparator();
    m->Append(menu_web_changes, label("Recent &Changes"));
    return m;
}

wxMenu *help_menu() {
    wxMenu *m = new wxMenu;
    m->Append(menu_help_keyboard, label("&Keyboard Shortcuts"));
    m->Append(menu_help_basic_commands, label("&Basic Commands"));
    m->Append(menu_help_more_commands, label("&More Commands"));
    m->AppendSeparator();
    m->Append(menu_help_about, label("&About"));
    return m;
}

} // namespace

// The order of the Appends fixes the left-to-right order of the bar, and SetMenuBar hands the bar
// to the frame; until this runs, check_menu_item, refresh_map_menu and show_current_log find no
// bar and do nothing.
void vesk_mw::build_menu_bar() {
    wxMenuBar *bar = new wxMenuBar;
    bar->Append(file_menu(), label("&File"));
    bar->Append(preferences_menu(), label("&Preferences"));
    bar->Append(themes_menu(), label("&Themes"));
    bar->Append(popups_menu(), label("P&opups"));
    bar->Append(maps_menu(), label("&Maps"));
    bar->Append(info_menu(), label("Online &Info"));
    bar->Append(help_menu(), label("&Help"));
    SetMenuBar(bar);
}

// Any nonzero on sets the mark; ids not in the bar are skipped, so callers may pass ids this file
// never built.
void vesk_mw::check_menu_item(int id, int on) {
    wxMenuBar *bar = GetMenuBar();
    if (bar && bar->FindItem(id))
        bar->Check(id, on != 0);
}

// The marks are decided by the session, which is given this window to act on.
void vesk_mw::set_check_marks() { session->set_check_marks(*this); }

// Enables or greys every id from menu_big_map to menu_decrease_map_size with the automap setting,
// so those ids must stay contiguous and in that order; ids in the range that are not in the bar
// are skipped.
void vesk_mw::refresh_map_menu() {
    wxMenuBar *bar = GetMenuBar();
    bool on = setting(ck_automap_display);
    if (bar)
        for (int id = menu_big_map; id <= menu_decrease_map_size; id++)
            if (bar->FindItem(id))
                bar->Enable(id, on);
    // The map shows or hides (docked or in its frame) at the next layout.
    if (session)
        session->request_relayout();
}

// The keyboard shortcuts' switches.
void vesk_mw::toggle_setting(config_key key) {
    // With no settings store nothing is flipped and no relayout is asked for.
    if (!setup.settings)
        return;
    // Flips the value: a nonzero setting is stored as 0 and zero as 1; the marks are then
    // refreshed so the menu agrees, and the relayout applies the change on screen.
    setup.settings->set_setting(key, !setting(key));
    set_check_marks();
    session->request_relayout();
}

void vesk_mw::on_menu(wxCommandEvent &event) { run_menu(event.GetId()); }

void vesk_mw::run_menu(int id) {
    // The popup manager gets the first claim on every id; ids it takes never reach the session.
    if (popup_menu_item(id))
        return;
    session->run_menu(id, *this);
}

void vesk_mw::save_logfile() { display->ansi_window()->save_logfile(this); }

// Repaints the whole frame, background included.
void vesk_mw::repaint_background() { Refresh(); }
