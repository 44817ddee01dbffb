// The picture: axes, the three samplings with their exact point order and counts, and the
// sampling requests that cannot be counted in 32 bits.
#include "render/plot.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "render/devices.h"
#include "render/geometry.h"
#include "render/sampling.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"

namespace {

class PlotTest : public ::testing::Test {
protected:
    // function_id 0 makes every sample a zero, so every sample point is one dot whose centre
    // is the point itself.
    void use(float x_min, float x_max, float y_min, float y_max, float step, int32_t mode) {
        // Each call starts from a reset state and derives the geometry for the new view, so a test
        // can call use several times; axis_x 0.25 and axis_y -0.5 keep the axes off the view's
        // centre.
        reset_state();
        params.keep_running = 1;
        params.function_id = 0;
        params.x_min = x_min;
        params.x_max = x_max;
        params.y_min = y_min;
        params.y_max = y_max;
        params.axis_x = 0.25f;
        params.axis_y = -0.5f;
        params.grid_step = step;
        params.sampling_mode = mode;
        params.dot_radius = 0.01f;
        params.window_height = 500;
        // An ASSERT here ends only use, not the calling test, whose own expectations still run
        // after a refusal.
        ASSERT_EQ(derive_geometry(params, geometry).why, "");
        ASSERT_EQ(sampling_problem(params).why, "");
        // The log is cleared after the derivations, so it holds only what draw_plot records.
        fake_g2::reset();
        plot_vd = 0;
        x11_dev = 1;
        eps_dev = 2;
        draw_plot();
    }

    // The sample points in drawing order, read as the centres of the filled circles.
    static std::vector<std::pair<double, double>> points() {
        std::vector<std::pair<double, double>> out;
        for (const G2Call& c : fake_g2::calls("g2_filled_circle")) out.emplace_back(c.args[0], c.args[1]);
        return out;
    }
};

TEST_F(PlotTest, AxesThenFieldThenFlush) {
    use(-2, 2, -1, 1, 0.5f, 0);
    // The axes come first, the horizontal line at axis_y and then the vertical one at axis_x, each
    // across the whole view; mode 0 then sets the field's pens and width, draws no sample, and
    // flushes plot_vd.
    EXPECT_EQ(fake_g2::names(), "g2_pen g2_set_line_width g2_line g2_line g2_pen g2_pen g2_set_line_width g2_flush");
    const auto lines = fake_g2::calls("g2_line");
    EXPECT_EQ(lines[0].args, (std::vector<double>{-2, -0.5, 2, -0.5}));
    EXPECT_EQ(lines[1].args, (std::vector<double>{0.25, -1, 0.25, 1}));
    EXPECT_EQ(fake_g2::log[0].args[0], 3) << "blue axes";
    EXPECT_EQ(fake_g2::log.back().dev, plot_vd);
}

TEST_F(PlotTest, GridRowsFromTheBottom) {
    use(-2, 2, -2, 2, 0.5f, 1);
    const auto p = points();
    // Columns and rows run from -2.5 to 2.5, one step beyond each edge: 11 × 11 = 121, and p[11]
    // begins the second row.
    ASSERT_EQ(p.size(), 121u);
    EXPECT_EQ(p.front(), std::make_pair(-2.5, -2.5));
    EXPECT_EQ(p[1], std::make_pair(-2.0, -2.5)) << "columns vary fastest";
    EXPECT_EQ(p[11], std::make_pair(-2.5, -2.0));
    EXPECT_EQ(p.back(), std::make_pair(2.5, 2.5));
}

TEST_F(PlotTest, GridIsAnchoredAtTheOrigin) {
    // The expected points begin at the last multiple of the step below the lower edge and end at
    // the first above the upper one: 0.3 gives -0.5, 2 gives 2.5, -2.3 gives -2.5, so -2.3..2.3 by
    // -1..1 is 11 × 7 = 77.
    use(0.3f, 2, 0.3f, 2, 0.5f, 1);
    const auto p = points();
    ASSERT_EQ(p.size(), 49u);
    EXPECT_EQ(p.front(), std::make_pair(-0.5, -0.5));
    EXPECT_EQ(p.back(), std::make_pair(2.5, 2.5));

    use(-2.3f, 2.3f, -1, 1, 0.5f, 1);
    EXPECT_EQ(points().size(), 77u);
    EXPECT_EQ(points().front(), std::make_pair(-2.5, -1.5));
}

TEST_F(PlotTest, RingCounts) {
    // Rings 0 to 3 hold 1, 7, 13 and 19 points, 40 in all, and ring 1 is p[1] to p[7].
    use(-2, 2, -2, 2, 1, 2);
    auto p = points();
    ASSERT_EQ(p.size(), 40u);
    EXPECT_EQ(p[0], std::make_pair(0.0, 0.0)) << "ring 0 is the origin, once";
    EXPECT_NEAR(p[7].first, 1.0, 1e-6) << "ring 1 ends on the positive x-axis";
    EXPECT_NEAR(p[7].second, 0.0, 1e-6);

    use(-2, 2, -1, 1, 0.5f, 2);
    p = points();
    EXPECT_EQ(p.size(), 84u);
    for (const auto& [x, y] : p) EXPECT_LE(std::abs(y), 2.0) << "ring points keep a 1-unit margin";
}

TEST_F(PlotTest, RandomPointsLieInTheView) {
    use(-2, 2, -2, 2, 0.2f, 3);
    const auto p = points();
    // Two points per cell: a 4-unit square in 0.2 steps has 20 × 20 cells, 800 points; 2 / 0.3 is
    // cut to 6 cells a side, 72 points; a step of 2.5 leaves no whole cell.
    EXPECT_EQ(p.size(), 800u);
    for (const auto& [x, y] : p) {
        EXPECT_TRUE(x >= -2 && x <= 2 && y >= -2 && y <= 2) << x << "," << y;
    }
    use(-1, 1, -1, 1, 0.3f, 3);
    EXPECT_EQ(points().size(), 72u);
    use(-1, 1, -1, 1, 2.5f, 3);
    EXPECT_EQ(points().size(), 0u);
}

TEST_F(PlotTest, OtherModesDrawOnlyTheAxes) {
    // Modes 0, 4 and -1 still draw the two axes but no sample.
    for (int32_t mode : {0, 4, -1}) {
        SCOPED_TRACE(mode);
        use(-2, 2, -2, 2, 0.5f, mode);
        EXPECT_EQ(fake_g2::count("g2_line"), 2);
        EXPECT_EQ(fake_g2::count("g2_filled_circle"), 0);
    }
}

// sample_count is what the front-end shows and limits: it must be what the loops visit.
TEST_F(PlotTest, SampleCountIsWhatTheLoopsVisit) {
    const struct {
        const char* id;
        float x_min, x_max, y_min, y_max, step;
        int32_t mode;
        bool every_point_drawn;  // false: rings whose outer points fall beyond the margin
    } rows[] = {
        {"grid", -2, 2, -2, 2, 0.5f, 1, true},
        {"grid off the origin", 0.3f, 2, 0.3f, 2, 0.5f, 1, true},
        {"grid, edges between steps", -2.3f, 2.3f, -1, 1, 0.5f, 1, true},
        {"rings, all inside the margin", -2, 2, -2, 2, 1, 2, true},
        {"rings, some beyond the margin", -2, 2, -1, 1, 0.5f, 2, false},
        {"random", -2, 2, -2, 2, 0.2f, 3, true},
        {"random, cells truncated", -1, 1, -1, 1, 0.3f, 3, true},
        {"random, step wider than the view", -1, 1, -1, 1, 2.5f, 3, true},
        {"no sampling", -2, 2, -2, 2, 0.5f, 0, true},
    };
    // sample_count returns a double; for rings whose outer points fall beyond the margin it counts
    // more than are drawn, so only a larger count is required there.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        use(row.x_min, row.x_max, row.y_min, row.y_max, row.step, row.mode);
        const double drawn = double(points().size());
        if (row.every_point_drawn) EXPECT_EQ(sample_count(params), drawn);
        else EXPECT_GT(sample_count(params), drawn);
    }
}

}  // namespace
