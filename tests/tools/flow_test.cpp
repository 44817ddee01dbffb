// flow_line and flow_follow on the recording g2: the Heun step, the tests that end a pass, the
// closing and backward-pass rules, the dots at irregular samples, samples without a direction,
// and the integral of code 23.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "field/field.h"
#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace {

using namespace tool_test;

using Polyline = std::vector<XY>;  // a g2_move and the g2_line_to calls after it

// The lines drawn on plot_vd, one polyline per g2_move.
std::vector<Polyline> polylines() {
    std::vector<Polyline> out;
    for (const G2Call& c : fake_g2::log) {
        if (c.dev != vd) continue;
        if (c.name == "g2_move") out.push_back({{c.args[0], c.args[1]}});
        if (c.name == "g2_line_to" && !out.empty()) out.back().push_back({c.args[0], c.args[1]});
    }
    return out;
}

int glyph_calls() {
    return fake_g2::count("g2_filled_circle") + fake_g2::count("g2_line") + fake_g2::count("g2_plot") +
           fake_g2::count("g2_filled_triangle");
}

double distance(XY a, XY b) { return std::hypot(a.x - b.x, a.y - b.y); }

class FlowTest : public ToolTest {
protected:
    // w = A z^n in representation 0.
    static void field_az(ComplexParam a, int32_t n, int32_t representation = 0) {
        params.function_id = 1;
        params.coef_a = a;
        params.power_n = n;
        params.representation = representation;
    }
    static void start_at(float x, float y, uint32_t mask = 1024) { pointer = {x, y, mask}; }
};

TEST_F(FlowTest, CircleOfIzClosesAfterTheTenthStep) {
    field_az({0, 1}, 1);  // w = i z: anticlockwise circles round the origin
    set_step(72);         // h = 0.72: ten steps go once round the unit circle
    const float h = geometry.flow_step;
    start_at(1, 0);
    flow_line(41);

    const auto lines = polylines();
    ASSERT_EQ(lines.size(), 1u) << "a line that closed takes no backward pass";
    const Polyline& p = lines[0];
    ASSERT_EQ(p.size(), 12u) << "the start, ten steps and the closing segment";
    EXPECT_EQ(p.back().x, 1);
    EXPECT_EQ(p.back().y, 0);
    // The ninth point is already within h of the start: only from the tenth step on does the
    // return count.
    EXPECT_LE(distance(p[9], p[0]), h);
    EXPECT_LE(distance(p[10], p[0]), h);
    // Heun's step on a rotation drifts outwards a little at every step, and only outwards.
    for (int i = 1; i <= 10; ++i) {
        EXPECT_GT(std::hypot(p[i].x, p[i].y), std::hypot(p[i - 1].x, p[i - 1].y)) << "point " << i;
        EXPECT_LT(std::hypot(p[i].x, p[i].y), 1.25) << "point " << i;
    }

    // The first step by hand: e = (0, 1); the predictor (1, h) has the direction (-h, 1)/s with
    // s = sqrt(1 + h^2); the new point is the predictor moved by h/2 times the change.
    const double hd = h, s = std::sqrt(1 + hd * hd);
    EXPECT_NEAR(p[1].x, 1 - hd * hd / (2 * s), 1e-6);
    EXPECT_NEAR(p[1].y, hd + hd / 2 * (1 / s - 1), 1e-6);
    EXPECT_EQ(fake_g2::count("g2_flush"), 1);
    EXPECT_EQ(glyph_calls(), 0);
}

TEST_F(FlowTest, PassesStylesAndFlushesOfEachCode) {
    // A uniform field pointing along +x, steps of 0.25 from x = 0.05: forward to 2.05, the step
    // that crosses x_max = 2 included; backward to -2.2, past x_min = -2.
    struct Row {
        const char* id;
        ActionCode code;
        std::vector<int> steps;  // of each pass, in order; negative: the pass runs towards -x
        int eps_pen, window_pen;
        int flushes;
        const char* label;  // nullptr: no label
    };
    const Row rows[] = {
        {"41 forward then backward", 41, {8, -9}, eps_pen_flow, window_pen_flow, 2, nullptr},
        {"42 forward only", 42, {8}, eps_pen_flow, window_pen_flow, 1, nullptr},
        {"43 backward only", 43, {-9}, eps_pen_flow, window_pen_flow, 1, nullptr},
        {"23 both ways with the integral", 23, {8, -9}, eps_pen_path, window_pen_path, 3, "4.2500"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        field_az({1, 0}, 0);
        set_step(25);
        start_at(0.05f, 0.3f);
        flow_line(row.code);

        const auto lines = polylines();
        ASSERT_EQ(lines.size(), row.steps.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Polyline& p = lines[i];
            EXPECT_EQ(p[0].x, 0.05f);
            EXPECT_EQ(p[0].y, 0.3f);
            ASSERT_EQ(static_cast<int>(p.size()) - 1, std::abs(row.steps[i])) << "pass " << i;
            const double sign = row.steps[i] > 0 ? 1 : -1;
            for (std::size_t k = 1; k < p.size(); ++k) {
                EXPECT_NEAR(p[k].x, 0.05 + sign * 0.25 * static_cast<double>(k), 1e-5);
                EXPECT_EQ(p[k].y, 0.3f);
            }
        }
        for (std::size_t at : indexes_of("g2_line_to")) {
            EXPECT_EQ(pen_at(at, eps), row.eps_pen);
            EXPECT_EQ(pen_at(at, window), row.window_pen);
        }
        EXPECT_EQ(fake_g2::count("g2_flush"), row.flushes);
        EXPECT_EQ(fake_g2::log.back().name, "g2_flush");
        if (row.label) {
            EXPECT_EQ(label_text(), row.label);
            EXPECT_NEAR(flow_integral_value, 4.25f, 1e-5);
        } else {
            EXPECT_EQ(fake_g2::count("g2_string"), 0);
        }
    }
}

TEST_F(FlowTest, BorderStartAndStepLimit) {
    struct Row {
        const char* id;
        float x, y;
        int32_t max_steps;  // -1: as the geometry gives it
        std::vector<Polyline> lines;
        const char* label;
    };
    const Row rows[] = {
        {"start on the left edge", -2, 0.3f, -1, {{{-2, 0.3f}, {-2, 0.3f}}}, "0.0000"},
        {"start on the top edge", 0.05f, 2, -1, {{{0.05f, 2}, {0.05f, 2}}}, "0.0000"},
        {"no step allowed", 0.05f, 0.3f, 0, {{{0.05f, 0.3f}, {0.05f, 0.3f}}}, "0.0000"},
        {"three steps allowed",
         0.05f,
         0.3f,
         3,
         {{{0.05f, 0.3f}, {0.3f, 0.3f}, {0.55f, 0.3f}, {0.8f, 0.3f}},
          {{0.05f, 0.3f}, {-0.2f, 0.3f}, {-0.45f, 0.3f}, {-0.7f, 0.3f}}},
         "1.5000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        field_az({1, 0}, 0);
        set_step(25);
        if (row.max_steps >= 0) geometry.flow_max_steps = row.max_steps;
        start_at(row.x, row.y, 516);
        flow_line(23);

        const auto lines = polylines();
        ASSERT_EQ(lines.size(), row.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), row.lines[i].size()) << "pass " << i;
            for (std::size_t k = 0; k < lines[i].size(); ++k) {
                EXPECT_NEAR(lines[i][k].x, row.lines[i][k].x, 1e-6);
                EXPECT_EQ(lines[i][k].y, row.lines[i][k].y);
            }
        }
        EXPECT_EQ(label_text(), row.label);
    }
}

TEST_F(FlowTest, IrregularSamplesEndWithADotWhereTaken) {
    struct Row {
        const char* id;
        int32_t function;  // 1: w = z, zero at 0; 7: w = 1/z, pole at 0
        ActionCode code;
        float x;                // start on the real axis
        std::vector<float> xs;  // the line drawn, from the start
        int dot_pen;
        const char* label;
    };
    const std::vector<float> towards_origin{0.5f, 0.375f, 0.25f, 0.125f};
    const Row rows[] = {
        {"zero at the predictor", 1, 43, 0.5f, towards_origin, eps_pen_zero, nullptr},
        {"pole at the predictor", 7, 43, 0.5f, towards_origin, eps_pen_non_finite, nullptr},
        // It ended within h of its start, but at a dot: no closing segment.
        {"zero at the first predictor", 1, 43, 0.125f, {0.125f}, eps_pen_zero, nullptr},
        {"zero at the start", 1, 41, 0.0f, {}, eps_pen_zero, nullptr},
        {"pole at the start", 7, 42, 0.0f, {}, eps_pen_non_finite, nullptr},
        {"zero at the start of an integral line", 1, 23, 0.0f, {}, eps_pen_zero, "0.0000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        field_az({1, 0}, 1);
        params.function_id = row.function;
        set_step(12.5f);  // h = 0.125: the fourth predictor towards 0 lands on it exactly
        start_at(row.x, 0, row.code == 23 ? 516 : 1024);
        flow_line(row.code);

        const auto lines = polylines();
        if (row.xs.empty()) {
            EXPECT_TRUE(lines.empty()) << "an irregular start draws no line";
        } else {
            ASSERT_EQ(lines.size(), 1u);
            ASSERT_EQ(lines[0].size(), row.xs.size());
            for (std::size_t k = 0; k < row.xs.size(); ++k) EXPECT_EQ(lines[0][k].x, row.xs[k]);
        }
        const auto dots = points_of("g2_filled_circle");
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_EQ(dots[0].x, 0);
        EXPECT_EQ(dots[0].y, 0);
        EXPECT_EQ(pen_at(indexes_of("g2_filled_circle")[0], eps), row.dot_pen);
        EXPECT_EQ(fake_g2::log.back().name, "g2_flush");
        if (row.label) {
            EXPECT_EQ(label_text(), row.label);
        }
    }
}

TEST_F(FlowTest, IrregularMidpointEndsAnIntegralPass) {
    // w = exp(1/z) on the real axis points along +x on both sides of the origin; it is a zero
    // sample for -0.019 < x < 0 (its square underflows) and non-finite for 0 <= x < 0.022. With
    // h = 0.05 from x = -0.525 the tenth step ends at -0.025 and the eleventh would reach 0.025,
    // both regular, but the midpoint of that step is the origin.
    params.function_id = 10;
    params.coef_a = {1, 0};
    params.coef_b = {1, 0};
    params.power_n = 1;
    set_step(5);
    start_at(-0.525f, 0, 516);
    flow_line(23);

    const auto lines = polylines();
    ASSERT_EQ(lines.size(), 2u) << "the forward pass ended far from its start";
    ASSERT_EQ(lines[0].size(), 11u);
    EXPECT_NEAR(lines[0].back().x, -0.025, 1e-5);
    const auto dots = points_of("g2_filled_circle");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_NEAR(dots[0].x, 0, 1e-5);
    EXPECT_EQ(dots[0].y, 0);
    const int pen = pen_at(indexes_of("g2_filled_circle")[0], eps);
    EXPECT_TRUE(pen == eps_pen_zero || pen == eps_pen_non_finite) << pen;
    // The backward pass runs from the start to the left edge.
    EXPECT_LT(lines[1].back().x, params.x_min);
    EXPECT_EQ(fake_g2::count("g2_string"), 1);
}

TEST_F(FlowTest, SharpFirstTurnClosesAndSkipsTheBackwardPass) {
    // w = -z draws arrows towards the origin. From x = 0.25 with h = 0.5 the predictor lands at
    // -0.25, where the direction is reversed: the corrector brings the line back to its start
    // and the turn of 180 degrees ends the pass after one step. It ended within h of the start,
    // so it is joined to it and not traced backwards.
    field_az({-1, 0}, 1);
    set_step(50);
    start_at(0.25f, 0);
    flow_line(41);
    const auto lines = polylines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][1].x, 0.25f);
    EXPECT_EQ(lines[0][2].x, 0.25f);
}

TEST_F(FlowTest, SampleWithoutDirectionEndsThePassWithoutAMark) {
    struct Row {
        const char* id;
        ComplexParam a;
        float x, y;
    };
    const Row rows[] = {
        // Representation 3 with Re A = 0: a regular sample of length and magnitude 0.
        {"Re A is 0", {0, 1}, 0.5f, 0.5f},
        // Re A * w overflows: u is infinite although w and |w| are finite.
        {"Re A * w overflows", {1e30f, 0}, 1e-12f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        field_az(row.a, 1, 3);
        for (ActionCode code : {41, 23}) {
            SCOPED_TRACE(code);
            fake_g2::reset();
            start_at(row.x, row.y);
            const FieldSample s = eval_field(row.x, row.y);
            ASSERT_EQ(s.status, status_regular);
            flow_line(code);
            // The line cannot start: a zero-length line at the start, no dot, no backward pass.
            const auto lines = polylines();
            ASSERT_EQ(lines.size(), 1u);
            ASSERT_EQ(lines[0].size(), 2u);
            EXPECT_EQ(lines[0][1].x, row.x);
            EXPECT_EQ(lines[0][1].y, row.y);
            EXPECT_EQ(glyph_calls(), 0);
        }
        if (row.a.re == 0) {
            EXPECT_EQ(label_text(), "0.0000");
        }
    }
}

TEST_F(FlowTest, StartBeyondTheFloatRangeDrawsNothing) {
    field_az({1, 0}, 0);
    start_at(std::numeric_limits<float>::infinity(), 0.5f);
    flow_line(41);
    EXPECT_TRUE(polylines().empty());
    EXPECT_EQ(glyph_calls(), 0);
    EXPECT_EQ(fake_g2::log.back().name, "g2_flush");
}

TEST_F(FlowTest, IntegralWeightsAndBackwardSign) {
    // u = x^2, v = 0 along the real axis of w = z^2, steps of 0.25 from 0.5: forward to 2.0,
    // backward to 0.25 and a dot at the zero at 0. Both passes count in the direction of the
    // field, so the sum is the rule over [0.25, 2]: per segment of length h from a, the exact
    // h (a^2 + a h + h^2 / 3) plus h^3 / 24; all of it exact in binary.
    field_az({1, 0}, 2);
    set_step(25);
    start_at(0.5f, 0, 516);
    flow_line(23);
    const auto lines = polylines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].back().x, 2.0);
    EXPECT_EQ(lines[1].back().x, 0.25);
    const double exact = (8.0 - 0.25 * 0.25 * 0.25) / 3, excess = 7 * 0.25 * 0.25 * 0.25 / 24;
    EXPECT_EQ(flow_integral_value, static_cast<float>(exact + excess));
    EXPECT_EQ(label_text(), "2.6660");
}

TEST_F(FlowTest, IntegralAlongAGradientLine) {
    // Representation 1 of w = z draws (x, -y), the gradient of phi = (x^2 - y^2)/2, so the
    // integral along the whole line, in the direction of the field on both passes, is
    // phi(forward end) - phi(backward end). The weights are exact for a linear field, so only
    // rounding separates the two.
    field_az({1, 0}, 1, 1);
    set_step(1);  // h = 0.01
    start_at(0.5f, 0.5f, 516);
    flow_line(23);
    const auto lines = polylines();
    ASSERT_EQ(lines.size(), 2u);
    const XY forward = lines[0].back(), backward = lines[1].back();
    EXPECT_GE(forward.x, params.x_max);   // along the field: out to the right
    EXPECT_GE(backward.y, params.y_max);  // against it: out at the top
    auto phi = [](XY p) { return (p.x * p.x - p.y * p.y) / 2; };
    EXPECT_NEAR(flow_integral_value, phi(forward) - phi(backward), 1e-4);
    EXPECT_EQ(label_text(), format4(flow_integral_value));
}

TEST_F(FlowTest, FollowRepeatsWhileTheMaskStays) {
    field_az({1, 0}, 0);
    set_step(25);
    start_at(0.05f, 0.3f, 1029);
    // The pointer moves, then leaves the view, then Shift is released.
    script({{0.55, 0.3, 1029}, {5, 5, 1029}, {5, 5, 1028}});
    flow_follow();

    std::vector<XY> starts;
    for (const Polyline& p : polylines()) starts.push_back(p[0]);
    const std::vector<XY> expected{{0.05f, 0.3f}, {0.05f, 0.3f}, {0.55f, 0.3f}, {0.55f, 0.3f}, {5, 5}};
    ASSERT_EQ(starts.size(), expected.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].x, static_cast<float>(expected[i].x)) << i;
        EXPECT_EQ(starts[i].y, static_cast<float>(expected[i].y)) << i;
    }
    // Outside the view: a zero-length line at the pointer.
    EXPECT_EQ(polylines().back().size(), 2u);
    EXPECT_EQ(names_among({"sleep_us", "g2_query_pointer"}),
              "sleep_us g2_query_pointer sleep_us g2_query_pointer sleep_us g2_query_pointer");
    for (const G2Call& c : fake_g2::calls("sleep_us")) EXPECT_EQ(c.args[0], 50000);
    EXPECT_EQ(pointer.buttons, 1028u);  // left for the monitor, which will raise code 43

    fake_g2::reset();
    start_at(0.05f, 0.3f, 1028);
    flow_follow();
    EXPECT_TRUE(fake_g2::log.empty());
}

}  // namespace
