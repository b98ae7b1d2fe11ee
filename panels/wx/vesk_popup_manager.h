// The server's popup windows: vesk_frame (top-level frame base), the popup
// window with its text display, the toggle button for each popup in the
// button bar, and the manager that owns them and the "&Popups" menu items.
#pragma once

#include "panels/popup_model.h"
#include "panels/popup_port.h"
#include "panels/wx/vesk_image_button.h"
#include "panels/wx/vesk_transparent_window.h"

#include <wx/frame.h>

class palvent_ansi_window;
class vesk_popup_button;
class vesk_popup_manager;

class vesk_frame : public wxFrame {
  public:
    vesk_frame(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &pos, const wxSize &size,
               long style);
};

class vesk_popup_window : public vesk_frame {
  public:
    vesk_popup_window(wxWindow *parent, const wxString &title);
    ~vesk_popup_window() override;

    palvent_ansi_window *display() { return view; }
    vesk_popup_button *controller = nullptr;
    std::string open_command;

  private:
    void on_close(wxCloseEvent &event);
    void on_size(wxSizeEvent &event);
    palvent_ansi_window *view;
};

class vesk_popup_button : public newbie_flashable_button {
  public:
    vesk_popup_button(wxWindow *parent, vesk_popup_manager *manager, popup_entry *entry);
    ~vesk_popup_button() override;

    // Opens or closes the popup, telling the server.
    void toggle_state();
    // The window's close box: closed, told, kept.
    void close_window();
    void unlink_window(vesk_popup_window *window);
    vesk_popup_window *window = nullptr;
    popup_entry *entry;

  protected:
    void clicked() override { toggle_state(); }

  private:
    void set_open_marks(bool open);
    vesk_popup_manager *manager;
};

class vesk_popup_manager : public vesk_transparent_window {
  public:
    vesk_popup_manager(wxFrame *main_frame, popup_host_port *port);
    ~vesk_popup_manager() override;

    struct definition {
        std::string name, title, command, options;
        int columns = 0, lines = 0;
    };
    void create_window(const definition &d);
    palvent_ansi_window *find_window(const char *name);
    // Control with digit n (from 1).
    void toggle_nth(int n);
    // A menu item of the "&Popups" menu; 1 when it was one of the popups'.
    bool menu_item_chosen(int id);
    void reset_window_positions();
    void save_window_positions();
    void remove_all_popups();
    void flash_buttons();
    popup_registry &registry() { return popups; }
    vesk_popup_button *button_of(const popup_entry *entry) const;

    // Used by the buttons.
    void send(const char *verb, const std::string &name);
    void check_menu_item(int id, bool on);
    void focus_back() { port->popup_focus_back(); }
    // Tells the main window the player opened the window (its title and
    // the text a reader reads of it).
    void tell_opened(vesk_popup_window *window);

  protected:
    void visible_changed() override;
    void layout() override;

  private:
    void add_popup_menu_item(const popup_entry &entry);
    void reset_menu();
    void size_by_cells(vesk_popup_window *w, const popup_geometry &record);
    wxMenu *popups_menu();

    wxFrame *main_frame;
    popup_host_port *port;
    popup_registry popups;
};
