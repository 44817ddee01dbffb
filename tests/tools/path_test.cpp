// path_integral and the result label on the recording g2 with a scripted pointer: the value of
// closed and open paths around the pole of 1/z, the spacing of vertices, the closing rule, the
// colour of each segment and the label.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "field/field.h"
#include "run/monitor.h"
#include "tests/support/work_dir.h"
#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace {

using namespace tool_test;

constexpr double pi = 3.14159265358979323846;

class PathTest : public ToolTest {
protected:
    void start_at(float x, float y, uint32_t mask = 512) { pointer = {x, y, mask}; }
    static void field_square() {
        params.function_id = 1;
        params.power_n = 2;
    }

    // The g2_line_to calls on plot_vd, in order.
    static std::vector<XY> segments() { return points_of("g2_line_to"); }
};

// The square (1,-1) -> (1,1) -> (-1,1) -> (-1,-1) -> (1,-1), anticlockwise around the origin,
// sampled every 0.025 and stopped 0.1 short of its start, at (0.9, -1). Shift is held along
// the second side, which must not matter.
std::vector<PointerSample> square_drag() {
    const XY corners[] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    std::vector<PointerSample> out;
    for (int side = 0; side < 4; ++side) {
        const XY a = corners[side], b = corners[side + 1];
        const int n = side == 3 ? 76 : 80;
        for (int i = 1; i <= n; ++i) {
            const double t = i / 80.0;
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, side == 1 ? 513u : 512u});
        }
    }
    return out;
}

TEST_F(PathTest, SquareAroundThePoleOfOneOverZ) {
    // w = 1/z = (x - iy)/r^2. Representation 2 draws (Im w, Re w) = (-y, x)/r^2, whose u dx + v dy
    // is d(arg z): 2 pi once round the origin. Representation 1 draws (x, y)/r^2, the gradient
    // of ln|z|: 0 round any closed path. Left open, the path misses the piece from (0.9, -1) to
    // (1, -1), where representation 2 has u = 1/(1 + x^2): atan(1) - atan(0.9).
    struct Row {
        const char* id;
        int representation;
        uint32_t release_mask;
        double expected;
    };
    const Row rows[] = {
        {"rep 2, closed with Shift", 2, 1, 2 * pi},
        {"rep 2, left open", 2, 0, 2 * pi - (std::atan(1.0) - std::atan(0.9))},
        {"rep 1, closed with Shift", 1, 1, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        params.function_id = 7;  // A / (z^n - B)
        params.coef_a = {1, 0};
        params.coef_b = {0, 0};
        params.power_n = 1;
        params.representation = row.representation;
        const auto drag = square_drag();
        for (const PointerSample& s : drag) fake_g2::pointer_script.push_back(s);
        fake_g2::pointer_script.push_back({0.9, -1, row.release_mask});
        start_at(1, -1);

        path_integral();

        EXPECT_NEAR(path_integral_value, row.expected, 1e-3);
        EXPECT_EQ(label_text(), format4(path_integral_value));
        const auto moves = points_of("g2_move");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].x, 1);
        EXPECT_EQ(moves[0].y, -1);
        const bool closed = row.release_mask == 1;
        const auto lines = segments();
        ASSERT_EQ(lines.size(), drag.size() + (closed ? 1 : 0));
        EXPECT_EQ(lines[10].x, static_cast<float>(drag[10].x));
        EXPECT_EQ(lines[10].y, static_cast<float>(drag[10].y));
        EXPECT_EQ(lines.back().x, closed ? 1.0 : 0.9f);
        EXPECT_EQ(lines.back().y, -1);
        // One flush per vertex and one after the label.
        EXPECT_EQ(fake_g2::count("g2_flush"), static_cast<int>(drag.size()) + 1);
        EXPECT_EQ(fake_g2::count("sleep_us"), static_cast<int>(drag.size()) + 1);
    }
}

TEST_F(PathTest, VerticesAreSpacedFromTheLastAcceptedVertex) {
    set_step(20);  // flow_step 0.2
    start_at(0, 0);
    // 0.12 apart each: too short from the previous sample every time, but far enough from the
    // last vertex every second time. The query that shows the release still adds its vertex.
    script({{0.12, 0, 512}, {0.24, 0, 512}, {0.36, 0, 512}, {0.48, 0, 512}, {0.70, 0, 0}});
    path_integral();
    const auto lines = segments();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x, 0.24f);
    EXPECT_EQ(lines[1].x, 0.48f);
    EXPECT_EQ(lines[2].x, 0.70f);
    EXPECT_EQ(fake_g2::count("g2_query_pointer"), 5);
    // u = x along the real axis of w = z: the rule is exact for a linear field, 0.7^2 / 2.
    EXPECT_NEAR(path_integral_value, 0.245f, 1e-6);
}

TEST_F(PathTest, OnlyShiftAloneAtTheReleaseCloses) {
    struct Row {
        const char* id;
        uint32_t release_mask;
        bool closes;
    };
    const Row rows[] = {
        {"Shift alone", 1, true},
        {"nothing held", 0, false},
        {"Control pressed during the drag", 516, false},
        {"Shift and Control", 5, false},
        {"Shift with Caps Lock", 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        start_at(0.5f, 0.0f);
        script({{1.0, 0.0, 513}, {1.0, 0.5, 512}, {1.0, 0.5, row.release_mask}});
        path_integral();
        const auto lines = segments();
        ASSERT_EQ(lines.size(), row.closes ? 3u : 2u);
        if (row.closes) {
            EXPECT_EQ(lines[2].x, 0.5f);
            EXPECT_EQ(lines[2].y, 0.0f);
        }
        // The label is drawn and flushed last in every case; the mask is left for the monitor.
        EXPECT_EQ(fake_g2::log.back().name, "g2_flush");
        EXPECT_EQ(fake_g2::log[fake_g2::log.size() - 2].name, "g2_string");
        EXPECT_EQ(pointer.buttons, row.release_mask);
    }
}

TEST_F(PathTest, ReleaseWithoutMovingShowsZero) {
    for (uint32_t release : {0u, 1u}) {
        SCOPED_TRACE(release);
        fake_g2::reset();
        start_at(0.3f, 0.3f);
        script({{0.3005, 0.3, 512}, {0.3005, 0.3, release}});  // less than flow_step away
        path_integral();
        const auto lines = segments();
        // With Shift held the closing segment is drawn even though it has length zero.
        ASSERT_EQ(lines.size(), release == 1 ? 1u : 0u);
        if (release == 1) {
            EXPECT_EQ(lines[0].x, 0.3f);
            EXPECT_EQ(lines[0].y, 0.3f);
        }
        EXPECT_EQ(label_text(), "0.0000");
    }
}

TEST_F(PathTest, SegmentTakesTheColourOfItsMidpoint) {
    // Each row drags one segment whose midpoint is the origin, or not; the vertices themselves
    // are regular, so only the midpoint's status can colour the line.
    struct Row {
        const char* id;
        int32_t function;  // 1: w = z, zero at 0; 7: w = 1/z, pole at 0
        float from_x, to_x;
        int eps_pen;
        int window_pen;
    };
    const Row rows[] = {
        {"midpoint at the zero of z", 1, -0.5f, 0.5f, eps_pen_zero, eps_pen_zero},
        {"midpoint at the pole of 1/z", 7, -0.5f, 0.5f, eps_pen_non_finite, eps_pen_non_finite},
        {"regular midpoint", 7, 0.5f, 1.5f, eps_pen_path, window_pen_path},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        params.function_id = row.function;
        start_at(row.from_x, 0.0f);
        script({{row.to_x, 0.0, 512}, {row.to_x, 0.0, 0}});
        path_integral();
        const auto at = indexes_of("g2_line_to");
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(pen_at(at[0], eps), row.eps_pen);
        EXPECT_EQ(pen_at(at[0], window), row.window_pen);
        EXPECT_TRUE(std::isfinite(path_integral_value));
    }
}

TEST_F(PathTest, PathGoesOnThroughAPole) {
    params.function_id = 7;  // w = 1/z, representation 0: u = 1/x on the real axis
    start_at(-1.0f, 0.0f);
    script({{0.0, 0.0, 512}, {1.0, 0.0, 512}, {1.0, 0.0, 0}});
    path_integral();
    // The vertex at the pole adds nothing of its own; the path goes on past it.
    ASSERT_EQ(segments().size(), 2u);
    // Segment 1: 0.25*(-1 + 2*(-2) + 0)*1; segment 2: 0.25*(0 + 2*2 + 1)*1; they cancel.
    EXPECT_FLOAT_EQ(path_integral_value, 0.0f);
}

TEST_F(PathTest, SegmentWeighsEndsAQuarterAndTheMidpointAHalf) {
    // u = x^2 along the real axis of w = z^2. One segment from 0 to 1: the rule gives
    // (0 + 2 * 0.25 + 1) / 4 = 0.375, where the trapezoid would give 0.5 and the exact value is 1/3.
    field_square();
    start_at(0, 0);
    script({{1.0, 0.0, 512}, {1.0, 0.0, 0}});
    path_integral();
    EXPECT_EQ(path_integral_value, 0.375f);
    EXPECT_EQ(label_text(), "0.3750");
}

TEST_F(PathTest, ResultLabelBoxAndText) {
    draw_result_label(2.5f);
    EXPECT_EQ(fake_g2::names(),
              "g2_pen g2_pen g2_set_line_width g2_filled_rectangle g2_pen g2_pen g2_set_line_width g2_string");
    const auto box = fake_g2::calls("g2_filled_rectangle");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].dev, vd);
    // 69 x 15 pixels of 0.008 plane units from the bottom-left corner (-2, -2).
    EXPECT_EQ(box[0].args, (std::vector<double>{-2, -2, -2 + 69 * 0.008f, -2 + 15 * 0.008f}));
    const auto text = fake_g2::calls("g2_string");
    EXPECT_EQ(text[0].dev, vd);
    EXPECT_EQ(text[0].args, (std::vector<double>{-2 + 2 * 0.008f, -2 + 0.008f}));
    EXPECT_EQ(text[0].text, "2.5000");
    // A white box with black text on the window, a black box with white text on the page.
    const auto box_at = indexes_of("g2_filled_rectangle")[0], text_at = indexes_of("g2_string")[0];
    EXPECT_EQ(pen_at(box_at, window), 0);
    EXPECT_EQ(pen_at(box_at, eps), 1);
    EXPECT_EQ(pen_at(text_at, window), 1);
    EXPECT_EQ(pen_at(text_at, eps), 0);
}

TEST_F(PathTest, ControlDuringTheDragStartsAnIntegralFlowLine) {
    // The whole chain through the monitor: the press raises 21; Control pressed during the
    // drag ends it unclosed; the monitor, which last saw 512, then raises 23 at the pointer.
    WorkDir no_params_file_here;
    reset_monitor();
    script({{0.5, 0.5, 512}, {1.0, 0.5, 512}, {1.0, 0.25, 516}});
    const ActionCode first = monitor_events();
    ASSERT_EQ(first, 21);
    path_integral();
    // The query that shows Control still extends the path; no closing segment follows.
    const auto lines = segments();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].y, 0.25f);
    EXPECT_EQ(monitor_events(), 23);
    EXPECT_EQ(pointer.x, 1.0f);
    EXPECT_EQ(pointer.y, 0.25f);
    reset_monitor();
}

}  // namespace
