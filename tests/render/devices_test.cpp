// The devices: their call orders, their numbers and the stop sequence.
#include "render/devices.h"

#include <gtest/gtest.h>

#include "render/geometry.h"
#include "render/styles.h"
#include "run/params.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"
#include "tests/support/fake_x_server.h"
#include "tests/support/test_params.h"
#include "tests/support/work_dir.h"

namespace {

// Each test starts from an empty g2 log, a fresh fake X server, reset state and the plain
// parameters, and the teardown clears the state and the X server again so that no device numbers
// or refusals carry over to the next test.
class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_g2::reset();
        fake_x_server::reset();
        reset_state();
        params = plain_params();
        // The geometry is computed after params is set, so the geometry the tests copy and change
        // belongs to the plain 500 x 500 window.
        compute_geometry();
    }
    void TearDown() override {
        reset_state();
        fake_x_server::reset();
    }
    WorkDir dir;  // zquiver.eps is made here
};

// One recorded call rendered as text, so that whole sequences compare at a glance.
std::string show(const G2Call& c) {
    std::string s = c.name + "(" + std::to_string(c.dev);
    for (double a : c.args) {
        char text[32];
        std::snprintf(text, sizeof text, ",%g", a);
        s += text;
    }
    if (!c.text.empty()) s += ",\"" + c.text + "\"";
    return s + ")";
}

// The whole log in the order the calls were made, so one comparison checks both the calls and
// their sequence.
std::vector<std::string> shown_log() {
    std::vector<std::string> out;
    for (const G2Call& c : fake_g2::log) out.push_back(show(c));
    return out;
}

TEST_F(DevicesTest, OpeningOrderAndNumbers) {
    open_devices();
    EXPECT_EQ(plot_vd, 0);
    EXPECT_EQ(x11_dev, 1);
    EXPECT_EQ(eps_dev, 2);
    // The EPS file name is taken from the log itself because it names a file descriptor whose
    // number the test does not fix; only its prefix is checked below.
    const std::vector<std::string> expected = {
        "g2_open_vd(0)",
        "g2_open_X11X(1,500,500,770,0,1,1,\"COMPLEX PLANE\")",
        "g2_allocate_basic_colors(1)",
        "g2_set_background(1,1)",
        "g2_set_coordinate_system(1,250,250,125,125)",
        "g2_set_auto_flush(1,0)",
        "g2_set_font_size(1,20)",
        "g2_attach(0,1)",
        "g2_open_EPSF_CLIP(2,500,500,\"" + std::string(fake_g2::calls("g2_open_EPSF_CLIP").at(0).text) + "\")",
        "g2_allocate_basic_colors(2)",
        "g2_set_background(2,0)",
        "g2_set_coordinate_system(2,250,250,125,125)",
        "g2_set_auto_flush(2,0)",
        "g2_set_font_size(2,20)",
        "g2_attach(0,2)",
    };
    EXPECT_EQ(shown_log(), expected);
    // g2 writes into a private file, passed on from there to zquiver.eps.
    EXPECT_EQ(fake_g2::calls("g2_open_EPSF_CLIP")[0].text.rfind("/proc/self/fd/", 0), 0u);
    EXPECT_TRUE(WorkDir::exists("zquiver.eps"));
}

TEST_F(DevicesTest, ReopenedEpsKeepsItsNumberAndAReplacedWindowIsMadeFirst) {
    // Opening first gives the numbers 0, 1 and 2, so the reopened EPS device must come back as 2
    // after its own detach and close.
    open_devices();
    fake_g2::log.clear();
    reopen_eps();
    EXPECT_EQ(eps_dev, 2);
    EXPECT_EQ(show(fake_g2::log[0]), "g2_detach(0,2)");
    EXPECT_EQ(show(fake_g2::log[1]), "g2_close(2)");
    EXPECT_EQ(fake_g2::log[2].name, "g2_open_EPSF_CLIP");
    EXPECT_EQ(show(fake_g2::log.back()), "g2_attach(0,2)");

    // The new window exists before the old one closes, so it takes the next free number.
    fake_g2::log.clear();
    // Only the width changes; everything else stays as the fixture's geometry, so the new window
    // differs from the old one in its size alone.
    PlotGeometry wider = geometry;
    wider.window_width = 600;
    EXPECT_EQ(replace_window(wider), "");
    ASSERT_GE(fake_g2::log.size(), 4u);
    EXPECT_EQ(show(fake_g2::log[0]), "g2_open_X11X(3,600,500,770,0,1,1,\"COMPLEX PLANE\")");
    const std::vector<std::string> last = {"g2_detach(0,1)", "g2_close(1)", "g2_attach(0,3)"};
    const std::vector<std::string> shown = shown_log();
    // The old window 1 is detached and closed only at the end, and the plot device is then
    // attached to 3.
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()), last);
    EXPECT_EQ(x11_dev, 3);
}

TEST_F(DevicesTest, WindowThatCannotBeMadeLeavesTheWindowInForce) {
    // The fixture's window is 500 x 500 with its left edge at x = 770, at the top of the screen.
    struct Row {
        const char* id;
        void (*change)(PlotGeometry&);
        const char* refusal;  // empty: the window is made
        bool opened;          // g2 was asked for the window
    };
    // Three outcomes: a window that is made, one refused before g2 is asked, and one g2 opens but
    // the X server refuses.
    const Row rows[] = {
        {"on the screen", [](PlotGeometry&) {}, "", true},
        {"wholly off the screen", [](PlotGeometry& g) { g.window_y = 1200; }, "wholly off the 1920 x 1200 screen",
         false},
        {"refused by the X server", [](PlotGeometry&) { fake_x_server::window_error = "BadAlloc"; },
         "cannot make a window of 500 x 500 pixels: BadAlloc", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        fake_x_server::reset();
        // Each row opens the devices afresh, so the window in force is always device 1 and a new
        // one would be device 3.
        ASSERT_EQ(open_devices(), "");
        fake_g2::log.clear();
        PlotGeometry next = geometry;
        row.change(next);
        const std::string why = replace_window(next);
        const std::vector<std::string> shown = shown_log();
        // An empty refusal means the replacement succeeded and the new window 3 ended up attached.
        if (row.refusal[0] == '\0') {
            EXPECT_EQ(why, "");
            EXPECT_EQ(shown.back(), "g2_attach(0,3)");
            continue;
        }
        EXPECT_NE(why.find(row.refusal), std::string::npos) << why;
        EXPECT_EQ(x11_dev, 1) << "the window in force stays";
        EXPECT_EQ(fake_g2::count("g2_detach"), 0);
        EXPECT_EQ(fake_g2::count("g2_attach"), 0);
        // The off-screen check refuses before any window is opened, while the X server's refusal
        // comes only after g2_open_X11X has been called.
        EXPECT_EQ(fake_g2::count("g2_open_X11X"), row.opened ? 1 : 0);
        if (row.opened) {
            // The refused device 3 is closed, and the last call flushes device 1 so the old
            // picture is redrawn.
            EXPECT_EQ(shown[shown.size() - 2], "g2_close(3)") << "the refused window is closed again";
            EXPECT_EQ(shown.back(), "g2_flush(1)") << "the window in force shows its picture again";
        }
    }
}

TEST_F(DevicesTest, FirstWindowThatCannotBeMadeOpensNothing) {
    // With the screen set narrower than the window's left edge, open_devices refuses the first
    // window, so only the plot device is opened and it is then closed again.
    fake_x_server::screen = {400, 300};  // the window's left edge, 770, lies beyond it
    EXPECT_NE(open_devices().find("wholly off the 400 x 300 screen"), std::string::npos);
    EXPECT_FALSE(devices_open);
    const std::vector<std::string> expected = {"g2_open_vd(0)", "g2_close(0)"};
    EXPECT_EQ(shown_log(), expected);
    // Neither close_devices nor finish_eps adds a call when devices_open is false.
    close_devices();
    finish_eps();
    EXPECT_EQ(shown_log(), expected) << "nothing to close";
}

TEST_F(DevicesTest, StopSequenceCompletesTheEpsFileBeforeTouchingTheWindow) {
    open_devices();
    fake_g2::log.clear();
    close_devices();
    // The EPS device is saved, detached and closed before the window and then the plot device.
    const std::vector<std::string> expected = {"g2_save(2)",     "g2_detach(0,2)", "g2_close(2)",
                                               "g2_detach(0,1)", "g2_close(1)",    "g2_close(0)"};
    EXPECT_EQ(shown_log(), expected);
}

TEST_F(DevicesTest, NothingToCloseBeforeTheDevicesExist) {
    close_devices();
    finish_eps();
    EXPECT_TRUE(fake_g2::log.empty());
}

TEST_F(DevicesTest, FatalExitCompletesTheEpsFile) {
    open_devices();
    fake_g2::log.clear();
    finish_eps();
    // Only the EPS device is saved and closed; the window and the plot device are left alone.
    const std::vector<std::string> expected = {"g2_save(2)", "g2_detach(0,2)", "g2_close(2)"};
    EXPECT_EQ(shown_log(), expected);
}

TEST_F(DevicesTest, StylesSetPensPerDeviceOrThroughThePlot) {
    open_devices();
    struct Row {
        StyleCode code;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {0, {"g2_pen(1,0)", "g2_pen(2,1)", "g2_set_line_width(2,0)"}},
        {1, {"g2_pen(1,1)", "g2_pen(2,0)", "g2_set_line_width(2,0)"}},
        {2, {"g2_pen(0,3)", "g2_set_line_width(2,0)"}},
        {3, {"g2_pen(1,9)", "g2_pen(2,21)", "g2_set_line_width(2,0.5)"}},
        {4, {"g2_pen(1,25)", "g2_pen(2,22)", "g2_set_line_width(2,0.5)"}},
        {5, {"g2_pen(0,7)", "g2_set_line_width(2,0.5)"}},
        {6, {"g2_pen(0,19)", "g2_set_line_width(2,0.5)"}},
        {7, {}},
        {-1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        fake_g2::log.clear();
        select_style(row.code);
        EXPECT_EQ(shown_log(), row.calls);
    }
}

}  // namespace
