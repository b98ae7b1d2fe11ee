// The changed-server-key dialog: a thin shell over the session's "//trust".
#include "session/wx/vesk_mw_trust.h"

#include "session/main_window_logic.h"
#include "session/wx/vesk_mw_dialogs.h"

#include <memory>
#include <wx/weakref.h>
#include <wx/window.h>

void install_server_key_dialog(wxWindow *window, main_window_logic *session) {
    auto shown = std::make_shared<wxWeakRef<vesk_warning_dialog>>();
    session->set_key_change_hook([window, session, shown](const std::string &text) {
        // The report arrives inside the socket tick; the dialog opens after it.
        window->CallAfter([window, session, shown, text] {
            if (shown->get())
                shown->get()->Destroy();
            vesk_warning_dialog *dialog = new vesk_warning_dialog(
                window, "Server key changed", text.c_str(),
                {{wxID_OK, "Trust the new key", "vesk_mw::server key dialog - trust",
                  [session] { session->process_command_line("//trust", false, command_origin::program); }},
                 {wxID_CANCEL, "Cancel", nullptr, nullptr}});
            *shown = dialog;
            dialog->show_over_parent();
        });
    });
}
