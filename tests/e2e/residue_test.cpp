// The residue theorem on the real plotter: a closed button-2 path drawn through XTest around
// chosen poles, and the label the plotter prints into its EPS file, held against the loop
// integrals `zquiver-ctl explain` predicts for the points the path encloses.
//
// The path is a polygon of pointer positions, and the plotter weighs each side by its ends and
// its midpoint, so its number differs from the exact integral by a discretisation error. The
// test measures that error on the very polygon the EPS file shows, with the plotter's rule in
// double precision, and allows the label no more than that plus the rounding of the label.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;
using cplx = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// The plane point of a page point of the EPS file (device units, up from the bottom left).
cplx plane_of(const Session& s, float x, float y) {
    return {(x - s.m.origin_x) / s.m.scale_x, (y - s.m.origin_y) / s.m.scale_y};
}

// The path the plotter drew: its lines in drawing order, as plane points, closed.
std::vector<cplx> drawn_path(const Session& s, const EpsFile& eps) {
    std::vector<cplx> out;
    for (const EpsShape& shape : eps.shapes)
        if (shape.kind == EpsKind::line && same_colour(shape.colour, eps_colour::magenta)) {
            if (out.empty()) out.push_back(plane_of(s, shape.numbers[0], shape.numbers[1]));
            out.push_back(plane_of(s, shape.numbers[2], shape.numbers[3]));
        }
    return out;
}

std::string label_of(const EpsFile& eps) {
    for (auto it = eps.shapes.rbegin(); it != eps.shapes.rend(); ++it)
        if (it->kind == EpsKind::text) return it->text;
    return "";
}

// Even-odd rule: true when z lies inside the closed polygon.
bool encloses(const std::vector<cplx>& polygon, cplx z) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const cplx a = polygon[i], b = polygon[j];
        if ((a.imag() > z.imag()) != (b.imag() > z.imag()) &&
            z.real() < (b.real() - a.real()) * (z.imag() - a.imag()) / (b.imag() - a.imag()) + a.real())
            in = !in;
    }
    return in;
}

// A/(z^n - B) in double precision, and the plotter's rule for u dx + v dy round the polygon.
cplx f_of(const ParamSet& p, cplx z) {
    return cplx(p.coef_a.re, p.coef_a.im) / (std::pow(z, p.power_n) - cplx(p.coef_b.re, p.coef_b.im));
}
double rule_on(const ParamSet& p, const std::vector<cplx>& polygon) {
    auto drawn = [&](cplx z) {
        const cplx w = f_of(p, z);
        return p.representation == 1 ? cplx(w.real(), -w.imag()) : cplx(w.imag(), w.real());
    };
    double sum = 0;
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
        const cplx a = polygon[i], b = polygon[i + 1];
        const cplx v = 0.25 * (drawn(a) + 2.0 * drawn((a + b) / 2.0) + drawn(b));
        sum += v.real() * (b - a).real() + v.imag() * (b - a).imag();
    }
    return sum;
}

// What `zquiver-ctl explain --json` predicts for the picture: the sum, over the points inside
// the polygon, of the loop integral of the picture's representation.
bool predicted(const Plotter& zq, const ParamSet& p, const std::vector<cplx>& polygon, double& out) {
    std::string text;
    // No display: explain needs none.
    const std::vector<std::string> command = {
        "env", "-u", "DISPLAY", ZQ_CTL_BINARY, "-C", zq.dir, "explain", "--json", "--reset", "--function", std::to_string(p.function_id),
        "-A", std::to_string(p.coef_a.re) + (p.coef_a.im < 0 ? "" : "+") + std::to_string(p.coef_a.im) + "i",
        "-B", std::to_string(p.coef_b.re), "-n", std::to_string(p.power_n),
        "-r", std::to_string(p.representation), "-v", "-2,2,-2,2"};
    if (run_command(command, text) != 0) {
        ADD_FAILURE() << "explain failed: " << text;
        return false;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.contains("points")) {
        ADD_FAILURE() << "explain printed no JSON object: " << text;
        return false;
    }
    const char* column = p.representation == 1 ? "conjugate" : "swapped";
    out = 0;
    for (const auto& point : j["points"])
        if (encloses(polygon, {point["re"].get<double>(), point["im"].get<double>()})) {
            if (!point["loop_integral"][column].is_number()) {
                ADD_FAILURE() << "no prediction for an enclosed point: " << point.dump();
                return false;
            }
            out += point["loop_integral"][column].get<double>();
        }
    return true;
}

TEST(ResidueE2E, ClosedPathMeasuresTheEnclosedResidues) {
    // The poles of (1 + 0.5i)/(z^n - 1) lie on the unit circle, with residues A p / n.
    struct Row {
        const char* id;
        int n;
        int representation;
        cplx centre;
        double radius;
        double expected;  // worked by hand, a check on the prediction itself
    };
    const cplx a(1, 0.5);
    const cplx p1 = std::polar(1.0, 2 * pi / 3), p2 = std::conj(p1);
    const Row rows[] = {
        {"conjugate, round the pole at 1 of A/(z^2 - 1)", 2, 1, {1, 0}, 0.5, -2 * pi * (a / 2.0).imag()},
        {"swapped, round the pole at -1 of A/(z^2 - 1)", 2, 2, {-1, 0}, 0.5, 2 * pi * (-a / 2.0).real()},
        {"swapped, round two of the three poles of A/(z^3 - 1)", 3, 2, {-0.5, 0}, 1.1,
         2 * pi * (a * (p1 + p2) / 3.0).real()},
        {"conjugate, round no singularity", 2, 1, {0, 0}, 0.5, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ParamSet p = default_params();
        p.function_id = 7;
        p.coef_a = {1, 0.5f};
        p.coef_b = {1, 0};
        p.power_n = row.n;
        p.representation = row.representation;
        p.sampling_mode = 0;
        p.grid_step = 0.5f;  // vertices at least 0.005 apart

        Session s;
        ASSERT_TRUE(open_session(s, p));
        // Counter-clockwise round the circle, 72 pointer positions; the plotter closes the path.
        constexpr int steps = 72;
        auto place = [&](int i) {
            const cplx z = row.centre + std::polar(row.radius, 2 * pi * i / steps);
            return plane_pixel(s.m, static_cast<float>(z.real()), static_cast<float>(z.imag()));
        };
        move_pointer(s.w, place(0));
        press_key(XK_Shift_L);
        press_button(2);
        ASSERT_TRUE(wait_for_idle_passes(s.zq, 3));  // the drag starts where the monitor sees the press
        for (int i = 1; i < steps; ++i) {
            move_pointer(s.w, place(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // about one pointer sample each
        }
        EpsFile eps;
        const Pixel last = place(steps - 1);
        ASSERT_TRUE(wait_eps(s.zq, eps, [&](const EpsFile& e) {
            const std::vector<cplx> path = drawn_path(s, e);
            if (path.empty()) return false;
            const Pixel at = plane_pixel(s.m, static_cast<float>(path.back().real()), static_cast<float>(path.back().imag()));
            return std::abs(at.column - last.column) <= 1 && std::abs(at.row - last.row) <= 1;
        }));
        release_button(2);  // Shift still held: the path is closed
        ASSERT_TRUE(wait_eps(s.zq, eps, [](const EpsFile& e) { return !label_of(e).empty(); }));
        release_key(XK_Shift_L);
        reset_input();
        ASSERT_TRUE(stop_plotter(s.zq));
        eps = read_eps(eps_path(s.zq));

        const std::vector<cplx> path = drawn_path(s, eps);
        ASSERT_GE(path.size(), 20u);
        EXPECT_LT(std::abs(path.back() - path.front()), 0.002) << "the path is closed";
        double prediction = 0;
        ASSERT_TRUE(predicted(s.zq, p, path, prediction));
        EXPECT_NEAR(prediction, row.expected, 1e-9);
        const double discretisation = std::fabs(rule_on(p, path) - prediction);
        EXPECT_LT(discretisation, 0.02) << "the polygon is too coarse for a meaningful check";
        const std::string label = label_of(eps);
        EXPECT_NEAR(std::strtod(label.c_str(), nullptr), prediction, discretisation + 1e-3) << label;
    }
}

}  // namespace
