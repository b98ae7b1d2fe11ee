// The application object: runs the boot from OnInit and owns the application
// timer that drives the widgets' software timers (it runs only while one of
// them is started).
#pragma once

#include <wx/app.h>
#include <wx/timer.h>

class vesk_wx : public wxApp {
  public:
    static const int app_timer_id = 1;

    vesk_wx();
    bool OnInit() override;
    int OnExit() override;

    // 0 stops the timer; another value restarts it (repeating) when it
    // differs from the running period.
    void set_app_timer_period(int ms);
    int get_requested_period() const { return requested_period; }
    int get_running_period() const { return running_period; }

  protected:
    // The composition root's boot; ends the process itself on failure.
    virtual void client_boot() {}

  private:
    // A software timer started: the application timer runs again.
    static void wake_app_timer();
    void on_app_timer(wxTimerEvent &event);

    wxTimer app_timer;
    int requested_period = 0;
    int running_period = 0;
};

// The running application object's set_app_timer_period; does nothing when
// the application is not a vesk_wx.
void set_app_timer_period(int ms);

// Before the toolkit starts: nothing in the client draws with OpenGL, so the
// toolkit is told not to load the system's GL driver (tens of MB resident)
// to choose its visuals. A value the player set is kept.
void prepare_toolkit_environment();
