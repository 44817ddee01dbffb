// Plot geometry: the derived window, mapping and steps, and the parameter sets that cannot
// make a window at all.
#include "render/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// Builds a usable set on a 1280-pixel screen starting at 0, so each test varies only the view, the
// window height and the step; keep_running is 1 and every other field stays zero.
ParamSet view(float x_min, float x_max, float y_min, float y_max, int32_t window_height, float grid_step = 0.2f) {
    ParamSet p{};
    p.keep_running = 1;
    p.x_min = x_min;
    p.x_max = x_max;
    p.y_min = y_min;
    p.y_max = y_max;
    p.window_height = window_height;
    p.grid_step = grid_step;
    p.screen_left = 0;
    p.screen_width = 1280;
    return p;
}

// Over -2..2 both ways the aspect is 1, so the width equals the height, 500. Each axis spreads 4
// plane units over 500 pixels: scale 500 / 4 = 125, px 4 / 500 = 0.008, and the origin in the
// middle at 250. window_x is 1280 - 10 - 500 = 770, the rule the narrow-screen case also checks.
TEST(GeometryTest, SquareView) {
    PlotGeometry g{};
    ASSERT_EQ(derive_geometry(view(-2, 2, -2, 2, 500), g).why, "");
    EXPECT_EQ(g.window_width, 500);
    EXPECT_EQ(g.window_height, 500);
    EXPECT_EQ(g.window_x, 770);
    EXPECT_EQ(g.origin_x, 250.0f);
    EXPECT_EQ(g.origin_y, 250.0f);
    EXPECT_EQ(g.scale_x, 125.0f);
    EXPECT_EQ(g.scale_y, 125.0f);
    EXPECT_EQ(g.px_x, 0.008f);
    EXPECT_EQ(g.px_y, 0.008f);
    EXPECT_EQ(g.flow_step, 0.002f);
    EXPECT_EQ(g.mean_extent, 4.0f);
    EXPECT_EQ(g.flow_max_steps, 12566);
    EXPECT_EQ(g.label_font_size, 20.0f);
}

TEST(GeometryTest, WidthIsTruncatedNotRounded) {
    PlotGeometry g{};
    ASSERT_EQ(derive_geometry(view(-1.5f, 1.5f, -1, 1, 333), g).why, "");
    EXPECT_EQ(g.aspect, 1.5f);
    EXPECT_EQ(g.window_width, 499);
    EXPECT_NEAR(g.scale_x, 166.3333f, 1e-3);
    EXPECT_EQ(g.scale_y, 166.5f);
    EXPECT_EQ(g.origin_x, 249.5f);
    EXPECT_EQ(g.origin_y, 166.5f);
}

TEST(GeometryTest, OriginsAndPosition) {
    PlotGeometry g{};
    ASSERT_EQ(derive_geometry(view(0, 2, 0.5f, 2.5f, 100), g).why, "");
    EXPECT_EQ(g.origin_x, 0.0f);
    EXPECT_TRUE(std::signbit(g.origin_x)) << "-(0 * W) / w is -0.0";
    EXPECT_LT(g.origin_y, 0.0f) << "a view above the real axis puts plane 0 below the window";

    // A 300-pixel screen cannot hold the 500-pixel window, and the same rule gives 300 - 10 - 500
    // = -210.
    ParamSet narrow_screen = view(-2, 2, -2, 2, 500);
    narrow_screen.screen_width = 300;
    ASSERT_EQ(derive_geometry(narrow_screen, g).why, "");
    EXPECT_EQ(g.window_x, 300 - 10 - 500) << "a negative position is passed on unchanged";
}

// Each refusal names the value at fault, which the front-end maps to its option, and says why
// in words that contain the name or the limit.
TEST(GeometryTest, UnusableParameterSetsAreNamed) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* id;
        ParamSet p;
        const char* names;  // a word the diagnostic must contain
        const char* field;  // the value at fault
    };
    // screen_left at INT32_MAX with a 1000-pixel screen leaves a window position that int32_t
    // cannot hold, while the view itself is usable.
    ParamSet wide_screen = view(-2, 2, -2, 2, 500);
    wide_screen.screen_left = INT32_MAX;
    wide_screen.screen_width = 1000;
    // Where the searched word and the blamed field differ, the diagnostic speaks of the outcome
    // and blames the input behind it: for "width below one pixel" 100 × (0.002 / 4) = 0.05 pixels,
    // for "width beyond X11" 100 × 4000 / 2 = 200000 pixels, both blamed on window_height.
    const Row rows[] = {
        {"empty view along x", view(2, 2, -2, 2, 500), "x_min", "x_min"},
        {"inverted view along y", view(-2, 2, 2, -2, 500), "y_min", "y_min"},
        {"NaN edge", view(nan, 2, -2, 2, 500), "x_min", "x_min"},
        {"infinite edge", view(-2, inf, -2, 2, 500), "x_max", "x_max"},
        {"infinite top edge after a finite one", view(-2, 2, -2, inf, 500), "y_max", "y_max"},
        {"zero step", view(-2, 2, -2, 2, 500, 0.0f), "grid_step", "grid_step"},
        {"negative step", view(-2, 2, -2, 2, 500, -0.1f), "grid_step", "grid_step"},
        {"NaN step", view(-2, 2, -2, 2, 500, nan), "grid_step", "grid_step"},
        {"zero window height", view(-2, 2, -2, 2, 0), "window_height", "window_height"},
        {"window height beyond X11", view(-2, 2, -2, 2, 40000), "window_height", "window_height"},
        {"width below one pixel", view(-0.001f, 0.001f, -2, 2, 100), "pixel", "window_height"},
        {"width beyond X11", view(-2000, 2000, -1, 1, 100), "32767", "window_height"},
        {"view wider than a float", view(-3e38f, 3e38f, -3e38f, 3e38f, 100), "view", "x_min"},
        {"view higher than a float", view(-1, 1, -3e38f, 3e38f, 100), "view", "y_min"},
        {"view too small to map", view(0.0f, 1e-44f, 0.0f, 1e-44f, 500), "mapped", "x_min"},
        {"view too far up to map", view(-1e32f, 1e32f, 3e38f, 3e38f + 1e32f, 100), "mapped", "y_min"},
        {"view too narrow for its distance from the origin", view(12345678.0f, 12345679.0f, 0, 1, 1000),
         "176 pixels off", "x_min"},
        {"flow step underflows", view(-2, 2, -2, 2, 500, 1e-44f), "grid_step", "grid_step"},
        {"flow step limit beyond 32 bits", view(-1e6f, 1e6f, -1e6f, 1e6f, 500, 1e-3f), "2^31", "grid_step"},
        {"view too large for the flow-step limit", view(0, 1e38f, 0, 1e38f, 100, 1e30f), "flow-line",
         "x_min"},
        {"window position beyond 32 bits", wide_screen, "screen_left", "screen_left"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        PlotGeometry g{};
        const Refusal refusal = derive_geometry(row.p, g);
        EXPECT_NE(refusal.why.find(row.names), std::string::npos) << refusal.why;
        // The index is checked against param_count first, so a refusal without a valid field fails
        // here instead of reading past param_fields.
        ASSERT_LT(refusal.field, param_count);
        EXPECT_STREQ(param_fields[refusal.field].name, row.field) << refusal.why;
    }
}

}  // namespace

namespace {

// field_index turns a member's offset into its index in param_fields, the index Refusal::field
// holds.
TEST(VisibilityTest, AWindowShowingOnePixelIsEnough) {
    // A 500 x 400 window on a 1920 x 1200 screen.
    const std::size_t beside = field_index(offsetof(ParamSet, screen_left));
    const std::size_t above_or_below = field_index(offsetof(ParamSet, window_top));
    // param_count is never a valid field index, so it marks the rows that expect no refusal.
    const std::size_t seen = param_count;
    struct Row {
        const char* id;
        int32_t x, y;
        std::size_t blamed;  // seen: no refusal
    };
    // The window covers columns x .. x + 499 and rows y .. y + 399, and one shared pixel is
    // enough: x = -499 is seen, -500 is not, and likewise 1919 against 1920. 65636 is refused
    // although its low 16 bits, 100, would be on screen.
    const Row rows[] = {
        {"inside", 100, 100, seen},
        {"far above and to the left", -5000, -5000, beside},
        {"its last column on the screen's first", -499, 0, seen},
        {"just left of the screen", -500, 0, beside},
        {"its first column on the screen's last", 1919, 0, seen},
        {"just right of the screen", 1920, 0, beside},
        {"its last row on the screen's first", 0, -399, seen},
        {"just above the screen", 0, -400, above_or_below},
        {"its first row on the screen's last", 0, 1199, seen},
        {"just below the screen", 0, 1200, above_or_below},
        {"beyond 16 bits, where X would wrap the position back onto the screen", 65536 + 100, 0, beside},
        {"at the ends of 32 bits", INT32_MIN, INT32_MAX, beside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        PlotGeometry g{};
        g.window_width = 500;
        g.window_height = 400;
        g.window_x = row.x;
        g.window_y = row.y;
        const Refusal r = visibility_problem(g, 1920, 1200);
        if (row.blamed == seen) {
            EXPECT_EQ(r.why, "");
        } else {
            EXPECT_NE(r.why.find("wholly off the 1920 x 1200 screen"), std::string::npos) << r.why;
            EXPECT_EQ(r.field, row.blamed) << r.why;
        }
    }
    // Its corner lies above and left of the screen, yet the window covers the whole screen, so it
    // is seen.
    PlotGeometry larger{};
    larger.window_width = 4000;
    larger.window_height = 4000;
    larger.window_x = larger.window_y = -1000;
    EXPECT_EQ(visibility_problem(larger, 1920, 1200).why, "") << "a window larger than the screen around it";
}

}  // namespace
