// Glyphs and numbers on the recording g2: arrow geometry, head rules, glyph choice, text.
#include "render/glyphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "render/devices.h"
#include "render/geometry.h"
#include "run/params.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"
#include "tests/support/test_params.h"

namespace {

class GlyphsTest : public ::testing::Test {
protected:
    // Each test starts from the default parameters and their geometry with an empty call log, and
    // gives plot_vd, x11_dev and eps_dev the distinct numbers 0, 1 and 2 so each recorded call
    // shows its device.
    void SetUp() override {
        fake_g2::reset();
        reset_state();
        params = plain_params();
        compute_geometry();  // mean_extent 4, so the filled-head threshold is 0.6
        plot_vd = 0;
        x11_dev = 1;
        eps_dev = 2;
    }
};

// A head length of -0.2 is relative: 0.2 × 10 = 2 plane units. Each barb runs back from the tip
// (10, 0) at 15 degrees to 10 - 2 cos 15° = 8.068 and ±2 sin 15° = ±0.518; three lines and nothing
// else means arrow_open sets no pen.
TEST_F(GlyphsTest, OpenArrowHeadCorners) {
    arrow_open(0, 0, 0, 10, 0, -0.2f, 15);
    const auto lines = fake_g2::calls("g2_line");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].args, (std::vector<double>{0, 0, 10, 0}));
    EXPECT_NEAR(lines[1].args[2], 8.068, 1e-3);
    EXPECT_NEAR(lines[1].args[3], -0.518, 1e-3);
    EXPECT_NEAR(lines[2].args[2], 8.068, 1e-3);
    EXPECT_NEAR(lines[2].args[3], 0.518, 1e-3);
    EXPECT_EQ(lines[1].args[0], 10);
    EXPECT_EQ(fake_g2::log.size(), 3u);
}

// The shaft from (1, 1) to (1, 11) is one line; the triangle starts at the tip, and its two
// corners lie 2 units back, at y = 11 - 1.932 = 9.068.
TEST_F(GlyphsTest, FilledArrowIsShaftAndTriangle) {
    arrow_filled(0, 1, 1, 0, 10, -0.2f, 15);
    EXPECT_EQ(fake_g2::names(), "g2_line g2_filled_triangle");
    const auto t = fake_g2::calls("g2_filled_triangle")[0].args;
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], 11);
    EXPECT_NEAR(t[2], 1.518, 1e-3);  // turned by +15 degrees from the backward shaft
    EXPECT_NEAR(t[3], 9.068, 1e-3);
    EXPECT_NEAR(t[4], 0.482, 1e-3);
    EXPECT_NEAR(t[5], 9.068, 1e-3);
}

TEST_F(GlyphsTest, HeadLengthRules) {
    struct Row {
        const char* id;
        float u, v, head_length;
        const char* calls;
        double barb_length;  // distance from the tip to a head corner, when there is a head
    };
    // The shaft of (3, 4) is 5 long, so -0.5 gives a head of 2.5; a positive head length is
    // absolute and stays 2.0 even on a shaft of 0.1. barb_length is measured on log[1], the first
    // barb, from its start at the tip.
    const Row rows[] = {
        {"relative head", 3, 4, -0.5f, "g2_line g2_line g2_line", 2.5},
        {"no head: shaft alone", 3, 4, 0.0f, "g2_line", 0},
        {"zero vector without head is a zero-length line", 0, 0, 0.0f, "g2_line", 0},
        {"zero vector is a point", 0, 0, -0.2f, "g2_plot", 0},
        {"absolute head longer than the shaft", 0.1f, 0, 2.0f, "g2_line g2_line g2_line", 2.0},
        {"infinite vector is not drawn", std::numeric_limits<float>::infinity(), 0, -0.2f, "", 0},
        {"vector whose length overflows is not drawn", 1e30f, 1e30f, -0.2f, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::log.clear();
        arrow_open(0, 1, 1, row.u, row.v, row.head_length, 15);
        EXPECT_EQ(fake_g2::names(), row.calls);
        if (row.barb_length > 0) {
            const auto barb = fake_g2::log[1].args;
            EXPECT_NEAR(std::hypot(barb[2] - barb[0], barb[3] - barb[1]), row.barb_length, 1e-5);
        }
    }
}

// The second arrow's lines are 3 to 5; at 90 degrees its barb ends beside the tip at x = 10, 2
// units off the shaft on either side.
TEST_F(GlyphsTest, ChangedHalfAngleIsUsed) {
    arrow_open(0, 0, 0, 10, 0, -0.2f, 15);
    arrow_open(0, 0, 0, 10, 0, -0.2f, 90);  // barbs square to the shaft
    const auto lines = fake_g2::calls("g2_line");
    EXPECT_NEAR(lines[4].args[2], 10, 1e-5);
    EXPECT_NEAR(std::fabs(lines[4].args[3]), 2, 1e-5);
}

TEST_F(GlyphsTest, GlyphChoice) {
    // 0.15 × mean_extent 4 = 0.6. The rows take the open head at the threshold and for a NaN
    // magnitude, and the filled head for any magnitude below it, negative ones included.
    const float threshold = 0.15f * 4.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* id;
        FieldSample s;
        const char* calls;
        int pen;  // the pen set on plot_vd or on the window
    };
    // The first recorded call is the pen: 19 for a non-finite sample, 7 for a zero, 0 for arrows;
    // dots go to plot_vd with radius 0.05f.
    const Row rows[] = {
        {"non-finite is a red dot", {0, 0, 0, status_non_finite}, "g2_pen g2_set_line_width g2_filled_circle", 19},
        {"zero is a green dot", {0, 0, 0, status_zero}, "g2_pen g2_set_line_width g2_filled_circle", 7},
        {"short arrow gets a filled head", {0.3f, 0.4f, 0.5f, status_regular},
         "g2_pen g2_pen g2_set_line_width g2_line g2_filled_triangle", 0},
        {"at the threshold the head is open", {threshold, 0, threshold, status_regular},
         "g2_pen g2_pen g2_set_line_width g2_line g2_line g2_line", 0},
        {"unordered magnitude takes the open head", {1, 0, nan, status_regular},
         "g2_pen g2_pen g2_set_line_width g2_line g2_line g2_line", 0},
        {"negative magnitude is below the threshold", {-1, 0, -1, status_regular},
         "g2_pen g2_pen g2_set_line_width g2_line g2_filled_triangle", 0},
        {"zero vector of a unit field is a point", {0, 0, 0, status_regular},
         "g2_pen g2_pen g2_set_line_width g2_plot", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::log.clear();
        draw_glyph(0.5f, -0.5f, row.s);
        EXPECT_EQ(fake_g2::names(), row.calls);
        EXPECT_EQ(fake_g2::log[0].args[0], row.pen);
        const auto circles = fake_g2::calls("g2_filled_circle");
        if (!circles.empty()) {
            EXPECT_EQ(circles[0].dev, plot_vd);
            EXPECT_EQ(circles[0].args, (std::vector<double>{0.5, -0.5, 0.05f}));
        }
    }
}

// A point at an infinite position draws nothing, not even a pen, whichever glyph its sample would
// take.
TEST_F(GlyphsTest, NothingAtAPointBeyondTheFloatRange) {
    const float inf = std::numeric_limits<float>::infinity();
    draw_glyph(inf, 0, {0, 0, 0, status_zero});
    draw_glyph(0, -inf, {1, 1, 1, status_regular});
    EXPECT_TRUE(fake_g2::log.empty()) << fake_g2::names();
}

// The value is written in its format at (1, 2) on device 2. The most negative float in %.4f has a
// sign, 39 digits, a point and 4 decimals, 45 characters; %200.1f asks for 200 and gets 127.
TEST_F(GlyphsTest, Numbers) {
    draw_number(2, 1, 2, 2.5f, "%.4f");
    draw_number(1, 0, 0, -3.4028235e38f, "%.4f");
    draw_number(1, 0, 0, 1.0f, "%200.1f");
    const auto strings = fake_g2::calls("g2_string");
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[0].text, "2.5000");
    EXPECT_EQ(strings[0].dev, 2);
    EXPECT_EQ(strings[0].args, (std::vector<double>{1, 2}));
    EXPECT_EQ(strings[1].text.size(), 45u) << "the widest float in %.4f";
    EXPECT_EQ(strings[2].text.size(), 127u) << "cut at 127 characters";
}

}  // namespace
