// The devices: their call orders, their numbers and the stop sequence.
#include "render/devices.h"

#include <gtest/gtest.h>

#include "render/geometry.h"
#include "render/styles.h"
#include "run/params.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"
#include "tests/support/test_params.h"

namespace {

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_g2::reset();
        reset_state();
        params = plain_params();
        compute_geometry();
    }
    void TearDown() override { reset_state(); }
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
    const std::vector<std::string> expected = {
        "g2_open_vd(0)",
        "g2_open_X11X(1,500,500,770,0,1,1,\"COMPLEX PLANE\")",
        "g2_allocate_basic_colors(1)",
        "g2_set_background(1,1)",
        "g2_set_coordinate_system(1,250,250,125,125)",
        "g2_set_auto_flush(1,0)",
        "g2_set_font_size(1,20)",
        "g2_attach(0,1)",
        "g2_open_EPSF_CLIP(2,500,500,\"zquiver.eps\")",
        "g2_allocate_basic_colors(2)",
        "g2_set_background(2,0)",
        "g2_set_coordinate_system(2,250,250,125,125)",
        "g2_set_auto_flush(2,0)",
        "g2_set_font_size(2,20)",
        "g2_attach(0,2)",
    };
    EXPECT_EQ(shown_log(), expected);
}

TEST_F(DevicesTest, ReopenedDevicesKeepTheirNumbers) {
    open_devices();
    fake_g2::log.clear();
    reopen_window();
    EXPECT_EQ(x11_dev, 1);
    ASSERT_GE(fake_g2::log.size(), 3u);
    EXPECT_EQ(show(fake_g2::log[0]), "g2_detach(0,1)");
    EXPECT_EQ(show(fake_g2::log[1]), "g2_close(1)");
    EXPECT_EQ(fake_g2::log[2].name, "g2_open_X11X");
    EXPECT_EQ(show(fake_g2::log.back()), "g2_attach(0,1)");

    fake_g2::log.clear();
    reopen_eps();
    EXPECT_EQ(eps_dev, 2);
    EXPECT_EQ(show(fake_g2::log[0]), "g2_detach(0,2)");
    EXPECT_EQ(show(fake_g2::log[1]), "g2_close(2)");
    EXPECT_EQ(fake_g2::log[2].name, "g2_open_EPSF_CLIP");
    EXPECT_EQ(show(fake_g2::log.back()), "g2_attach(0,2)");
}

TEST_F(DevicesTest, StopSequence) {
    open_devices();
    fake_g2::log.clear();
    close_devices();
    const std::vector<std::string> expected = {"g2_save(2)",  "g2_detach(0,1)", "g2_detach(0,2)",
                                               "g2_close(1)", "g2_close(2)",    "g2_close(0)"};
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
