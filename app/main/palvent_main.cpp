// Program entry: the toolkit creates the application object, whose OnInit
// runs the boot.
#include "app/main/client_boot.h"
#include "core/wx/vesk_wx.h"

class palvent_app : public vesk_wx {
  protected:
    void client_boot() override { ::client_boot(*this); }
};

wxIMPLEMENT_APP(palvent_app);
