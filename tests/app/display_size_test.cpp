#include "core/log.h"
#include "core/wx/display_size.h"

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

// The virtual display is started as 1280x1024 by the test runner; the work
// area of a bare X server is the whole screen.
TEST(DisplaySize, ReportsTheWorkAreaOfTheDisplay) {
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    int argc = 1;
    char name[] = "test_app";
    char *argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    ASSERT_TRUE(wxEntryStart(argc, argv));
    int w = 0, h = 0;
    EXPECT_TRUE(get_display_size(nullptr, &w, &h));
    EXPECT_EQ(w, root_size("Width"));
    EXPECT_EQ(h, root_size("Height"));
    EXPECT_TRUE(get_display_size(nullptr, nullptr, nullptr));
    wxEntryCleanup();
}

} // namespace
