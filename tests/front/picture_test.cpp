// Pictures: the check before sending, which names the option at fault, and the glyph count it
// limits.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "front/picture.h"
#include "front/presets.h"
#include "front/screen.h"
#include "render/sampling.h"

namespace {

// A plain picture to vary: 1/z on -2..2 x -2..2, grid of step 0.5, window 500 high.
ParamSet plain() {
    // Rows change one thing from this baseline. Fields not set here keep the default picture's
    // values, such as the screen_left of 0 and window_top of 40 that the fit messages below show.
    ParamSet p = default_picture();
    // Function 7 is the catalogue's "pole".
    p.function_id = 7;
    p.power_n = 1;
    p.coef_b = {0, 0};
    p.grid_step = 0.5f;
    p.window_height = 500;
    return p;
}

// One case: change is applied to a fresh plain(), force is passed on, and answer is the expected
// opening of the message.
struct CheckRow {
    const char* id;
    std::function<void(ParamSet&)> change;
    bool force;
    const char* answer;  // "" for accepted, else how the message starts
};

// The window is window_height times view width over view height wide. So -1000..1000 over a side
// of 4 at height 100 gives 50000 pixels, and a width of 0.001 gives 0.025. A grid on -2..2 at step
// 0.005 has 801 points a side plus one beyond each edge, and 803 squared is 644,809. Forcing lifts
// that refusal but not the 80,003 squared points of step 5e-5, which pass 32 bits.
TEST(FrontPicture, CheckNamesTheOptionAndTheReason) {
    // Both non-finite kinds are tried, on view edges and on the step.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The flow step is a hundredth of grid_step, and denorm_min over 100 rounds to 0 in float.
    // Also, 3e38 minus -3e38 is beyond the largest float.
    const float inf = std::numeric_limits<float>::infinity();
    // Random sampling draws two glyphs per whole cell, so 800 by 800 cells of 0.005 give
    // 1,280,000. A flow line's limit is 2 pi times the mean side over a hundredth of the step: 8
    // pi / 0.0001 is 251,327 and passes, while step 1e-5 gives 251,327,412. The -300..300 view's
    // mean side of 302 at step 0.5 gives 379,504. On 0..497 x 0..397 at step 1, 500 columns by 400
    // rows make 200,000 glyphs; one more column makes 200,400.
    const CheckRow rows[] = {
        {"the default picture", [](ParamSet&) {}, false, ""},
        {"every sampling off is fine", [](ParamSet& p) { p.sampling_mode = 0; }, false, ""},
        {"function outside the catalogue", [](ParamSet& p) { p.function_id = 12; }, false, "--function: 12"},
        {"representation outside 0..5", [](ParamSet& p) { p.representation = -1; }, false, "--representation: -1"},
        {"sampling outside 0..3", [](ParamSet& p) { p.sampling_mode = 4; }, false, "--sampling: 4"},
        {"inverted view", [](ParamSet& p) { std::swap(p.x_min, p.x_max); }, false, "--view: x_min (2) is not below x_max (-2)"},
        {"view of no height", [](ParamSet& p) { p.y_max = p.y_min; }, false, "--view: y_min (-2) is not below y_max (-2)"},
        {"infinite edge", [inf](ParamSet& p) { p.x_max = inf; }, false, "--view: x_max is not a finite number"},
        {"NaN edge", [nan](ParamSet& p) { p.y_min = nan; }, false, "--view: y_min is not a finite number"},
        {"view wider than a float", [](ParamSet& p) { p.x_min = -3e38f; p.x_max = 3e38f; }, false, "--view: the view is wider"},
        {"view that cannot be mapped", [](ParamSet& p) { p.x_min = p.y_min = 1e38f; p.x_max = p.y_max = 3e38f; }, false,
         "--view: the view cannot be mapped"},
        {"zero step", [](ParamSet& p) { p.grid_step = 0; }, false, "--step: grid_step (0) is not a finite positive number"},
        {"negative step", [](ParamSet& p) { p.grid_step = -0.2f; }, false, "--step: grid_step (-0.2) is not"},
        {"NaN step", [nan](ParamSet& p) { p.grid_step = nan; }, false, "--step: grid_step (nan)"},
        {"negative dot radius", [](ParamSet& p) { p.dot_radius = -0.1f; }, false, "--dot-radius: -0.1"},
        {"zero dot radius is fine", [](ParamSet& p) { p.dot_radius = 0; }, false, ""},
        {"height 0", [](ParamSet& p) { p.window_height = 0; }, false, "--height: window_height (0) is outside 1..32767"},
        {"height beyond X11", [](ParamSet& p) { p.window_height = 32768; }, false, "--height: window_height (32768)"},
        {"window under 1 pixel wide", [](ParamSet& p) { p.x_max = p.x_min + 0.001f; p.window_height = 100; }, false,
         "--height: the window would be less than 1 pixel wide"},
        {"window wider than X11", [](ParamSet& p) { p.x_min = -1000; p.x_max = 1000; p.window_height = 100; }, false,
         "--height: the window would be 50000 pixels wide"},
        {"window right edge beyond 32 bits", [](ParamSet& p) { p.screen_left = 2147483647; p.screen_width = 1000; }, false,
         "--screen-left: screen_left (2147483647) + screen_width (1000) does not fit"},
        {"negative window position is fine", [](ParamSet& p) { p.screen_left = -3000; p.window_top = -50; }, false, ""},
        {"flow step vanishes",
         [](ParamSet& p) { p.sampling_mode = 0; p.grid_step = std::numeric_limits<float>::denorm_min(); }, false,
         "--step: grid_step (1.4013e-45) is too small: the flow step would be 0"},
        {"flow line beyond 2^31 steps", [](ParamSet& p) { p.sampling_mode = 0; p.grid_step = 1e-8f; }, false,
         "--step: grid_step (1e-08) is too small for the view"},
        {"dense grid refused", [](ParamSet& p) { p.grid_step = 0.005f; }, false,
         "--step: grid sampling would draw 644,809 glyphs"},
        {"dense grid forced", [](ParamSet& p) { p.grid_step = 0.005f; }, true, ""},
        {"dense rings refused", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 0.01f; }, false,
         "--step: rings sampling would draw up to"},
        {"dense random refused", [](ParamSet& p) { p.sampling_mode = 3; p.grid_step = 0.005f; }, false,
         "--step: random sampling would draw 1,280,000 glyphs"},
        {"grid beyond 2^31 points even forced", [](ParamSet& p) { p.grid_step = 5e-5f; }, true,
         "--step: the grid would need 6400480009 points or more, beyond 32 bits"},
        {"rings beyond 2^31 points even forced", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 1e-4f; }, true,
         "--step: the rings would need 2560250718 points"},
        // One ring, but 2 pi times its radius leaves the 32-bit reals: no count of glyphs to tell.
        {"ring step too large to count", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 1e38f; }, false,
         "--step: the rings would need inf points or more, beyond 32 bits"},
        {"ring step too large to count even forced", [](ParamSet& p) { p.sampling_mode = 2; p.grid_step = 3e38f; },
         true, "--step: the rings would need"},
        {"grid of a huge step is one sample", [](ParamSet& p) { p.grid_step = 3e38f; }, false, ""},
        {"corners beyond the 32-bit reals for rings",
         [](ParamSet& p) {
             // The row is forced, so no glyph count is the cause; the refusal concerns only how
             // far the corners lie from the origin.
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
        // A flow line may run 2 pi times the view's mean side in steps of a hundredth of the step.
        {"flow line of 251,327 steps", [](ParamSet& p) { p.sampling_mode = 0; p.grid_step = 0.01f; }, false, ""},
        {"flow line of hours refused", [](ParamSet& p) { p.sampling_mode = 0; p.grid_step = 1e-5f; }, false,
         "--step: a flow line (button 3) could take 251,327,"},
        {"flow line of hours forced", [](ParamSet& p) { p.sampling_mode = 0; p.grid_step = 1e-5f; }, true, ""},
        {"flow line of a wide view refused",
         [](ParamSet& p) { p.sampling_mode = 3; p.x_min = -300; p.x_max = 300; p.window_height = 100; }, false,
         "--step: a flow line (button 3) could take 379,"},
    };
    // Each row starts from a fresh plain(), so no change carries into the next row.
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.id);
        ParamSet p = plain();
        row.change(p);
        const std::string message = check_picture(p, row.force);
        // rfind(answer, 0) == 0 holds only when the message starts with answer, which lets rows
        // give just the opening of long messages.
        if (row.answer[0] == '\0') EXPECT_EQ(message, "");
        else EXPECT_EQ(message.rfind(row.answer, 0), 0u) << message;
    }
}

// The count the glyph guard and describe_picture use: what the sampler visits.
TEST(FrontPicture, GlyphCountIsWhatTheSamplerVisits) {
    // Bounds over the step truncate and extend one index each way. -2.3/0.5 = -4.6 gives indices
    // -5..5, 11 columns, and -1..1 gives -3..3, 7 rows, 77 in all. The range 0.3..2 gives -1..5, 7
    // a side, 49.
    const struct {
        const char* id;
        int32_t mode;
        float x_min, x_max, y_min, y_max, step;
        // Ring k holds trunc(2 pi k) + 1 points, so rings 0 to 5 hold 1, 7, 13, 19, 26 and 32. At
        // step 1 on -2..2 the rings run 0..3, giving 40. For random sampling, 2/0.3 truncates to 6
        // cells a side, 72 glyphs, and a step of 5 leaves no whole cell.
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
        // The comparison on the double is exact because the count is whole.
        EXPECT_EQ(sample_count(p), row.count);
    }
}

// The window's right edge is placed 10 pixels left of screen-left + screen-width and its width
// grows to the left: what does not fit names the option to change, and the height that fits.
TEST(FrontPicture, WindowFitsTheScreenOrSaysWhatWould) {
    // window_x is screen_left + screen_width - 10 - width, so at screen_width 2560 a 500-pixel
    // window sits at 2050 and ends at 2550. An 8 by 4 view at height 1000 is 2000 wide at -410,
    // and twice the height must stay within 1590, hence 795. A window from top 40 fits only up to
    // a height of 1160.
    const ScreenSize screen{1600, 1200};
    const CheckRow rows[] = {
        {"the default picture on the screen's width", [](ParamSet& p) { p.screen_width = 1600; }, false, ""},
        {"reaching the screen's edges exactly",
         [](ParamSet& p) { p.screen_left = 10; p.screen_width = 1600; p.window_top = 0; p.window_height = 1200;
                           // 2.6666667 times 2 over 4 at height 1200 makes 1600 pixels, so with
                           // screen_left 10 the window spans 0..1600 by 0..1200 exactly.
                           p.x_min = -2.6666667f; p.x_max = 2.6666667f; }, false, ""},
        {"twice as wide as high, 1000 high",
         [](ParamSet& p) { p.screen_width = 1600; p.window_height = 1000; p.x_min = -4; p.x_max = 4; }, false,
         "--height: the window (2000 x 1000 pixels at -410, 40) does not fit on the 1600 x 1200 screen; --height 795 "
         "or less fits"},
        {"taller than the screen below its top", [](ParamSet& p) { p.screen_width = 1600; p.window_height = 1200; },
         false, "--height: the window (1200 x 1200 pixels at 390, 40) does not fit on the 1600 x 1200 screen; "
                "--height 1160 or less fits"},
        {"placed for a wider screen", [](ParamSet& p) { p.screen_width = 2560; }, false,
         "--screen-left: the window (500 x 500 pixels at 2050, 40) does not fit on the 1600 x 1200 screen: its right "
         "edge is at 2550"},
        {"wholly left of the screen", [](ParamSet& p) { p.screen_width = -5000; }, false, "--screen-left: "},
        {"above the screen", [](ParamSet& p) { p.screen_width = 1600; p.window_top = -50; }, false,
         "--top: the window (500 x 500 pixels at 1090, -50)"},
        {"below the screen", [](ParamSet& p) { p.screen_width = 1600; p.window_top = 1200; }, false, "--top: "},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.id);
        ParamSet p = plain();
        row.change(p);
        // Forcing, and asserting that the check passes first, leaves the screen fit as the only
        // problem a row can meet.
        ASSERT_EQ(check_picture(p, true), "");
        // The fit is judged against the fixed 1600 x 1200 screen.
        const std::string message = window_fit_problem(p, screen);
        if (row.answer[0] == '\0') EXPECT_EQ(message, "");
        else EXPECT_EQ(message.rfind(row.answer, 0), 0u) << message;
    }
}

}  // namespace
