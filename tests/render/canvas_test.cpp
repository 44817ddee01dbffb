// The door to g2: what reaches it stays within the window widened by the margin, and what
// lies inside reaches it unchanged.
#include "render/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/geometry.h"
#include "run/params.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"
#include "tests/support/test_params.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float huge = 1e30f;

// The plain window is 500 x 500 over -2..2 (125 device units per plane unit, the origin at
// 250): the reach is device -8192..8692 each way, plane -67.536..67.536.
constexpr double edge = 67.536;

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_g2::reset();
        params = plain_params();
        compute_geometry();
    }
};

// Every coordinate argument of every recorded call, mapped to device units, lies within the
// reach; the dot radius (the last argument of g2_filled_circle) is checked on its own.
void expect_all_within_reach() {
    for (const G2Call& c : fake_g2::log) {
        const std::size_t coordinates = c.name == "g2_filled_circle" ? 2 : c.args.size();
        for (std::size_t i = 0; i < coordinates; ++i)
            EXPECT_LE(std::fabs(c.args[i]), edge + 1e-6) << c.name << " argument " << i;
    }
}

TEST_F(CanvasTest, LinesAreClippedToTheReachAlongTheirOwnDirection) {
    const struct {
        const char* id;
        float x1, y1, x2, y2;
        std::vector<double> drawn;  // g2_line's arguments; empty: nothing drawn
    } rows[] = {
        {"inside: unchanged", -1.5f, 0.25f, 1.75f, -2.0f, {-1.5, 0.25, 1.75, -2.0}},
        {"inside the margin, outside the window: unchanged", 3.0f, 3.0f, 60.0f, -60.0f, {3, 3, 60, -60}},
        {"one end at 1e30 along x", 0.5f, 0.0f, huge, 0.0f, {0.5, 0.0, edge, 0.0}},
        {"the far end first", -huge, 1.0f, 0.5f, 1.0f, {-edge, 1.0, 0.5, 1.0}},
        {"one end far along a slope", 1.0f, 1.0f, -huge, huge, {1.0, 1.0, 2.0 - edge, edge}},
        {"an axis at 3e38, parallel to the window", -2.0f, 3e38f, 2.0f, 3e38f, {}},
        {"wholly beside the window and its margin", 100.0f, 0.0f, 200.0f, 50.0f, {}},
        {"an infinite end", 0.0f, 0.0f, inf, 0.0f, {}},
        {"a NaN end", 0.0f, std::nanf(""), 1.0f, 1.0f, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        draw_line(3, row.x1, row.y1, row.x2, row.y2);
        if (row.drawn.empty()) {
            EXPECT_TRUE(fake_g2::log.empty()) << fake_g2::names();
            continue;
        }
        const auto lines = fake_g2::calls("g2_line");
        ASSERT_EQ(fake_g2::log.size(), 1u);
        EXPECT_EQ(lines[0].dev, 3);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(lines[0].args[i], row.drawn[i], 1e-9);
    }

    // Both ends far beyond the reach: placed only as precisely as doubles allow, but inside.
    fake_g2::reset();
    draw_line(0, -huge, -huge, huge, huge);
    draw_line(0, -3e38f, 1.0f, 3e38f, -1.0f);
    expect_all_within_reach();
}

// True when (px, py) lies in one of the recorded filled triangles.
bool covered(double px, double py) {
    for (const G2Call& t : fake_g2::calls("g2_filled_triangle")) {
        const auto& a = t.args;
        auto side = [&](int i, int j) {
            return (a[2 * j] - a[2 * i]) * (py - a[2 * i + 1]) - (a[2 * j + 1] - a[2 * i + 1]) * (px - a[2 * i]);
        };
        const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
}

TEST_F(CanvasTest, TrianglesKeepTheirVisiblePart) {
    draw_filled_triangle(0, 0, 0, 1, 0, 0, 1);
    ASSERT_EQ(fake_g2::names(), "g2_filled_triangle");
    EXPECT_EQ(fake_g2::log[0].args, (std::vector<double>{0, 0, 1, 0, 0, 1}));

    // A quarter of the plane as a triangle with two corners at 1e30: what is drawn covers the
    // quarter as far as the reach goes, and nothing else.
    fake_g2::reset();
    draw_filled_triangle(0, 0, 0, huge, 0, 0, huge);
    EXPECT_GE(fake_g2::count("g2_filled_triangle"), 2);
    for (const double x : {0.5, 2.0, 60.0})
        for (const double y : {0.5, 2.0, 60.0}) EXPECT_TRUE(covered(x, y)) << x << ", " << y;
    EXPECT_FALSE(covered(-1.0, 1.0));
    EXPECT_FALSE(covered(1.0, -1.0));
    expect_all_within_reach();

    fake_g2::reset();
    draw_filled_triangle(0, 1e20f, 1e20f, 2e20f, 1e20f, 1e20f, 2e20f);
    draw_filled_triangle(0, 0, 0, inf, 0, 0, 1);
    EXPECT_TRUE(fake_g2::log.empty()) << fake_g2::names();
}

TEST_F(CanvasTest, DotsCoverAtMostTheWindow) {
    const double to_far_corner_from_origin = std::hypot(250.0, 250.0) / 125.0;
    const double to_far_corner_from_edge = std::hypot(500.0, 250.0) / 125.0;  // centre at (-2, 0)
    const struct {
        const char* id;
        float x, y, radius;
        double drawn;  // the radius handed to g2; NaN: no dot
    } rows[] = {
        {"ordinary dot", 0.5f, -0.5f, 0.05f, double(0.05f)},
        {"1e30 at the centre", 0.0f, 0.0f, huge, to_far_corner_from_origin},
        {"infinite on the left edge", -2.0f, 0.0f, inf, to_far_corner_from_edge},
        {"negative keeps its sign", 0.0f, 0.0f, -huge, -to_far_corner_from_origin},
        {"just covering is left alone", 0.0f, 0.0f, 2.8f, double(2.8f)},
        {"NaN radius", 0.0f, 0.0f, std::nanf(""), NAN},
        {"centre beyond the reach", 1e30f, 0.0f, 0.05f, NAN},
        {"centre beyond the reach, huge radius", 0.0f, -100.0f, huge, NAN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        draw_dot(0, row.x, row.y, row.radius);
        if (std::isnan(row.drawn)) {
            EXPECT_TRUE(fake_g2::log.empty()) << fake_g2::names();
            continue;
        }
        ASSERT_EQ(fake_g2::names(), "g2_filled_circle");
        EXPECT_EQ(fake_g2::log[0].args[0], row.x);
        EXPECT_EQ(fake_g2::log[0].args[1], row.y);
        EXPECT_NEAR(fake_g2::log[0].args[2], row.drawn, 1e-6);
    }
}

TEST_F(CanvasTest, PointsTextAndBoxes) {
    draw_point(1, 0.5f, 0.5f);
    draw_point(1, 1e10f, 0.0f);
    draw_text(1, -2.0f, 2.0f, "readout");
    draw_text(1, -2.0f, -huge, "far away");
    EXPECT_EQ(fake_g2::names(), "g2_plot g2_string");
    EXPECT_EQ(fake_g2::log[1].text, "readout");

    fake_g2::reset();
    draw_filled_box(1, -2.0f, 2.0f, -1.6f, 1.88f);
    draw_filled_box(1, -huge, -1.0f, 1.0f, huge);
    draw_filled_box(1, 0.0f, 0.0f, std::nanf(""), 1.0f);
    const auto boxes = fake_g2::calls("g2_filled_rectangle");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].args, (std::vector<double>{-2.0, 2.0, -1.6f, 1.88f}));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(boxes[1].args[i], (std::vector<double>{-edge, -1, 1, edge})[i], 1e-9);
}

TEST_F(CanvasTest, PolylineLeavesTheReachAndComesBack) {
    move_pen(0, 0.0f, 0.0f);
    draw_line_to(0, 1.0f, 0.0f);    // inside: as it was
    draw_line_to(0, huge, 0.0f);    // out: cut at the edge
    draw_line_to(0, huge, huge);    // beyond the reach all along: nothing
    draw_line_to(0, 0.0f, 1.0f);    // back in: the pen is moved to where it re-enters
    draw_line_to(0, 0.5f, 1.0f);
    const std::vector<std::string> names = {"g2_move", "g2_line_to", "g2_line_to", "g2_move",
                                            "g2_line_to", "g2_line_to"};
    ASSERT_EQ(fake_g2::log.size(), names.size()) << fake_g2::names();
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(fake_g2::log[i].name, names[i]) << i;
    const std::vector<std::vector<double>> args = {{0, 0}, {1, 0}, {edge, 0}, {0, 0}, {0, 1}, {0.5, 1}};
    EXPECT_EQ(fake_g2::log[0].args, args[0]);
    EXPECT_EQ(fake_g2::log[1].args, args[1]);
    EXPECT_NEAR(fake_g2::log[2].args[0], edge, 1e-9);
    // From (1e30, 1e30) to (0, 1) the line enters through the top-right of the reach.
    EXPECT_NEAR(fake_g2::log[3].args[1], edge, 1e-9);
    EXPECT_NEAR(fake_g2::log[3].args[0], edge - 1.0, 1e-6);
    EXPECT_EQ(fake_g2::log[4].args, args[4]);
    EXPECT_EQ(fake_g2::log[5].args, args[5]);
    expect_all_within_reach();
}

TEST_F(CanvasTest, AWindowNearTheLargestHasLittleMargin) {
    // Nearly 32767 pixels wide: a full margin would carry X11's 16-bit coordinates past their
    // end, so the reach ends at 32767 pixels.
    params.x_min = -16.38f;
    params.x_max = 16.38f;
    params.y_min = -0.5f;
    params.y_max = 0.5f;
    params.window_height = 1000;
    ASSERT_EQ(derive_geometry(params, geometry).why, "");
    ASSERT_GE(geometry.window_width, 32700);
    draw_line(0, 0.0f, 0.0f, -huge, 0.0f);
    draw_line(0, 0.0f, 0.0f, huge, 0.0f);
    const auto lines = fake_g2::calls("g2_line");
    ASSERT_EQ(lines.size(), 2u);
    const double margin = 32767 - geometry.window_width;
    EXPECT_NEAR(lines[0].args[2] * geometry.scale_x + geometry.origin_x, -margin, 1e-3);
    EXPECT_NEAR(lines[1].args[2] * geometry.scale_x + geometry.origin_x, 32767, 1e-3);
}

}  // namespace
