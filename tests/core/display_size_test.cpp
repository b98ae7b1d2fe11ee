#include "core/app_timer.h"
#include "core/log.h"
#include "core/wx/display_size.h"
#include "core/wx/vesk_wx.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/init.h>

namespace {

// The root window's size as the X server reports it.
int root_size(const std::string &field) {
    std::string out;
    FILE *p = popen("xwininfo -root", "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    if (p)
        pclose(p);
    size_t at = out.find(field + ": ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + field.size() + 2);
}

// One toolkit start per process, with the client's application class.
bool start_toolkit() {
    static bool started = [] {
        static int argc = 1;
        static char name[] = "test_app";
        static char *argv[] = {name, nullptr};
        wxApp::SetInstance(new vesk_wx);
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return started;
}

class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        ASSERT_TRUE(start_toolkit());
    }
};

// A bare X server has no panels, so the work area is the whole root window.
TEST_F(ToolkitTest, DisplaySizeIsTheWorkAreaOfTheDisplay) {
    int w = 0, h = 0;
    EXPECT_TRUE(get_display_size(nullptr, &w, &h));
    EXPECT_EQ(w, root_size("Width"));
    EXPECT_EQ(h, root_size("Height"));
    EXPECT_TRUE(get_display_size(nullptr, nullptr, nullptr));
}

int fired = 0;
void stop_loop(void *, vesk_app_timer *t) {
    if (++fired == 3) {
        app_timer_stop(t);
        wxTheApp->ExitMainLoop();
    }
}

// The application timer drives the software timers from the toolkit's loop,
// and runs only while one of them is started.
TEST_F(ToolkitTest, ApplicationTimerRunsSoftwareTimersAndSleepsWithoutThem) {
    vesk_wx *app = dynamic_cast<vesk_wx *>(wxTheApp);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->get_running_period(), 0);
    set_app_timer_period(20);
    EXPECT_EQ(app->get_requested_period(), 20);
    EXPECT_EQ(app->get_running_period(), 0) << "no software timer is started";
    vesk_app_timer *t = app_timer_create();
    t->callback = stop_loop;
    app_timer_start_repeat(t, 40);
    EXPECT_EQ(app->get_running_period(), 20) << "a started timer wakes the application timer";
    app->MainLoop();
    EXPECT_EQ(fired, 3);
    // The stopped timer leaves the active list at the next tick, and the
    // application timer stops with it.
    wxTimer later;
    later.Bind(wxEVT_TIMER, [](wxTimerEvent &) { wxTheApp->ExitMainLoop(); });
    later.StartOnce(100);
    app->MainLoop();
    EXPECT_EQ(app->get_running_period(), 0);
    set_app_timer_period(0);
    EXPECT_EQ(app->get_running_period(), 0);
    app_timer_free(t);
}

} // namespace
