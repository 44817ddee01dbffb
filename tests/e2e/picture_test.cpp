// The picture as it reaches the EPS file and the window: axes, arrows and dots in their
// colours, drawn by the real g2 under a private X server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

// A grid of step 0.5 over -1..1 x -1..1: indices -3..3 each way, 49 points, the origin among
// them and every other point at least 0.5 from it. Glyphs with a magnitude below 0.15 times
// the mean side of the view (0.3) get filled heads.
ParamSet small_grid(int function_id, float a) {
    ParamSet p = default_params();
    p.function_id = function_id;
    p.coef_a = {a, 0.0f};
    p.power_n = 1;
    p.coef_b = {0.0f, 0.0f};
    p.x_min = p.y_min = -1.0f;
    p.x_max = p.y_max = 1.0f;
    p.grid_step = 0.5f;
    p.dot_radius = 0.1f;
    p.window_height = 400;
    return p;
}

// Runs the program on one file, stops it and returns the finished EPS file.
bool picture_of(const ParamSet& p, EpsFile& eps) {
    Plotter zq;
    if (!start_plotter(zq) || !send_params(zq, p) || !stop_plotter(zq)) return false;
    EXPECT_EQ(zq.exit_status, 0);
    EXPECT_EQ(stderr_text(zq), "");
    eps = read_eps(eps_path(zq));
    EXPECT_TRUE(eps.complete);
    return eps.found;
}

TEST(Picture, EpsHoldsTheExpectedShapesInTheirColours) {
    const struct {
        const char* id;
        int function_id;
        float a;
        int black_lines, black_triangles, green_dots, red_dots;
    } rows[] = {
        // w = z: |w| >= 0.5 away from the origin, so 48 open arrows of three lines each, and a
        // zero at the origin.
        {"open arrows around a zero", 1, 1.0f, 48 * 3, 0, 1, 0},
        // w = 0.1 z: |w| <= 0.22, 48 filled arrows of a shaft and a triangle each.
        {"filled arrows around a zero", 1, 0.1f, 48, 48, 1, 0},
        // w = 0.1 / z: |w| <= 0.2, filled arrows, and a pole at the origin.
        {"filled arrows around a pole", 7, 0.1f, 48, 48, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EpsFile eps;
        ASSERT_TRUE(picture_of(small_grid(row.function_id, row.a), eps));
        EXPECT_EQ(eps.bounding_box[2], 400);
        EXPECT_EQ(eps.bounding_box[3], 400);

        EXPECT_EQ(count_shapes(eps, EpsKind::line, eps_colour::blue), 2) << "the axes";
        EXPECT_EQ(count_shapes(eps, EpsKind::line, eps_colour::black), row.black_lines);
        EXPECT_EQ(count_shapes(eps, EpsKind::triangle, eps_colour::black), row.black_triangles);
        EXPECT_EQ(count_shapes(eps, EpsKind::circle, eps_colour::green), row.green_dots);
        EXPECT_EQ(count_shapes(eps, EpsKind::circle, eps_colour::red), row.red_dots);
        EXPECT_EQ(eps.shapes.size(),
                  std::size_t(2 + row.black_lines + row.black_triangles + row.green_dots + row.red_dots))
            << "nothing else is drawn";

        // The axes come first, across the whole view; the dot lies at the origin, the middle of
        // the page, with the radius scaled to points (0.1 plane units at 200 points per unit).
        ASSERT_GE(eps.shapes.size(), 2u);
        EXPECT_EQ(eps.shapes[0].numbers, (std::vector<float>{0, 200, 400, 200}));
        EXPECT_EQ(eps.shapes[1].numbers, (std::vector<float>{200, 0, 200, 400}));
        for (const EpsShape& s : eps.shapes) {
            if (s.kind != EpsKind::circle) continue;
            EXPECT_EQ(s.numbers, (std::vector<float>{200, 200, 20}));
            EXPECT_EQ(s.line_width, 0.5f);
        }
        // The first sample is the grid's corner (-1.5, -1.5), outside the view: its arrow starts
        // 100 points beyond the bottom-left corner.
        ASSERT_GT(eps.shapes.size(), 2u);
        EXPECT_EQ(eps.shapes[2].kind, EpsKind::line);
        EXPECT_EQ(eps.shapes[2].numbers[0], -100.0f);
        EXPECT_EQ(eps.shapes[2].numbers[1], -100.0f);
    }
}

TEST(Picture, AnInfiniteCoefficientMakesEverySampleARedDot) {
    // A = 1e39 is read as an infinity, so w = A z is nowhere finite (inf * 0 at the origin).
    EpsFile eps;
    ASSERT_TRUE(picture_of(small_grid(1, HUGE_VALF), eps));
    EXPECT_EQ(count_shapes(eps, EpsKind::circle, eps_colour::red), 49);
    EXPECT_EQ(eps.shapes.size(), 2u + 49u) << "the axes and the dots";
}

TEST(Picture, HugeValuesReachTheOutputsOnlyWithinTheirRange) {
    // Axes far outside the view, a dot radius of 1e30 and unit arrows 1e15 long: nothing of it
    // may reach g2 beyond what its int conversions and X11's 16-bit coordinates hold.
    ParamSet p = small_grid(1, 1e15f);
    p.representation = 3;
    p.axis_x = 3e38f;
    p.axis_y = -3e38f;
    p.dot_radius = 1e30f;
    EpsFile eps;
    ASSERT_TRUE(picture_of(p, eps));
    EXPECT_EQ(count_shapes(eps, EpsKind::line, eps_colour::blue), 0) << "an axis outside the view is not drawn";
    EXPECT_EQ(count_shapes(eps, EpsKind::line, eps_colour::black), 48) << "the shaft of every arrow";
    for (const EpsShape& s : eps.shapes)
        for (const float v : s.numbers) EXPECT_LE(std::fabs(v), 32767.0f);
    // The zero at the origin: a dot just large enough to cover the 400 x 400 page.
    ASSERT_EQ(count_shapes(eps, EpsKind::circle, eps_colour::green), 1);
    for (const EpsShape& s : eps.shapes) {
        if (s.kind == EpsKind::circle) {
            EXPECT_NEAR(s.numbers[2], std::hypot(200.0f, 200.0f), 0.5f);
        }
    }
}

bool has_colour_around(const Screenshot& s, Pixel p, uint32_t colour) {
    return count_colour(s, colour, p.column - 2, p.row - 2, p.column + 3, p.row + 3) == 25;
}

TEST(Picture, WindowShowsBlueAxesWhiteArrowsAndColouredDotsOnBlack) {
    Plotter zq;
    ASSERT_TRUE(start_plotter(zq));
    const ParamSet zero = small_grid(1, 1.0f);
    const ViewMapping m = view_mapping(zero);
    const Pixel origin = plane_pixel(m, 0.0f, 0.0f);
    // Between the dot at the origin and the arrows of the next samples, which point away.
    const Pixel on_x_axis = plane_pixel(m, 0.3f, 0.0f);
    const Pixel on_y_axis = plane_pixel(m, 0.0f, -0.3f);
    // An arrow of w = z from (0.5, 0.5) runs towards (1, 1); its first quarter is shaft.
    const Pixel on_arrow = plane_pixel(m, 0.6f, 0.6f);

    ASSERT_TRUE(send_params(zq, zero));
    WindowInfo w;
    ASSERT_TRUE(wait_window_size(w, 400, 400));
    Screenshot s;
    const bool drawn = wait_screenshot(w, s, [&](const Screenshot& shot) {
        return has_colour_around(shot, origin, rgb::green) && shot.at(on_arrow.column, on_arrow.row) == rgb::white &&
               count_colour(shot, rgb::white) > 300;
    });
    EXPECT_TRUE(drawn) << "a green dot at the zero and white arrows";
    EXPECT_EQ(s.at(on_x_axis.column, on_x_axis.row), rgb::blue);
    EXPECT_EQ(s.at(on_y_axis.column, on_y_axis.row), rgb::blue);
    EXPECT_GT(count_colour(s, rgb::blue, 0, origin.row, 400, origin.row + 1), 100) << "the horizontal axis";
    EXPECT_EQ(count_colour(s, rgb::red), 0);
    EXPECT_GT(count_colour(s, rgb::black), 400 * 400 * 3 / 4) << "on a black background";
    EXPECT_EQ(count_colour(s, rgb::black) + count_colour(s, rgb::white) + count_colour(s, rgb::blue) +
                  count_colour(s, rgb::green),
              400 * 400)
        << "no other colour";

    // The same grid with w = 0.1 / z: a red dot at the pole instead. The arrow at (0.5, 0.5)
    // is (0.1, -0.1), and (0.55, 0.45) lies on its shaft.
    const Pixel on_short_arrow = plane_pixel(m, 0.55f, 0.45f);
    ASSERT_TRUE(send_params(zq, small_grid(7, 0.1f)));
    EXPECT_TRUE(wait_screenshot(w, s, [&](const Screenshot& shot) {
        return has_colour_around(shot, origin, rgb::red) && count_colour(shot, rgb::green) == 0 &&
               shot.at(on_short_arrow.column, on_short_arrow.row) == rgb::white;
    })) << "a red dot at the pole, a white arrow, and the zero's green dot cleared";
    EXPECT_EQ(s.at(on_x_axis.column, on_x_axis.row), rgb::blue);
}

// The PNG's width and height from its header, or 0 x 0.
void png_size(const std::string& png, int& width, int& height) {
    width = height = 0;
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return;
    auto be32 = [&](std::size_t at) {
        return (int(uint8_t(png[at])) << 24) | (int(uint8_t(png[at + 1])) << 16) | (int(uint8_t(png[at + 2])) << 8) |
               int(uint8_t(png[at + 3]));
    };
    width = be32(16);
    height = be32(20);
}

TEST(Picture, GhostscriptRendersTheEpsFile) {
    ParamSet p = small_grid(1, 1.0f);
    p.x_min = -1.5f;
    p.x_max = 1.5f;
    p.window_height = 300;  // 450 x 300
    Plotter zq;
    ASSERT_TRUE(start_plotter(zq));
    ASSERT_TRUE(send_params(zq, p));
    ASSERT_TRUE(stop_plotter(zq));

    const std::string png = zq.root + "/picture.png";
    std::string output;
    const int status = run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m",
                                    "-sOutputFile=" + png, eps_path(zq)},
                                   output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "") << "ghostscript has no complaint";
    int width, height;
    png_size(read_file(png), width, height);
    EXPECT_EQ(width, 450);
    EXPECT_EQ(height, 300);
}

}  // namespace
