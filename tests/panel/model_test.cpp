// The panel's model without a window: the parameter file a state of the controls produces,
// the values it refuses and the control it marks, the coefficients each function offers, the
// sliders and view buttons, and the live sending against a simulated plotter and clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "front/picture.h"
#include "front/presets.h"
#include "panel/model.h"
#include "render/sampling.h"

namespace {

bool same_bits(const ParamSet& a, const ParamSet& b) { return format_params(a) == format_params(b); }

TEST(PanelModel, ControlsShowingAPictureProduceItsFileBitForBit) {
    // Values whose shortest spelling matters: a float that is not a short decimal, a negative
    // zero, a tiny and a huge real.
    ParamSet odd = default_picture();
    odd.coef_a = {0.1f + 0.2f, -1.5f};
    odd.coef_b = {1e-30f, -3.4e38f};
    odd.shift = {-0.5f, 2.0f};
    odd.axis_x = 0.3333333f;
    odd.grid_step = 0.123456789f;
    odd.screen_left = 77;
    odd.window_top = 12;
    for (const ParamSet& p : {default_picture(), with_preset(default_picture(), "essential"), odd}) {
        const Composed c = compose_controls(controls_of(p), p, false);
        ASSERT_TRUE(c.sendable()) << c.problem;
        ParamSet expected = p;
        expected.keep_running = 1;
        EXPECT_EQ(format_params(c.picture), format_params(expected));
    }
}

TEST(PanelModel, AStateOfTheControlsGivesThisFile) {
    ControlValues c = controls_of(default_picture());
    c.function_id = 3;
    c.coef_a = "1+2i";
    c.coef_b = " -0.5i";
    c.representation = 0;
    c.sampling_mode = 2;
    c.grid_step = "0.25";
    c.x_min = "-3";
    c.axis_y = "1e-1";
    c.window_height = 480;
    ParamSet base = default_picture();
    base.keep_running = 0;  // the file always says continue
    base.screen_left = 5;
    const Composed composed = compose_controls(c, base, false);
    ASSERT_TRUE(composed.sendable()) << composed.problem;
    EXPECT_EQ(format_params(composed.picture),
              "1\n3\n1\n2\n0\n-0.5\n0\n0\n2\n-3\n2\n-2\n2\n0\n0.100000001\n2\n0\n0.25\n0.0500000007\n5\n1280\n40\n480\n");
}

TEST(PanelModel, RefusesWhatZquiverCtlRefusesAndMarksTheControl) {
    const struct {
        const char* id;
        std::function<void(ControlValues&)> edit;
        const char* problem_start;
        Control at;
        bool over_limit;
    } rows[] = {
        {"A not a number", [](ControlValues& c) { c.coef_a = "1+"; }, "--coef-a: '1+' is not a complex number", Control::coef_a, false},
        {"S too large", [](ControlValues& c) { c.shift = "1e39"; }, "--shift: '1e39': the real part is too large", Control::shift, false},
        {"an edge not a number", [](ControlValues& c) { c.y_max = "two"; }, "--view: 'two' is not a number", Control::view, false},
        {"an empty view", [](ControlValues& c) { c.x_min = "3"; }, "--view: x_min (3) is not below x_max (2)", Control::view, false},
        {"an axis not a number", [](ControlValues& c) { c.axis_x = ""; }, "--axes: '' is not a number", Control::axes, false},
        {"a negative step", [](ControlValues& c) { c.grid_step = "-1"; }, "--step: grid_step (-1) is not a finite positive number", Control::step, false},
        {"a negative dot", [](ControlValues& c) { c.dot_radius = "-0.1"; }, "--dot-radius: -0.1 is not", Control::dot_radius, false},
        {"no such function", [](ControlValues& c) { c.function_id = 12; }, "--function: 12 is not", Control::function, false},
        {"a window too high", [](ControlValues& c) { c.window_height = 40000; }, "--height: window_height (40000) is outside", Control::height, false},
        // 501 x 501 points (2 / 0.008 is just below 250 in floats): drawable when confirmed.
        {"over the glyph limit", [](ControlValues& c) { c.grid_step = "0.008"; }, "--step: grid sampling would draw 251,001 glyphs", Control::step, true},
        {"beyond 32 bits", [](ControlValues& c) { c.grid_step = "1e-9"; }, "--step: grid_step (1e-09) is too small", Control::step, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ControlValues c = controls_of(default_picture());
        row.edit(c);
        const Composed composed = compose_controls(c, default_picture(), false);
        EXPECT_EQ(composed.problem.rfind(row.problem_start, 0), 0u) << "[" << composed.problem << "]";
        EXPECT_EQ(composed.at, row.at);
        EXPECT_EQ(composed.over_limit, row.over_limit);
        // Confirmation draws a picture over the limit and nothing else.
        EXPECT_EQ(compose_controls(c, default_picture(), true).sendable(), row.over_limit);
    }
    // A window the screen cannot show whole waits for confirmation too, marked at the height.
    ParamSet on_screen = default_picture();
    on_screen.screen_width = 1024;  // the panel places the window on the screen at hand
    ControlValues tall = controls_of(on_screen);
    tall.window_height = 1000;
    const Composed unfit = compose_controls(tall, on_screen, false, 1024, 768);
    EXPECT_EQ(unfit.problem.rfind("--height: the window", 0), 0u) << unfit.problem;
    EXPECT_EQ(unfit.at, Control::height);
    EXPECT_TRUE(unfit.over_limit);
    EXPECT_TRUE(compose_controls(tall, on_screen, true, 1024, 768).sendable());
    EXPECT_TRUE(compose_controls(tall, on_screen, false).sendable()) << "a screen not known";
}

TEST(PanelModel, OffersOnlyTheCoefficientsTheFunctionTakes) {
    const struct {
        int32_t f;
        const char* formula;
        bool b, s, n;
    } rows[] = {
        {1, "A z^n", false, false, true},           {2, "A exp(B z)", true, false, false},
        {3, "A sin(B z)", true, false, false},      {4, "A cos(B z)", true, false, false},
        {5, "A sqrt(z)", false, false, false},      {6, "A log(z + S)", false, true, false},
        {7, "A/(z^n - B)", true, false, true},      {8, "A sqrt(z^n - B)", true, false, true},
        {9, "A/sqrt(z^n - B)", true, false, true},  {10, "A exp(B/z^n)", true, false, true},
        {11, "A/sin(B/z^n)", true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.formula);
        const CoefficientUse use = coefficients_used(row.f);
        EXPECT_EQ(use.coef_b, row.b);
        EXPECT_EQ(use.shift, row.s);
        EXPECT_EQ(use.power_n, row.n);
    }
}

TEST(PanelModel, SlidersStandForRoundValuesWithinTheViewsScale) {
    const ParamSet p = default_picture();  // a view of mean side 4
    const SliderRange step = step_slider(p);
    EXPECT_FLOAT_EQ(step_at(step.min), 0.04f);
    EXPECT_FLOAT_EQ(step_at(step.max), 2.0f);
    for (float s : {0.04f, 0.2f, 0.25f, 1.5f, 2.0f}) EXPECT_EQ(step_at(step_position(s)), s) << s;
    EXPECT_FLOAT_EQ(step_at(-0.6789), 0.21f) << "10^-0.6789 is 0.2094";
    EXPECT_FLOAT_EQ(step_at(step_position(0.2137f)), 0.21f);
    EXPECT_FLOAT_EQ(dot_slider(p).max, 0.25);
    EXPECT_FLOAT_EQ(dot_at(0.04567), 0.046f);
    EXPECT_EQ(dot_at(0), 0.0f);
    // A view the check refuses still gives the sliders a usable scale.
    ParamSet empty = p;
    empty.x_min = empty.x_max = empty.y_min = empty.y_max = 1;
    EXPECT_LT(step_slider(empty).min, step_slider(empty).max);
}

TEST(PanelModel, ViewButtonsKeepTheDensityAndComeBack) {
    const ParamSet p = default_picture();
    const ParamSet in = zoomed(p, 0.5f);
    EXPECT_EQ(in.x_min, -1.0f);
    EXPECT_EQ(in.x_max, 1.0f);
    EXPECT_EQ(in.y_max, 1.0f);
    EXPECT_EQ(in.grid_step, 0.1f);
    EXPECT_EQ(in.dot_radius, 0.025f);
    EXPECT_EQ(sample_count(in), sample_count(p)) << "the same number of glyphs";
    EXPECT_TRUE(same_bits(zoomed(in, 2.0f), p));

    const ParamSet right_up = panned(p, 1, 1);
    EXPECT_EQ(right_up.x_min, -1.0f);
    EXPECT_EQ(right_up.x_max, 3.0f);
    EXPECT_EQ(right_up.y_min, -1.0f);
    EXPECT_TRUE(same_bits(panned(right_up, -1, -1), p));

    ParamSet moved = zoomed(panned(p, 3, -2), 0.5f);
    moved.axis_x = 1.5f;
    const ParamSet back = with_preset_view(moved, "essential");
    const ParamSet& essential = find_preset("essential")->picture;
    EXPECT_EQ(back.x_min, essential.x_min);
    EXPECT_EQ(back.y_max, essential.y_max);
    EXPECT_EQ(back.axis_x, 0.0f);
    EXPECT_EQ(back.grid_step, moved.grid_step) << "only the view comes back";

    const ParamSet vortex = with_preset(moved, "vortex");
    EXPECT_EQ(vortex.representation, find_preset("vortex")->picture.representation);
    EXPECT_EQ(vortex.window_height, moved.window_height) << "the window stays";
}

// The live sending against a plotter that takes a file `pickup_ms` after it is written when
// idle, and otherwise when it has finished the picture it draws, which takes `draw_ms`.
struct LiveRun {
    int sends = 0;
    int64_t last_change_ms = -1;
    int64_t last_send_ms = -1;
    int sent_generation = -1;  // which change the last file carried
    int generation = -1;
    int64_t min_gap_ms = INT64_MAX;
    bool wrote_over_unread = false;
};

LiveRun simulate(const std::vector<int64_t>& changes, const std::vector<int64_t>& draws, int64_t draw_ms,
             int64_t pickup_ms, int64_t until_ms) {
    LiveState s;
    LiveRun run;
    bool file_there = false;
    int64_t taken_at = 0;
    int64_t busy_until = 0;  // the plotter draws until then
    std::size_t next_change = 0, next_draw = 0;
    for (int64_t now = 0; now <= until_ms; ++now) {
        for (; next_change < changes.size() && changes[next_change] == now; ++next_change) {
            note_change(s, false);
            ++run.generation;
            run.last_change_ms = now;
        }
        for (; next_draw < draws.size() && draws[next_draw] == now; ++next_draw) {
            note_change(s, true);
            ++run.generation;
        }
        if (file_there && now >= taken_at) {
            file_there = false;
            busy_until = now + draw_ms;
        }
        if (live_step(s, now, file_there)) {
            if (file_there) run.wrote_over_unread = true;
            if (run.last_send_ms >= 0) run.min_gap_ms = std::min(run.min_gap_ms, now - run.last_send_ms);
            ++run.sends;
            run.last_send_ms = now;
            run.sent_generation = run.generation;
            file_there = true;
            taken_at = std::max(now + pickup_ms, busy_until);
        }
    }
    return run;
}

std::vector<int64_t> every(int64_t from, int64_t to, int64_t period) {
    std::vector<int64_t> times;
    for (int64_t t = from; t < to; t += period) times.push_back(t);
    return times;
}

TEST(PanelModel, LiveSendingNeverQueuesAndAlwaysEndsOnTheLastValue) {
    const struct {
        const char* id;
        std::vector<int64_t> changes, draws;
        int64_t draw_ms, pickup_ms;
        int max_sends, min_sends;
    } rows[] = {
        // A slider dragged for a second, a motion event every 5 ms: one file at once, one
        // waiting behind the first drawing, then one per drawing, and the last value after.
        {"drag, slow drawing", every(0, 1000, 5), {}, 150, 5, 2 + (1000 + 149) / 150, 3},
        {"drag, instant drawing", every(0, 1000, 5), {}, 0, 5, 1 + 1000 / min_send_gap_ms + 1, 10},
        // One change after a long rest goes out at once.
        {"one change", {700}, {}, 150, 5, 1, 1},
        // Draw skips the gap but not a file in flight.
        {"draw twice", {}, {100, 101}, 150, 5, 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const LiveRun run = simulate(row.changes, row.draws, row.draw_ms, row.pickup_ms, 3000);
        EXPECT_FALSE(run.wrote_over_unread);
        EXPECT_LE(run.sends, row.max_sends);
        EXPECT_GE(run.sends, row.min_sends);
        EXPECT_EQ(run.sent_generation, run.generation) << "the last file carries the last change";
        if (row.draws.empty()) {
            EXPECT_GE(run.min_gap_ms, min_send_gap_ms);
        }
    }
    const LiveRun once = simulate({700}, {}, 150, 5, 3000);
    EXPECT_EQ(once.last_send_ms, 700) << "no delay for a single change";
}

TEST(PanelModel, TheMathematicsFollowsThePicture) {
    // The default picture, 0.16 / (z^2 - 1): simple poles at 1 and -1, residues 0.08 and -0.08.
    const std::vector<std::string> two_poles = explanation_lines(default_picture());
    const auto has_line = [](const std::vector<std::string>& lines, const std::string& start) {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has_line(two_poles, "pole  1 ")) << two_poles.size();
    EXPECT_TRUE(has_line(two_poles, "pole  -1 "));
    // sqrt(z): a branch point at the origin, and no pole.
    const std::vector<std::string> cut = explanation_lines(with_preset(default_picture(), "sqrt-cut"));
    EXPECT_FALSE(has_line(cut, "pole"));
    EXPECT_NE(cut, two_poles);
}

TEST(PanelModel, ThePanelSitsLeftOfThePlotWindowOnTheScreen) {
    ParamSet p = default_picture();  // 600 x 600, right edge at 1270, top 40
    Placement at = panel_placement(p, 640, 760, 1920, 1200);
    EXPECT_EQ(at.x, 1270 - 600 - 10 - 640);
    EXPECT_EQ(at.y, 40);
    p.window_height = 1100;  // the plot window reaches the screen's left part
    p.window_top = 900;
    at = panel_placement(p, 640, 760, 1920, 1200);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 1200 - 760);
}

}  // namespace
