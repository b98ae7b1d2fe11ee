// Program entry: the toolkit's environment is set, then the toolkit creates
// the application object, whose OnInit runs the boot.
#include "app/main/client_boot.h"
#include "core/wx/vesk_wx.h"

class palvent_app : public vesk_wx {
  protected:
    void client_boot() override { ::client_boot(*this); }
};

wxIMPLEMENT_APP_NO_MAIN(palvent_app);

int main(int argc, char **argv) {
    prepare_toolkit_environment();
    return wxEntry(argc, argv);
}
