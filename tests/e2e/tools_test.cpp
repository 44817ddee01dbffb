// The mouse tools seen from outside: the real binary under a private X server, driven through
// XTest, with what the tools drew read back from the EPS file. The view is -2..2 x -2..2 on a
// 400-pixel window with no field sampled, so the picture holds the two axes and then only what
// the tools drew; plane point (x, y) lies at (200 + 100 x, 200 + 100 y) on the page.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

constexpr float path_width = 0.5f;  // EPS line width of the path and flow-line styles

// w = A z^n (function 1) or another catalogue function, over -2..2 x -2..2 on a 400 x 400
// window, with no field sampled. grid_step sets the tools' step: flow_step = grid_step / 100.
ParamSet tool_params(int function_id, ComplexParam a, int n, int representation, float grid_step) {
    ParamSet p = default_params();
    p.function_id = function_id;
    p.coef_a = a;
    p.power_n = n;
    p.representation = representation;
    p.sampling_mode = 0;
    p.grid_step = grid_step;
    return p;
}

struct Point {
    float x, y;
};

// Rests the pointer where the program reads plane point (x, y).
void point_at(const Session& s, float x, float y) { move_pointer(s.w, plane_pixel(s.m, x, y)); }

// Releases everything, lets the monitor make a pass so that any action the last release raised
// has run, stops the program and returns its completed EPS file.
bool finish(Session& s, EpsFile& eps) {
    reset_input();
    if (!sync_with_monitor(s.w, s.m) || !stop_plotter(s.zq)) return false;
    EXPECT_EQ(s.zq.exit_status, 0);
    EXPECT_EQ(stderr_text(s.zq), "");
    eps = read_eps(eps_path(s.zq));
    EXPECT_TRUE(eps.complete);
    return eps.found;
}

// Where plane point p lies on the page.
Point page_of(const Session& s, Point p) {
    return {s.m.origin_x + s.m.scale_x * p.x, s.m.origin_y + s.m.scale_y * p.y};
}
Point plane_of(const Session& s, Point page) {
    return {(page.x - s.m.origin_x) / s.m.scale_x, (page.y - s.m.origin_y) / s.m.scale_y};
}

// The page prints 4 significant digits: 0.1 point near 100..999.
bool same_place(Point a, Point b) { return std::fabs(a.x - b.x) < 0.11f && std::fabs(a.y - b.y) < 0.11f; }

using Polyline = std::vector<Point>;

// The lines of one colour, joined into polylines: a line that starts where the previous one
// ended continues it. Any other shape in between, or a line of another colour, breaks it.
std::vector<Polyline> polylines(const std::vector<EpsShape>& shapes, EpsColour colour) {
    std::vector<Polyline> out;
    bool joined = false;
    for (const EpsShape& s : shapes) {
        if (s.kind != EpsKind::line || !same_colour(s.colour, colour)) {
            joined = false;
            continue;
        }
        const Point a{s.numbers[0], s.numbers[1]}, b{s.numbers[2], s.numbers[3]};
        if (!joined || !same_place(out.back().back(), a)) out.push_back({a});
        out.back().push_back(b);
        joined = true;
    }
    return out;
}

// The shapes the tools drew: everything after the two axes.
std::vector<EpsShape> tool_shapes(const EpsFile& eps) {
    if (eps.shapes.size() < 2) return {};
    return {eps.shapes.begin() + 2, eps.shapes.end()};
}

std::vector<EpsShape> shapes_of(const std::vector<EpsShape>& shapes, EpsKind kind) {
    std::vector<EpsShape> out;
    for (const EpsShape& s : shapes)
        if (s.kind == kind) out.push_back(s);
    return out;
}

bool all_lines_are(const std::vector<EpsShape>& shapes, EpsColour colour, float width) {
    for (const EpsShape& s : shapes)
        if (s.kind == EpsKind::line && (!same_colour(s.colour, colour) || s.line_width != width)) return false;
    return true;
}

// The result label: a black box over the bottom-left 69 x 15 points, then white text 2 points
// in and 1 up.
void expect_label(const std::vector<EpsShape>& shapes, std::size_t text_index) {
    ASSERT_GE(text_index, 1u);
    const EpsShape& box = shapes[text_index - 1];
    const EpsShape& text = shapes[text_index];
    EXPECT_EQ(box.kind, EpsKind::rectangle);
    EXPECT_TRUE(same_colour(box.colour, eps_colour::black));
    ASSERT_EQ(box.numbers.size(), 4u);  // g2 may write the corners in either order
    EXPECT_EQ(std::min(box.numbers[0], box.numbers[2]), 0);
    EXPECT_EQ(std::min(box.numbers[1], box.numbers[3]), 0);
    EXPECT_EQ(std::max(box.numbers[0], box.numbers[2]), 69);
    EXPECT_EQ(std::max(box.numbers[1], box.numbers[3]), 15);
    EXPECT_TRUE(same_colour(text.colour, eps_colour::white));
    EXPECT_EQ(text.numbers, (std::vector<float>{2, 1}));
}

std::vector<std::size_t> text_indexes(const std::vector<EpsShape>& shapes) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].kind == EpsKind::text) out.push_back(i);
    return out;
}

std::string format4(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// phi = (x^2 - y^2) / 2, whose gradient (x, -y) is what representation 1 draws for w = z: the
// integral of the drawn field along any path is phi(end) - phi(start), and the tools' rule is
// exact for it on straight segments.
double phi(Point p) { return (double(p.x) * p.x - double(p.y) * p.y) / 2; }

// Waits until the EPS file shows a line of this colour ending at plane point p.
bool wait_line_to(const Session& s, EpsColour colour, Point p) {
    EpsFile eps;
    const Point target = page_of(s, p);
    return wait_eps(s.zq, eps, [&](const EpsFile& e) {
        for (const EpsShape& sh : e.shapes)
            if (sh.kind == EpsKind::line && same_colour(sh.colour, colour) &&
                same_place({sh.numbers[2], sh.numbers[3]}, target))
                return true;
        return false;
    });
}

bool wait_texts(const Session& s, std::size_t count) {
    EpsFile eps;
    return wait_eps(s.zq, eps, [&](const EpsFile& e) { return text_indexes(e.shapes).size() >= count; });
}

TEST(ToolsE2E, PathDragDrawsThePathAndItsIntegral) {
    // w = z in representation 1, the gradient of phi. A drag from A through B to C.
    const Point a{-1.5f, 0.5f}, b{1.5f, 0.5f}, c{1.0f, 1.5f};
    const struct {
        const char* id;
        bool shift;  // held from before the press to after the release: the path is closed
    } rows[] = {{"released alone: open", false}, {"released with Shift: closed", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Session s;
        ASSERT_TRUE(open_session(s, tool_params(1, {1, 0}, 1, 1, 5)));
        point_at(s, a.x, a.y);
        if (row.shift) press_key(XK_Shift_L);
        press_button(2);
        // The drag starts where the monitor sees the press; let it see it before moving on.
        ASSERT_TRUE(wait_for_idle_passes(s.zq, 3));
        point_at(s, b.x, b.y);
        ASSERT_TRUE(wait_line_to(s, eps_colour::magenta, b));
        point_at(s, c.x, c.y);
        ASSERT_TRUE(wait_line_to(s, eps_colour::magenta, c));
        release_button(2);
        ASSERT_TRUE(wait_texts(s, 1));
        EpsFile eps;
        ASSERT_TRUE(finish(s, eps));

        const auto shapes = tool_shapes(eps);
        ASSERT_TRUE(all_lines_are(shapes, eps_colour::magenta, path_width));
        const auto paths = polylines(shapes, eps_colour::magenta);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_TRUE(same_place(paths[0].front(), page_of(s, a)));
        EXPECT_TRUE(same_place(paths[0].back(), page_of(s, row.shift ? a : c)));
        const auto texts = text_indexes(shapes);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], shapes.size() - 1) << "the label comes last";
        expect_label(shapes, texts[0]);
        const std::string value = shapes[texts[0]].text;
        if (row.shift)
            EXPECT_NEAR(std::strtod(value.c_str(), nullptr), 0.0, 1e-4) << value;
        else
            EXPECT_EQ(value, format4(phi(c) - phi(a)));
    }
}

TEST(ToolsE2E, FlowLinesInTheirColoursWithDotsAtIrregularSamples) {
    const struct {
        const char* id;
        ParamSet params;
        Point start;
        unsigned long modifier;  // 0: button 3 alone
        int passes;
        EpsColour dot;  // black: no dot
        bool closed;    // the line came back to its start
    } rows[] = {
        // Code 41: w = i z turns round the origin; the line from (1, 0) closes on itself and is
        // not traced backwards.
        {"button 3: a closed orbit", tool_params(1, {0, 1}, 1, 0, 0.5f), {1, 0}, 0, 1, eps_colour::black, true},
        // Code 43: w = z points away from the origin; backward from (0.5, 0) in steps of 0.125
        // the fourth predictor lands on the zero.
        {"button 3 with Control: backward into a zero", tool_params(1, {1, 0}, 1, 0, 12.5f), {0.5f, 0}, XK_Control_L,
         1, eps_colour::green, false},
        // Code 42: w = -1/z points at the pole; forward from (-0.5, 0) it reaches it.
        {"button 3 with Shift: forward into a pole", tool_params(7, {-1, 0}, 1, 0, 12.5f), {-0.5f, 0}, XK_Shift_L, 1,
         eps_colour::red, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Session s;
        ASSERT_TRUE(open_session(s, row.params));
        point_at(s, row.start.x, row.start.y);
        if (row.modifier) press_key(row.modifier);
        press_button(3);
        {
            EpsFile eps;
            ASSERT_TRUE(wait_eps(s.zq, eps, [&](const EpsFile& e) {
                return row.closed ? polylines(tool_shapes(e), eps_colour::orange).size() == 1 &&
                                        same_place(polylines(tool_shapes(e), eps_colour::orange)[0].back(),
                                                   page_of(s, row.start))
                                  : count_shapes(e, EpsKind::circle) == 1;
            }));
        }
        release_button(3);
        if (row.modifier) release_key(row.modifier);
        EpsFile eps;
        ASSERT_TRUE(finish(s, eps));

        const auto shapes = tool_shapes(eps);
        EXPECT_TRUE(all_lines_are(shapes, eps_colour::orange, path_width));
        const auto lines = polylines(shapes, eps_colour::orange);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(row.passes));
        EXPECT_TRUE(same_place(lines[0].front(), page_of(s, row.start)));
        const auto dots = shapes_of(shapes, EpsKind::circle);
        if (row.closed) {
            EXPECT_TRUE(same_place(lines[0].back(), page_of(s, row.start)));
            EXPECT_GT(lines[0].size(), 1000u) << "steps of 0.005 round a circle of radius 1";
            EXPECT_TRUE(dots.empty());
        } else {
            // Three steps towards the origin, then the dot at the origin, where the sample was
            // taken, with no line to it.
            ASSERT_EQ(lines[0].size(), 4u);
            EXPECT_TRUE(same_place(lines[0].back(), page_of(s, {row.start.x / 4, 0})));
            ASSERT_EQ(dots.size(), 1u);
            EXPECT_TRUE(same_colour(dots[0].colour, row.dot));
            EXPECT_EQ(dots[0].numbers, (std::vector<float>{200, 200, 5}));
            EXPECT_EQ(shapes.back().kind, EpsKind::circle) << "the dot ends the line";
        }
        EXPECT_TRUE(text_indexes(shapes).empty()) << "no label without code 23";
    }
}

TEST(ToolsE2E, ReleasingAModifierDuringFollowRaisesOneMoreLine) {
    // Button 3 with Shift and Control repeats two-way lines at the pointer. Releasing Control
    // leaves 1025, which the monitor reports as code 42: one more forward-only line; releasing
    // Shift leaves 1028, code 43: one more backward-only line. The field is uniform along +x,
    // so a forward pass runs right and a backward pass left.
    const struct {
        const char* id;
        unsigned long released_first, released_last;
        bool extra_forward;
    } rows[] = {
        {"Control released: forward only", XK_Control_L, XK_Shift_L, true},
        {"Shift released: backward only", XK_Shift_L, XK_Control_L, false},
    };
    // From x = 0.01 in steps of 0.05: forward 40 steps to 2.01, backward 41 to -2.04.
    const Point start{0.01f, 0.5f};
    auto forward = [](const Polyline& p) { return p.back().x > p.front().x; };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Session s;
        ASSERT_TRUE(open_session(s, tool_params(1, {1, 0}, 0, 0, 5)));
        point_at(s, start.x, start.y);
        press_key(XK_Shift_L);
        press_key(XK_Control_L);
        press_button(3);
        EpsFile eps;
        ASSERT_TRUE(wait_eps(s.zq, eps,
                             [&](const EpsFile& e) { return polylines(tool_shapes(e), eps_colour::orange).size() >= 4; }))
            << "flow_follow repeats its lines";
        release_key(row.released_first);
        // Button 3 must stay down until the follow has ended and the monitor has seen the new
        // mask. A repeat costs about as many blocking waits as an idle pass (a sleep and a
        // pointer query), so a few passes' worth covers the repeat under way and the monitor.
        ASSERT_TRUE(wait_for_idle_passes(s.zq, 3));
        release_button(3);
        release_key(row.released_last);
        ASSERT_TRUE(finish(s, eps));

        const auto shapes = tool_shapes(eps);
        EXPECT_TRUE(all_lines_are(shapes, eps_colour::orange, path_width));
        const auto lines = polylines(shapes, eps_colour::orange);
        // Forward-backward pairs, then the one extra line.
        ASSERT_EQ(lines.size() % 2, 1u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(same_place(lines[i].front(), page_of(s, start)));
            const bool expected_forward = i + 1 < lines.size() ? i % 2 == 0 : row.extra_forward;
            EXPECT_EQ(forward(lines[i]), expected_forward);
            // Each pass runs to the edge of the view and one step past it.
            EXPECT_EQ(lines[i].size(), expected_forward ? 41u : 42u);
        }
    }
}

TEST(ToolsE2E, ControlDuringPathDragStartsAFlowLineWithItsIntegral) {
    // w = z in representation 1, the gradient of phi. The drag goes from A to B; pressing
    // Control ends it unclosed with the label phi(B) - phi(A); the monitor then sees 516 and
    // traces the flow line through B with its own integral, phi(forward end) - phi(backward end).
    const Point a{-1.5f, 0.5f}, b{1.0f, 0.5f};
    Session s;
    ASSERT_TRUE(open_session(s, tool_params(1, {1, 0}, 1, 1, 5)));
    point_at(s, a.x, a.y);
    press_button(2);
    ASSERT_TRUE(wait_for_idle_passes(s.zq, 3));
    point_at(s, b.x, b.y);
    ASSERT_TRUE(wait_line_to(s, eps_colour::magenta, b));
    press_key(XK_Control_L);
    ASSERT_TRUE(wait_texts(s, 2));
    // Button 2 first: releasing Control first would leave 512 and start another path.
    release_button(2);
    release_key(XK_Control_L);
    EpsFile eps;
    ASSERT_TRUE(finish(s, eps));

    const auto shapes = tool_shapes(eps);
    EXPECT_TRUE(all_lines_are(shapes, eps_colour::magenta, path_width));
    const auto texts = text_indexes(shapes);
    ASSERT_EQ(texts.size(), 2u);
    expect_label(shapes, texts[0]);
    expect_label(shapes, texts[1]);
    EXPECT_EQ(shapes[texts[0]].text, format4(phi(b) - phi(a)));

    const std::vector<EpsShape> path(shapes.begin(), shapes.begin() + static_cast<long>(texts[0]));
    const std::vector<EpsShape> flow(shapes.begin() + static_cast<long>(texts[0]) + 1,
                                     shapes.begin() + static_cast<long>(texts[1]));
    const auto path_lines = polylines(path, eps_colour::magenta);
    ASSERT_EQ(path_lines.size(), 1u);
    EXPECT_TRUE(same_place(path_lines[0].front(), page_of(s, a)));
    EXPECT_TRUE(same_place(path_lines[0].back(), page_of(s, b))) << "left open";

    // Forward along (x, -y) out at the right edge, backward out at the top.
    const auto flow_lines = polylines(flow, eps_colour::magenta);
    ASSERT_EQ(flow_lines.size(), 2u);
    for (const Polyline& p : flow_lines) EXPECT_TRUE(same_place(p.front(), page_of(s, b)));
    const Point forward_end = plane_of(s, flow_lines[0].back()), backward_end = plane_of(s, flow_lines[1].back());
    EXPECT_GE(forward_end.x, 2.0f);
    EXPECT_GE(backward_end.y, 2.0f);
    const double shown = std::strtod(shapes[texts[1]].text.c_str(), nullptr);
    EXPECT_NEAR(shown, phi(forward_end) - phi(backward_end), 0.01) << shapes[texts[1]].text;
}

TEST(ToolsE2E, TraceDrawsGlyphsWhereThePointerGoes) {
    // w = z: at (1, 1) an open arrow to (2, 2), at (-1, 1) one to (-2, 2).
    const Point p1{1, 1}, p2{-1, 1};
    Session s;
    ASSERT_TRUE(open_session(s, tool_params(1, {1, 0}, 1, 0, 5)));
    point_at(s, p1.x, p1.y);
    press_key(XK_Shift_L);
    press_button(1);
    ASSERT_TRUE(wait_line_to(s, eps_colour::black, {2, 2}));
    point_at(s, p2.x, p2.y);
    ASSERT_TRUE(wait_line_to(s, eps_colour::black, {-2, 2}));
    // Button 1 first: releasing Shift first would leave 256 and draw one more glyph.
    release_button(1);
    release_key(XK_Shift_L);
    EpsFile eps;
    ASSERT_TRUE(finish(s, eps));

    const auto shapes = tool_shapes(eps);
    EXPECT_TRUE(all_lines_are(shapes, eps_colour::black, 0));
    int at_p1 = 0, at_p2 = 0, others = 0;
    for (const EpsShape& sh : shapes_of(shapes, EpsKind::line)) {
        const Point from{sh.numbers[0], sh.numbers[1]}, to{sh.numbers[2], sh.numbers[3]};
        if (same_place(from, page_of(s, p1)) && same_place(to, page_of(s, {2, 2})))
            ++at_p1;
        else if (same_place(from, page_of(s, p2)) && same_place(to, page_of(s, {-2, 2})))
            ++at_p2;
        else if (!same_place(from, page_of(s, {2, 2})) && !same_place(from, page_of(s, {-2, 2})))
            ++others;  // neither a shaft nor a barb from a tip
    }
    EXPECT_GE(at_p1, 1);
    EXPECT_GE(at_p2, 1);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(count_shapes(eps, EpsKind::line), 2 + 3 * (at_p1 + at_p2)) << "open arrows of three lines";
}

}  // namespace
