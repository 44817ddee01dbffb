// Pictures: composition, the check before sending, the glyph estimate, the presets, and the
// check held against the plotter's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/options.h"
#include "ctl/picture.h"
#include "render/geometry.h"
#include "render/sampling.h"

namespace {

// A plain picture to vary: 1/z on -2..2 x -2..2, grid of step 0.5, window 500 high.
ParamSet plain() {
    // The view is left as default_picture gives it, -2..2 each way; that is why the view errors
    // below quote edges of 2 and -2.
    ParamSet p = default_picture();
    p.function_id = 7;
    p.power_n = 1;
    p.coef_b = {0, 0};
    p.grid_step = 0.5f;
    p.window_height = 500;
    return p;
}

// Splits on whitespace only, turning options_for's text into the words of a command line.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Same wrapper as in the options test: the program name, then the given words.
std::string parse(const std::vector<std::string>& args, Invocation& out) {
    std::vector<const char*> argv = {"zquiver-ctl"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), out);
}

// Precedence is command-line options over the preset over the remembered picture; keep_running is
// forced to 1 whatever was remembered, and a preset resets the axes but not the window fields.
TEST(CtlPicture, CommandLineOverPresetOverRememberedValues) {
    ParamSet remembered = plain();
    remembered.keep_running = 7;
    remembered.window_height = 321;
    remembered.representation = 0;
    remembered.axis_x = 1.5f;

    Invocation inv;
    // -n comes before --preset on the line and still wins, so the options are applied after the
    // preset, whatever their order.
    ASSERT_EQ(parse({"plot", "-n", "3", "--preset", "vortex"}, inv), "") << "the order on the line does not matter";
    const ParamSet p = compose_picture(remembered, inv.plot);
    const ParamSet& vortex = find_preset("vortex")->picture;
    EXPECT_EQ(p.keep_running, 1) << "a picture always says continue";
    EXPECT_EQ(p.power_n, 3) << "the option overrides the preset";
    EXPECT_EQ(p.representation, vortex.representation) << "the preset overrides the remembered value";
    EXPECT_EQ(p.sampling_mode, vortex.sampling_mode);
    EXPECT_EQ(p.axis_x, 0.0f) << "a preset puts the axes through the origin";
    EXPECT_EQ(p.window_height, 321) << "a preset leaves the window as it was";

    // The reused Invocation keeps no preset from the parse before, as the remembered
    // representation 0 surviving below shows.
    ASSERT_EQ(parse({"plot", "--height", "400"}, inv), "");
    const ParamSet q = compose_picture(remembered, inv.plot);
    EXPECT_EQ(q.window_height, 400);
    EXPECT_EQ(q.representation, 0) << "without a preset every other value is remembered";
    EXPECT_EQ(q.axis_x, 1.5f);
}

// change edits a copy of plain(); force is passed to check_picture and lets it accept pictures
// refused only for their glyph count.
struct CheckRow {
    const char* id;
    std::function<void(ParamSet&)> change;
    bool force;
    const char* answer;  // "" for accepted, else how the message starts
};

// Each answer is a prefix of the expected message, tested with rfind at position 0. Worked
// numbers: the view is 4 high, so 100 pixels gives 25 pixels per unit; a view 2000 wide is then
// 50000 pixels, and 0.001 wide is 0.025. Step 0.005 across 4 units gives 801 points a side plus
// one past each edge, 803 squared = 644,809. At step 1, 0..497 x 0..397 gives 500 x 400 = 200,000
// points and passes, while 0..498 gives 501 x 400 = 200,400 and is refused.
TEST(CtlPicture, CheckNamesTheOptionAndTheReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const CheckRow rows[] = {
        {"the default picture", [](ParamSet&) {}, false, ""},
        {"every sampling off is fine", [](ParamSet& p) { p.sampling_mode = 0; }, false, ""},
        {"function outside the catalogue", [](ParamSet& p) { p.function_id = 12; }, false, "--function: 12"},
        {"representation outside 0..5", [](ParamSet& p) { p.representation = -1; }, false, "--representation: -1"},
        {"sampling outside 0..3", [](ParamSet& p) { p.sampling_mode = 4; }, false, "--sampling: 4"},
        {"inverted view", [](ParamSet& p) { std::swap(p.x_min, p.x_max); }, false, "--view: x_min (2) is not below x_max (-2)"},
        {"view of no height", [](ParamSet& p) { p.y_max = p.y_min; }, false, "--view: y_min (-2) is not below y_max (-2)"},
        {"infinite edge", [inf](ParamSet& p) { p.x_max = inf; }, false, "--view: an edge is not a finite number"},
        {"NaN edge", [nan](ParamSet& p) { p.y_min = nan; }, false, "--view: an edge"},
        {"view wider than a float", [](ParamSet& p) { p.x_min = -3e38f; p.x_max = 3e38f; }, false, "--view: the view is wider"},
        {"view that cannot be mapped", [](ParamSet& p) { p.x_min = p.y_min = 1e38f; p.x_max = p.y_max = 3e38f; }, false,
         "--view: the view cannot be mapped"},
        {"zero step", [](ParamSet& p) { p.grid_step = 0; }, false, "--step: 0 is not a positive number"},
        {"negative step", [](ParamSet& p) { p.grid_step = -0.2f; }, false, "--step: -0.2 is not"},
        {"NaN step", [nan](ParamSet& p) { p.grid_step = nan; }, false, "--step: nan"},
        {"negative dot radius", [](ParamSet& p) { p.dot_radius = -0.1f; }, false, "--dot-radius: -0.1"},
        {"zero dot radius is fine", [](ParamSet& p) { p.dot_radius = 0; }, false, ""},
        {"height 0", [](ParamSet& p) { p.window_height = 0; }, false, "--height: 0 is outside 1..32767"},
        {"height beyond X11", [](ParamSet& p) { p.window_height = 32768; }, false, "--height: 32768"},
        {"window under 1 pixel wide", [](ParamSet& p) { p.x_max = p.x_min + 0.001f; p.window_height = 100; }, false,
         "--height: the window would be less than 1 pixel wide"},
        {"window wider than X11", [](ParamSet& p) { p.x_min = -1000; p.x_max = 1000; p.window_height = 100; }, false,
         "--height: the window would be 50000 pixels wide"},
        {"window right edge beyond 32 bits", [](ParamSet& p) { p.screen_left = 2147483647; p.screen_width = 1000; }, false,
         "--screen-left: 2147483647 plus --screen-width 1000"},
        {"negative window position is fine", [](ParamSet& p) { p.screen_left = -3000; p.window_top = -50; }, false, ""},
        {"flow step vanishes",
         [](ParamSet& p) { p.sampling_mode = 0; p.grid_step = std::numeric_limits<float>::denorm_min(); }, false,
         "--step: 1.4013e-45 is too small: the flow-line step would be 0"},
        {"flow line beyond 2^31 steps", [](ParamSet& p) { p.sampling_mode = 0; p.grid_step = 1e-8f; }, false,
         "--step: 1e-08 is too small for the view"},
        {"dense grid refused", [](ParamSet& p) { p.grid_step = 0.005f; }, false,
         "--step: grid sampling would draw 644,809 glyphs"},
        {"dense grid forced", [](ParamSet& p) { p.grid_step = 0.005f; }, true, ""},
        {"dense rings refused", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 0.01f; }, false,
         "--step: rings sampling would draw up to"},
        {"dense random refused", [](ParamSet& p) { p.sampling_mode = 3; p.grid_step = 0.005f; }, false,
         "--step: random sampling would draw 1,280,000 glyphs"},
        {"grid beyond 2^31 points even forced", [](ParamSet& p) { p.grid_step = 5e-5f; }, true,
         "--step: 5e-05 is too small: the grid would need more than 2^31 points"},
        {"rings beyond 2^31 points even forced", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 1e-4f; }, true,
         "--step: 0.0001 is too small: the rings"},
        // One ring, but 2 pi times its radius leaves the 32-bit reals: no count of glyphs to tell.
        {"ring step too large to count", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 1e38f; }, false,
         "--step: 1e+38 is too large for rings: the point count of the last ring does not fit in 32 bits"},
        {"ring step too large to count even forced", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 3e38f; },
         true, "--step: 3e+38 is too large for rings"},
        {"grid of a huge step is one sample", [](ParamSet& p) { p.grid_step = 3e38f; }, false, ""},
        {"corners beyond the 32-bit reals for rings",
         [](ParamSet& p) {
             // Rings are centred on the origin, so a view this far out makes the corner distance,
             // not the view size, the problem.
             p.sampling_mode = 2;
             p.x_min = p.y_min = 1e20f;
             p.x_max = p.y_max = 2e20f;
             p.grid_step = 1e18f;
         },
         true, "--view: the view's corners lie too far from the origin for rings"},
        {"grid of exactly 200,000 points", [](ParamSet& p) { p.x_min = p.y_min = 0; p.x_max = 497; p.y_max = 397; p.grid_step = 1; },
         false, ""},
        {"grid of 200,400 points", [](ParamSet& p) { p.x_min = p.y_min = 0; p.x_max = 498; p.y_max = 397; p.grid_step = 1; },
         false, "--step: grid sampling would draw 200,400 glyphs"},
    };
    // A fresh plain() per row keeps each change on its own.
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.id);
        ParamSet p = plain();
        row.change(p);
        const std::string message = check_picture(p, row.force);
        // An empty answer requires exact acceptance; otherwise only the message's start is
        // compared.
        if (row.answer[0] == '\0') EXPECT_EQ(message, "");
        else EXPECT_EQ(message.rfind(row.answer, 0), 0u) << message;
    }
}

TEST(CtlPicture, GlyphEstimateCountsWhatTheSamplerVisits) {
    const struct {
        const char* id;
        int32_t mode;
        float x_min, x_max, y_min, y_max, step;
        double count;
    } rows[] = {
        {"grid, one extra point on each side", 1, -2, 2, -2, 2, 0.5f, 121},
        {"grid anchored at 0, view off the origin", 1, 0.3f, 2, 0.3f, 2, 0.5f, 49},
        {"grid, edges between steps", 1, -2.3f, 2.3f, -1, 1, 0.5f, 77},
        {"rings, all inside the margin", 2, -2, 2, -2, 2, 1, 40},
        {"rings, every point of every ring", 2, -2, 2, -1, 1, 0.5f, 1 + 7 + 13 + 19 + 26 + 32},
        {"random, twice the whole cells", 3, -2, 2, -2, 2, 0.2f, 800},
        {"random, cells truncated", 3, -1, 1, -1, 1, 0.3f, 72},
        {"random, step wider than the view", 3, -1, 1, -1, 1, 5, 0},
        {"no sampling", 0, -2, 2, -2, 2, 0.001f, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ParamSet p = plain();
        p.sampling_mode = row.mode;
        p.x_min = row.x_min;
        p.x_max = row.x_max;
        p.y_min = row.y_min;
        p.y_max = row.y_max;
        p.grid_step = row.step;
        // Compared exactly, since every expected count is a whole number that a double holds
        // exactly.
        EXPECT_EQ(glyph_estimate(p), row.count);
    }
}

// The plotter drops a file it cannot draw and keeps its old picture, and the handshake cannot
// tell that from a drawing; so whatever the front-end accepts (with --force) the plotter must
// accept too, and the front-end must not refuse what the plotter would draw. Walks a sweep of
// views, steps, heights and samplings around every limit and compares the two answers.
TEST(CtlPicture, CheckAgreesWithThePlotterOnEveryLimit) {
    // Views include an inverted one, one of zero width, ones whose width overflows a float, and
    // ones far from the origin.
    const float views[][4] = {
        {-2, 2, -2, 2},        {0.3f, 2, 0.3f, 2},     {-1e-6f, 1e-6f, -1e-6f, 1e-6f}, {1, 1.0000001f, 0, 1},
        {-1e6f, 1e6f, -1, 1},  {-1e30f, 1e30f, -1e30f, 1e30f}, {1e38f, 3e38f, 0, 1},   {-3e38f, 3e38f, -1, 1},
        {2, -2, -2, 2},        {0, 0, 0, 1},           {-1e4f, 1e4f, -1e4f, 1e4f},    {5e8f, 5e8f + 64, 0, 64},
        {1e20f, 2e20f, 1e20f, 2e20f},
    };
    // 1.09e-4 puts the rings of the first view just past the plotter's 2^31-point bound; with
    // 1e38 and 3e38 the last ring's radius times 2 pi leaves the 32-bit reals.
    const float steps[] = {1e-44f, 1e-12f, 1e-7f, 1e-5f, 1.09e-4f, 1e-3f, 0.01f, 0.2f,
                           3,      1e6f,   1e30f, 1e38f, 3e38f,    0,     -1};
    // 32767 is the largest accepted height and 40000 lies past it; together the loops make 13 x 15
    // x 5 x 4 = 3900 cases.
    const int32_t heights[] = {1, 100, 600, 32767, 40000};
    for (const auto& v : views)
        for (float step : steps)
            for (int32_t height : heights)
                for (int32_t mode = 0; mode <= 3; ++mode) {
                    ParamSet p = plain();
                    p.x_min = v[0];
                    p.x_max = v[1];
                    p.y_min = v[2];
                    p.y_max = v[3];
                    p.grid_step = step;
                    p.window_height = height;
                    p.sampling_mode = mode;
                    // The plotter's answer is the geometry error if there is one, else the
                    // sampling error, so at most one of its reasons is kept.
                    PlotGeometry g{};
                    std::string plotter = derive_geometry(p, g).why;
                    if (plotter.empty()) plotter = sampling_problem(p).why;
                    // force is set so that glyph-count refusals, which only the front-end makes,
                    // leave only the hard limits to compare; only whether each side refuses is
                    // compared, not the wording.
                    const std::string ours = check_picture(p, true);
                    EXPECT_EQ(ours.empty(), plotter.empty())
                        << "view " << v[0] << ".." << v[1] << " x " << v[2] << ".." << v[3] << ", step " << step
                        << ", height " << height << ", sampling " << mode << "\n  front-end: " << ours
                        << "\n  plotter:   " << plotter;
                }
}

// Each preset, composed over the default picture, must pass the check without --force, and the
// options text options_for gives for it must parse back to the same given values.
TEST(CtlPicture, PresetsAreDrawableAndTheirOptionsReproduceThem) {
    // The default picture itself must also pass unforced.
    ASSERT_NE(find_preset(default_preset), nullptr);
    EXPECT_EQ(check_picture(default_picture(), false), "");
    for (const Preset& preset : presets) {
        // A list shorter than preset_count leaves entries of zeros behind.
        ASSERT_NE(preset.name, nullptr);
        ASSERT_NE(preset.lesson, nullptr);
        SCOPED_TRACE(preset.name);
        ParamSet p = default_picture();
        PlotOptions with_preset;
        with_preset.preset = preset.name;
        p = compose_picture(p, with_preset);
        EXPECT_EQ(check_picture(p, false), "") << "a preset needs no --force";

        // "plot" goes in front so the words parse as a plot command line.
        std::vector<std::string> args = words(options_for(preset.picture));
        args.insert(args.begin(), "plot");
        Invocation inv;
        ASSERT_EQ(parse(args, inv), "") << options_for(preset.picture);
        // Only fields the options text sets are compared; a field left out falls back to the
        // default picture.
        for (std::size_t i = 0; i < param_count; ++i) {
            if (!inv.plot.given[i]) continue;
            EXPECT_EQ(param_int(inv.plot.values, i), param_int(preset.picture, i)) << param_fields[i].name;
        }
        // What is left out is only what the preset's function does not use, or axes at 0.
        const ParamSet again = compose_picture(default_picture(), inv.plot);
        // Function and step must come back exactly, and the axes too, which works when the
        // left-out axes equal the default's.
        EXPECT_EQ(again.function_id, preset.picture.function_id);
        EXPECT_EQ(again.grid_step, preset.picture.grid_step);
        EXPECT_EQ(again.axis_x, preset.picture.axis_x);
    }
}

}  // namespace
