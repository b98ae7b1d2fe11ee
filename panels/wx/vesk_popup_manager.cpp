// Popup windows, their buttons, the manager and the Popups menu.
#include "panels/wx/vesk_popup_manager.h"

#include "config/menu_ids.h"
#include "core/log.h"
#include "draw/wx/vesk_font.h"
#include "text/accessible_text.h"
#include "text/wx/accessible_widget.h"
#include "text/wx/vesk_ansi_display.h"

#include <wx/display.h>
#include <wx/menu.h>

namespace {

// Text arriving as UTF-8 bytes is turned into a wxString this way.
wxString wide(const std::string &text) { return wxString::FromUTF8(text.c_str()); }

// The client area of display 0 limits the size that size_by_cells can give a popup.
popup_area work_area() {
    wxRect r = wxDisplay(0u).GetClientArea();
    popup_area a;
    a.x = r.x;
    a.y = r.y;
    a.width = r.width;
    a.height = r.height;
    return a;
}

} // namespace

vesk_frame::vesk_frame(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &pos, const wxSize &size,
                       long style)
    : wxFrame(parent, id, title, pos, size, style, "vesk frame " + title) {}

// --- popup window -----------------------------------------------------------------------

vesk_popup_window::vesk_popup_window(wxWindow *parent, const wxString &title)
    : vesk_frame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(400, 300),
                 wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER |
                     wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT) {
    SetName("popup window " + title);
    view = new palvent_ansi_window(this);
    view->SetName("popup window " + title + " display");
    view->model().set_lock_free(true);
    // A screen reader reads the popup's lines, named as its title, whenever
    // it asks (the popup's text is a few lines, made anew each time).
    accessible_description reader;
    reader.kind = accessible_kind::game_text;
    reader.name = [name = std::string(title.utf8_str())] { return name; };
    // The text is built anew from the display's store each time a reader asks, so it always
    // matches what is on screen.
    reader.owned_text = std::make_shared<accessible_value_text>([this](std::string &out) {
        accessible_line_window lines;
        lines.fill_with_growing_line(view->model().store());
        out.assign(lines.accessible_text());
    });
    make_accessible(view, std::move(reader));
    Bind(wxEVT_CLOSE_WINDOW, &vesk_popup_window::on_close, this);
    Bind(wxEVT_SIZE, &vesk_popup_window::on_size, this);
}

vesk_popup_window::~vesk_popup_window() {
    // Tells the owning button to drop its pointer so it never uses a deleted window.
    if (controller)
        controller->unlink_window(this);
}

void vesk_popup_window::on_close(wxCloseEvent &event) {
    // A close that cannot be vetoed goes ahead; any other close is turned into hiding, so the
    // window survives and its button can open it again.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    if (controller) {
        // The button hides the window and also clears its menu check, unpresses itself and tells
        // the server.
        controller->close_window();
        return;
    }
    if (log_level >= 2)
        log_printf("Error in vesk_popup_window::close_handler(), no controller?\n");
    Hide();
}

void vesk_popup_window::on_size(wxSizeEvent &event) {
    wxSize s = GetClientSize();
    // The display fills the client area, at least 1 pixel wide and 24 high.
    view->SetSize(0, 0, std::max(s.x, 1), std::max(s.y, 24));
    event.Skip();
}

// --- popup button ---------------------------------------------------------------------------

vesk_popup_button::vesk_popup_button(wxWindow *parent, vesk_popup_manager *manager_in, popup_entry *entry_in)
    : newbie_flashable_button(parent), entry(entry_in), manager(manager_in) {
    // A toggle button whose pressed state shows whether its popup is open.
    set_toggle_mode(true);
    set_label(entry->name.c_str());
}

// A button that goes takes its window with it: a popup without its button
// could not be reached or closed any more.
vesk_popup_button::~vesk_popup_button() {
    if (window) {
        // At once: a pending delete would outlive a parent that is being
        // deleted itself.
        vesk_popup_window *w = window;
        // The controller is cleared before the delete, so the window's destructor does not call
        // unlink_window on this button while it is being destroyed.
        window = nullptr;
        w->controller = nullptr;
        delete w;
    }
}

void vesk_popup_button::unlink_window(vesk_popup_window *w) {
    // Only the window this button owns is unlinked; any other pointer is logged and ignored.
    if (w != window) {
        if (log_level >= 2)
            log_printf("Error in vesk_popup_button::unlink_window(), bad target?\n");
        return;
    }
    window = nullptr;
}

void vesk_popup_button::set_open_marks(bool open) {
    // The menu check and the pressed look are always set together.
    manager->check_menu_item(entry->menu_id, open);
    set_pressed(open ? 1 : 0);
}

void vesk_popup_button::close_window() {
    if (!window)
        return;
    set_open_marks(false);
    // The server is told "pvlwindow close " followed by the popup's name; the window is only
    // hidden, not destroyed.
    manager->send("pvlwindow close ", entry->name);
    window->Hide();
}

void vesk_popup_button::toggle_state() {
    if (!window) {
        if (log_level >= 2)
            log_printf("Error in vesk_popup_button::toggle_state(), no target?\n");
        return;
    }
    // Whether this opens or closes follows whether the window is shown now, not the button's
    // pressed state.
    const bool opening = !window->IsShown();
    if (!opening) {
        close_window();
    } else {
        set_open_marks(true);
        manager->send("pvlwindow open ", entry->name);
        // The popup's own open command goes out unchanged, since the verb is empty, after the open
        // notice.
        if (!window->open_command.empty())
            manager->send("", window->open_command);
        window->Show();
        if (window->IsIconized())
            window->Iconize(false);
        int x = 0, y = 0, w = 0, h = 0;
        window->GetPosition(&x, &y);
        window->GetSize(&w, &h);
        if (log_level >= 2)
            log_printf("vesk_popup_button::toggle_state(), position %d, %d.\n", x, y);
        wxSize display = wxGetDisplaySize();
        // popup_open_position takes the current position, the width and the screen size, and the
        // window is moved only when it returns true.
        if (popup_open_position(&x, &y, w, display.x, display.y))
            window->Move(x, y);
    }
    manager->focus_back();
    // With the keyboard back on the command line, where a reader hears it.
    if (opening)
        manager->tell_opened(window);
}

// --- manager ------------------------------------------------------------------------------------

vesk_popup_manager::vesk_popup_manager(wxFrame *frame, popup_host_port *port_in)
    : vesk_transparent_window(frame), main_frame(frame), port(port_in), popups(menu_popup_first, menu_popup_last) {}

vesk_popup_manager::~vesk_popup_manager() = default;

vesk_popup_button *vesk_popup_manager::button_of(const popup_entry *entry) const {
    // The entry's window_side holds the button this manager stored there; a null entry gives null.
    return entry ? static_cast<vesk_popup_button *>(entry->window_side) : nullptr;
}

void vesk_popup_manager::send(const char *verb, const std::string &name) {
    std::string text = std::string(verb) + name;
    // The command is cut to 5999 bytes before it goes to the port.
    if (text.size() > 5999)
        text.resize(5999);
    port->send_popup_command(text.c_str());
}

void vesk_popup_manager::tell_opened(vesk_popup_window *window) {
    accessible_line_window lines;
    lines.fill_with_growing_line(window->display()->model().store());
    port->popup_opened(std::string(window->GetTitle().utf8_str()), std::string(lines.accessible_text()));
}

wxMenu *vesk_popup_manager::popups_menu() {
    // The menu is found by its "Popups" title; with no menu bar or no such menu every menu step is
    // skipped.
    wxMenuBar *bar = main_frame->GetMenuBar();
    if (!bar)
        return nullptr;
    int index = bar->FindMenu("Popups");
    return index == wxNOT_FOUND ? nullptr : bar->GetMenu(size_t(index));
}

void vesk_popup_manager::check_menu_item(int id, bool on) {
    wxMenu *menu = popups_menu();
    // An id of 0 means the entry has no menu item.
    if (menu && id && menu->FindItem(id))
        menu->Check(id, on);
}

void vesk_popup_manager::add_popup_menu_item(const popup_entry &entry) {
    wxMenu *menu = popups_menu();
    if (!menu || !entry.menu_id)
        return;
    // The first real item removes the "Not Connected" placeholder, and the separator with the
    // reset item is added only once.
    if (menu->FindItem(menu_popups_not_connected))
        menu->Destroy(menu_popups_not_connected);
    if (!menu->FindItem(menu_popup_extra)) {
        menu->AppendSeparator();
        menu->Append(menu_popup_extra, "&Reset Window Positions");
    }
    // Each new item is inserted at the top, so later popups appear above earlier ones.
    menu->InsertCheckItem(0, entry.menu_id, wide(entry.name));
}

void vesk_popup_manager::reset_menu() {
    wxMenu *menu = popups_menu();
    if (!menu)
        return;
    // Everything is removed, then the disabled "Not Connected" placeholder is put back.
    while (menu->GetMenuItemCount())
        menu->Destroy(menu->FindItemByPosition(0));
    menu->Append(menu_popups_not_connected, "Not Connected");
    menu->Enable(menu_popups_not_connected, false);
}

void vesk_popup_manager::size_by_cells(vesk_popup_window *w, const popup_geometry &record) {
    int cell_w = 8, line_h = 16;
    // The cell size is taken from the text font's 'M'; popup_window_size combines it with the
    // record's size, columns, lines and the work area.
    vesk_text_font().GetGlyphSize('M', &cell_w, &line_h);
    int width = 0, height = 0;
    popup_window_size(record.width, record.height, record.columns, record.lines, cell_w, line_h, work_area(), &width,
                      &height);
    w->SetClientSize(width, height);
}

void vesk_popup_manager::create_window(const definition &d) {
    if (d.name.empty()) {
        if (log_level >= 2)
            log_printf("Error in vesk_popup_manager::create_window(), no name.\n");
        return;
    }
    // A name already known is ignored without a log, so defining the same popup twice keeps the
    // first one.
    if (popups.find(d.name.c_str()))
        return;
    if (d.title.empty()) {
        if (log_level >= 2)
            log_printf("Error in vesk_popup_manager::create_window(), no title.\n");
        return;
    }
    const popup_options options = parse_popup_options(d.options.c_str());
    popup_entry *entry = popups.add(d.name.c_str(), options.menuonly);
    if (!entry)
        return;
    auto *window = new vesk_popup_window(main_frame, wide(d.title));
    popup_geometry record = port->load_popup_geometry(entry->name.c_str());
    // The columns and lines come from the new definition and override the stored record before
    // sizing; the record is stored back afterwards.
    record.columns = popup_columns(d.columns);
    record.lines = popup_lines(d.lines);
    size_by_cells(window, record);
    if (!d.command.empty())
        window->open_command = d.command.substr(0, popup_command_capacity);
    window->Move(record.x, record.y);
    port->store_popup_geometry(record);
    if (options.noscroll)
        window->display()->set_scrollbar_visible(false);
    if (options.nowrap)
        window->display()->set_linewrap(false);
    // The button is made on the manager's parent and linked both ways, and the entry points at it,
    // which is how button_of finds it later.
    auto *button = new vesk_popup_button(parent, this, entry);
    button->window = window;
    window->controller = button;
    entry->window_side = button;
    add_popup_menu_item(*entry);
    // A menu-only popup has a menu item but its button stays hidden.
    if (options.menuonly) {
        button->Hide();
    } else {
        button->Show(visible);
        layout();
    }
}

palvent_ansi_window *vesk_popup_manager::find_window(const char *name) {
    vesk_popup_button *b = button_of(popups.find(name));
    return b && b->window ? b->window->display() : nullptr;
}

void vesk_popup_manager::toggle_nth(int n) {
    if (vesk_popup_button *b = button_of(popups.nth(n)))
        b->toggle_state();
}

bool vesk_popup_manager::menu_item_chosen(int id) {
    if (id == menu_popup_extra) {
        reset_window_positions();
        return true;
    }
    popup_entry *entry = popups.for_menu_id(id);
    // An id in the popup range with no entry is still reported as handled.
    if (!entry)
        return id >= menu_popup_first && id <= menu_popup_last;
    if (vesk_popup_button *b = button_of(entry))
        b->toggle_state();
    return true;
}

void vesk_popup_manager::reset_window_positions() {
    for (popup_entry *e : popups.all()) {
        vesk_popup_button *b = button_of(e);
        if (!b || !b->window)
            continue;
        popup_geometry record = port->load_popup_geometry(e->name.c_str());
        // Every popup goes back to 48,48 with its size zeroed in the record that size_by_cells and
        // the store receive.
        record.x = record.y = 48;
        record.width = record.height = 0;
        b->window->Move(48, 48);
        size_by_cells(b->window, record);
        port->store_popup_geometry(record);
    }
}

void vesk_popup_manager::save_window_positions() {
    for (popup_entry *e : popups.all()) {
        vesk_popup_button *b = button_of(e);
        if (!b || !b->window)
            continue;
        // The stored record is loaded first, so fields other than position and client size are
        // kept.
        popup_geometry record = port->load_popup_geometry(e->name.c_str());
        b->window->GetPosition(&record.x, &record.y);
        b->window->GetClientSize(&record.width, &record.height);
        port->store_popup_geometry(record);
    }
}

void vesk_popup_manager::remove_all_popups() {
    // Positions are saved before the buttons go, because each button takes its window with it.
    save_window_positions();
    for (popup_entry *e : popups.all())
        if (vesk_popup_button *b = button_of(e)) {
            // The entry's link is cleared before the button is destroyed, so later lookups find
            // nothing.
            e->window_side = nullptr;
            b->Destroy();
        }
    popups.clear();
    // Popups are empty again, so the menu goes back to its "Not Connected" state.
    reset_menu();
}

void vesk_popup_manager::flash_buttons() {
    // Only the bar's entries flash, and only those that have a button.
    for (popup_entry *e : popups.bar())
        if (vesk_popup_button *b = button_of(e))
            b->flash();
}

void vesk_popup_manager::visible_changed() {
    for (popup_entry *e : popups.bar())
        if (vesk_popup_button *b = button_of(e))
            b->Show(visible);
}

void vesk_popup_manager::layout() {
    // k counts only placed buttons, so the bar's slots stay next to each other.
    int k = 0;
    for (popup_entry *e : popups.bar())
        if (vesk_popup_button *b = button_of(e)) {
            button_rect r = popup_bar_place(k++, x, y, height);
            b->set_window_rect(r.x, r.y, r.width, r.height);
        }
}
