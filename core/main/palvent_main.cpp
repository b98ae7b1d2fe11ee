// Program entry: the toolkit creates the application object.
#include <wx/wx.h>

class vesk_wx : public wxApp {
  public:
    bool OnInit() override {
        wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "Sable Rune", wxDefaultPosition, wxSize(984, 728));
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }
};

wxIMPLEMENT_APP(vesk_wx);
