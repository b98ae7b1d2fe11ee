// The main window's menu bar: its items, their marks and their actions.
#include "session/wx/vesk_mw.h"

#include "core/log.h"
#include "session/menu_ids.h"
#include "session/wx/session_main_display.h"
#include "text/wx/command_line_input.h"

#include <wx/menu.h>

namespace {

// Check items and the setting each one shows.
struct check_item {
    int id;
    const char *key;
};

const check_item check_items[] = {
    {22, "group_status_inverted_bars"}, {14, "status_bar"}, {15, "sky_bar"}, {16, "hpbar_enable"},
    {18, "enemy_hpbar_enable"}, {17, "exp_display"}, {25, "colorflash_enable"},
    {23, "channel_window_enable"}, {24, "channel_window_dupe"}, {10, "popup_display"},
    {13, "fkey_button_display"}, {12, "direction_button_enable"}, {11, "hint_button_enable"},
    {26, "button_tooltips"}, {27, "cmd_pushthrough"}, {29, "local_echo"}, {28, "cmd_separator"},
    {30, "keypad_walking"}, {31, "mw_scrollbar_enable"}, {32, "locking_scrollback_enable"},
    {33, "url_hotlinking"}, {34, "compact_mode"}, {71, "automap_display"}, {72, "automap_docked"},
};

// Radio items: the setting and the value each id selects.
struct radio_item {
    int id;
    const char *key;
    int value;
};

const radio_item radio_items[] = {
    {7, "current_layout", 0}, {8, "current_layout", 1}, {9, "current_layout", 2},
    {19, "group_status_display", 0}, {21, "group_status_display", 1}, {20, "group_status_display", 2},
    {47, "current_theme", 2}, {48, "current_theme", 40}, {49, "current_theme", 0},
    {50, "current_theme", 50}, {51, "current_theme", 60}, {52, "current_theme", 70},
    {53, "current_theme", 1}, {54, "current_theme", 80}, {55, "current_theme", 90},
    {38, "current_background_theme", 2}, {39, "current_background_theme", 40},
    {40, "current_background_theme", 0}, {41, "current_background_theme", 50},
    {42, "current_background_theme", 60}, {43, "current_background_theme", 70},
    {44, "current_background_theme", 1}, {45, "current_background_theme", 80},
    {46, "current_background_theme", 90},
    {56, "theme_bg_setting", 0}, {57, "theme_bg_setting", 1}, {58, "theme_bg_setting", 2},
    {59, "theme_bg_setting", 3}, {60, "theme_bg_setting", 5}, {61, "theme_bg_setting", 4},
    {63, "font_colors_setting", 0}, {64, "font_colors_setting", 2}, {65, "font_colors_setting", 3},
    {66, "font_colors_setting", 1},
};

const char *const colour_names[] = {"Red", "Brown", "Yellow", "YGreen", "Green", "Cyan", "Blue", "Purple", "Grey"};

wxString label(const char *text) { return wxString::FromUTF8(text); }

wxMenu *file_menu() {
    wxMenu *m = new wxMenu;
    m->Append(1, label("&Connect"));
    m->Append(2, label("&Disconnect"));
    m->AppendSeparator();
    m->Append(3, label("&Save Logfile"));
    m->AppendSeparator();
    m->Append(6, label("C&lear Scrollback"));
    m->AppendSeparator();
    m->Append(4, label("Save and &Quit"));
    return m;
}

wxMenu *preferences_menu() {
    wxMenu *m = new wxMenu;
    wxMenu *layout = new wxMenu;
    layout->AppendRadioItem(7, "Embedded");
    layout->AppendRadioItem(8, "Left Top");
    layout->AppendRadioItem(9, "Left Bottom");
    m->AppendSubMenu(layout, "Layout");
    wxMenu *group = new wxMenu;
    group->AppendRadioItem(19, "Off");
    group->AppendRadioItem(21, "Vertical");
    group->AppendRadioItem(20, "Horizontal");
    group->AppendSeparator();
    group->AppendCheckItem(22, "Bar Invert");
    m->AppendSubMenu(group, "Group Display");
    m->AppendCheckItem(14, label("&Status Bar"));
    m->AppendCheckItem(15, label("S&ky Bar"));
    m->AppendCheckItem(16, label("HP Bar"));
    m->AppendCheckItem(18, label("Enemy HP Bar"));
    m->AppendCheckItem(17, label("E&xp Bar"));
    m->AppendCheckItem(25, label("Show &Color Flash Events"));
    m->AppendSeparator();
    m->AppendCheckItem(23, label("Tabbed &Channel Window"));
    m->AppendCheckItem(24, label("D&uplicate Channel Sends in Main Window"));
    m->AppendSeparator();
    m->AppendCheckItem(10, label("&Popup Buttons"));
    m->AppendCheckItem(13, label("&Function Key Buttons"));
    m->AppendCheckItem(12, label("&Direction Buttons"));
    m->AppendCheckItem(11, label("&Hint Buttons"));
    m->AppendCheckItem(26, label("&Tooltips"));
    m->AppendSeparator();
    m->AppendCheckItem(27, label("Select &Last Command"));
    m->AppendCheckItem(29, label("&Enable Local Echo"));
    m->AppendCheckItem(28, label("Command Separator"));
    m->AppendCheckItem(30, label("Move Using &Number Pad"));
    m->AppendSeparator();
    m->AppendCheckItem(31, label("Main Scrollbar"));
    m->AppendCheckItem(32, label("Locking Scrollback"));
    m->AppendCheckItem(33, label("Enable URL Linking"));
    m->AppendSeparator();
    m->AppendCheckItem(35, label("Enable Sounds"));
    m->AppendCheckItem(36, label("Enable Music"));
    m->AppendSeparator();
    m->Append(37, label("Use Default Preferences"));
    return m;
}

wxMenu *colour_submenu(int first_id) {
    wxMenu *m = new wxMenu;
    for (int i = 0; i < 9; i++)
        m->AppendRadioItem(first_id + i, colour_names[i]);
    return m;
}

wxMenu *themes_menu() {
    wxMenu *m = new wxMenu;
    m->AppendSubMenu(colour_submenu(47), "Button Colors");
    m->AppendSubMenu(colour_submenu(38), "Background Colors");
    wxMenu *styles = new wxMenu;
    const char *const style_names[] = {"None", "Solid", "Maze1", "Maze2", "Maze3", "Bubbles"};
    for (int i = 0; i < 6; i++)
        styles->AppendRadioItem(56 + i, style_names[i]);
    m->AppendSubMenu(styles, "Background Styles");
    m->Append(62, "Default Color/Background");
    m->AppendSeparator();
    wxMenu *fonts = new wxMenu;
    fonts->AppendRadioItem(63, "Default");
    fonts->AppendRadioItem(64, "ZMud Font Colors");
    fonts->AppendRadioItem(65, "GMud Font Colors");
    fonts->AppendRadioItem(66, "Bright Font Colors");
    m->AppendSubMenu(fonts, "Font Colors");
    m->Append(67, "Bigger Font");
    m->Append(68, "Smaller Font");
    m->AppendCheckItem(34, "Compact Font");
    m->AppendSeparator();
    m->Append(69, label("Change &Font"));
    m->Append(70, label("Change &Button/UI Font"));
    return m;
}

wxMenu *popups_menu() {
    wxMenu *m = new wxMenu;
    m->Append(112, "Not Connected");
    m->Enable(112, false);
    return m;
}

wxMenu *maps_menu() {
    wxMenu *m = new wxMenu;
    m->Append(85, label("&Online Maps"));
    m->AppendSeparator();
    m->AppendCheckItem(71, label("&Automap"));
    m->AppendCheckItem(72, "Docked Map");
    m->AppendSeparator();
    m->Append(73, "Big Map");
    m->Append(74, "Medium Map");
    m->Append(75, "Small Map");
    m->AppendSeparator();
    m->Append(76, "Increase Map Size");
    m->Append(77, "Decrease Map Size");
    return m;
}

wxMenu *info_menu() {
    wxMenu *m = new wxMenu;
    m->Append(81, label("Sable Rune &Web Site"));
    m->Append(82, label("Player &Forums"));
    m->Append(84, label("&Help Search"));
    m->AppendSeparator();
    m->Append(85, label("&Maps"));
    m->Append(88, label("&Quests"));
    m->Append(87, label("S&pells and Skills"));
    m->Append(86, label("&Shops and Stores"));
    m->AppendSeparator();
    m->Append(90, label("Game &Rules"));
    m->Append(91, label("All &Commands"));
    m->Append(92, label("S&ocials"));
    m->Append(93, label("F.A.&Q."));
    m->AppendSeparator();
    m->Append(94, label("Recent &Changes"));
    return m;
}

wxMenu *help_menu() {
    wxMenu *m = new wxMenu;
    m->Append(78, label("&Keyboard Shortcuts"));
    m->Append(79, label("&Basic Commands"));
    m->Append(80, label("&More Commands"));
    m->AppendSeparator();
    m->Append(95, label("&About"));
    return m;
}

} // namespace

void vesk_mw::build_menu_bar() {
    wxMenuBar *bar = new wxMenuBar;
    bar->Append(file_menu(), label("&File"));
    bar->Append(preferences_menu(), label("&Preferences"));
    bar->Append(themes_menu(), label("&Themes"));
    bar->Append(popups_menu(), label("&Popups"));
    bar->Append(maps_menu(), label("&Maps"));
    bar->Append(info_menu(), label("Online &Info"));
    bar->Append(help_menu(), label("&Help"));
    SetMenuBar(bar);
}

void vesk_mw::check_menu_item(int id, int on) {
    wxMenuBar *bar = GetMenuBar();
    if (bar && bar->FindItem(id))
        bar->Check(id, on != 0);
}

void vesk_mw::set_check_marks() {
    for (const check_item &c : check_items)
        check_menu_item(c.id, setting(c.key));
    for (const radio_item &r : radio_items)
        if (setting(r.key) == r.value)
            check_menu_item(r.id, true);
    check_menu_item(35, setting("system_audio_enable"));
    check_menu_item(36, setting("system_music_enable"));
}

void vesk_mw::refresh_map_menu() {
    wxMenuBar *bar = GetMenuBar();
    bool on = setting("automap_display");
    if (bar)
        for (int id = 73; id <= 77; id++)
            if (bar->FindItem(id))
                bar->Enable(id, on);
}

void vesk_mw::toggle_setting(const char *key) {
    if (!setup.settings)
        return;
    setup.settings->set_setting(key, setting(key) ? 0 : 1);
    set_check_marks();
    session->request_relayout();
}

void vesk_mw::on_menu(wxCommandEvent &event) { run_menu(event.GetId()); }

void vesk_mw::run_menu(int id) {
    for (const check_item &c : check_items) {
        if (c.id == id) {
            toggle_setting(c.key);
            if (id == 71)
                refresh_map_menu();
            if (id == 27)
                apply_keep_last_command(session->login_state() == 2 && setting("cmd_pushthrough"));
            if (id == 30)
                input->set_keypad_walking(setting("keypad_walking"));
            return;
        }
    }
    for (const radio_item &r : radio_items) {
        if (r.id == id && id >= menu_font_colours_default && id <= menu_font_colours_bright) {
            // No relayout: it would put a scrolled-back view on the bottom.
            session->choose_colour_scheme(r.value);
            set_check_marks();
            return;
        }
        if (r.id == id) {
            setup.settings->set_setting(r.key, r.value);
            set_check_marks();
            session->request_relayout();
            return;
        }
    }
    if (id >= 81 && id <= 94) {
        session->open_web_page(id);
        return;
    }
    switch (id) {
    case 1:
        session->menu_file_connect();
        break;
    case 2:
        show_outcome(session->menu_file_disconnect());
        break;
    case 4:
        show_outcome(session->menu_file_save_and_quit());
        break;
    case 5:
        show_outcome(session->verify_program_exit());
        break;
    case 3:
        display->ansi_window()->save_logfile(this);
        break;
    case 6:
        display->clear();
        clear_channel_window();
        session->show_message("Scrollback cleared.");
        break;
    case 35:
    case 36: {
        const char *key = id == 35 ? "system_audio_enable" : "system_music_enable";
        setup.settings->set_setting(key, setting(key) ? 0 : 1);
        set_check_marks();
        break;
    }
    case 37:
        setup.settings->set_setting("use_default_preferences", 1);
        set_check_marks();
        session->request_relayout();
        break;
    case 62:
        setup.settings->set_setting("current_theme", 1);
        setup.settings->set_setting("current_background_theme", 2);
        setup.settings->set_setting("theme_bg_setting", 3);
        set_check_marks();
        Refresh();
        break;
    case 67:
    case 68:
        change_text_font_size(id == 67 ? 1 : -1);
        break;
    case 69:
    case 70:
        choose_font(id == 69);
        break;
    case 72:
        if (!setting("automap_display"))
            toggle_setting("automap_display");
        toggle_setting("automap_docked");
        break;
    case 78:
        session->show_keyboard_help();
        break;
    case 79:
        session->show_ingame_help(false);
        break;
    case 80:
        session->show_ingame_help(true);
        break;
    case 95:
        session->show_version();
        break;
    default:
        break;
    }
}
