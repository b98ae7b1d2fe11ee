// Exit and disconnect dialogs.
#include "session/wx/vesk_mw_dialogs.h"

#include "core/log.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Each button's click is bound by its id to on_button, so buttons need distinct ids to stay apart.
vesk_warning_dialog::vesk_warning_dialog(wxWindow *parent, const char *title, const char *text,
                                         std::vector<button> list)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      buttons(std::move(list)) {
    wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)), 0, wxALL, 16);
    wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
    for (const button &b : buttons) {
        row->Add(new wxButton(this, b.id, wxString::FromUTF8(b.label)), 0, wxALL, 6);
        Bind(wxEVT_BUTTON, &vesk_warning_dialog::on_button, this, b.id);
    }
    column->Add(row, 0, wxALIGN_CENTER | wxBOTTOM, 10);
    SetSizerAndFit(column);
    SetEscapeId(wxID_CANCEL);
    // on_hidden runs on every hide, whatever caused it, and Skip keeps the toolkit's own handling.
    Bind(wxEVT_SHOW, [this](wxShowEvent &event) {
        if (!event.IsShown() && on_hidden)
            on_hidden();
        event.Skip();
    });
}

void vesk_warning_dialog::show_over_parent() {
    // Hiding first means a dialog that is already visible is placed and shown again rather than
    // left where it was.
    if (IsShown())
        Hide();
    wxWindow *parent = GetParent();
    if (parent) {
        wxPoint origin = parent->ClientToScreen(wxPoint(0, 0));
        wxSize area = parent->GetClientSize();
        wxSize own = GetSize();
        // Parent client area 800x600 at screen (100,50) with a 300x200 dialog gives (350,250).
        Move(origin.x + (area.x - own.x) / 2, origin.y + (area.y - own.y) / 2);
    }
    Show();
    Raise();
}

void vesk_warning_dialog::press(int id) {
    // The dialog hides before any action runs; an id with no matching button only hides it.
    Hide();
    for (const button &b : buttons) {
        if (b.id != id)
            continue;
        // The handler name is logged only when log_level is above 1, and every button with the
        // matching id runs.
        if (b.handler && log_level > 1)
            log_printf("%s\n", b.handler);
        if (b.action)
            b.action();
    }
}

void vesk_warning_dialog::on_button(wxCommandEvent &event) { press(event.GetId()); }
