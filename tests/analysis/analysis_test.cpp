// explain_picture: hand-worked cases; random coefficients and views of every catalogue function
// and every n in -4..4 checked against numbers it does not compute itself (contour integrals of
// an independent double-precision f, and the plotter's own eval_field); families too large to
// walk; the table and the JSON object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/report.h"
#include "field/field.h"
#include "run/state.h"

namespace {

using cplx = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

ParamSet picture(int32_t function, ComplexParam a, ComplexParam b, ComplexParam s, int32_t n,
                 float half_width = 2, int32_t representation = 1) {
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = function;
    p.coef_a = a;
    p.coef_b = b;
    p.shift = s;
    p.power_n = n;
    p.x_min = p.y_min = -half_width;
    p.x_max = p.y_max = half_width;
    p.representation = representation;
    p.sampling_mode = 1;
    p.grid_step = 0.2f;
    return p;
}

// `p` with its view moved right by dx.
ParamSet shifted(ParamSet p, float dx) {
    p.x_min += dx;
    p.x_max += dx;
    return p;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string all_notes(const Explanation& e) {
    std::string text;
    for (const std::string& note : e.notes) text += note + "\n";
    return text;
}

// ---------------------------------------------------------------------------------------------
// Hand-worked cases

struct Expected {
    PointKind kind;
    cplx z;
    int64_t order;                  // 0: none
    std::optional<cplx> residue;    // none: no residue
    std::optional<double> conjugate, swapped;  // the loop integrals, worked by hand
    bool cut = false;
};

struct HandRow {
    const char* id;
    ParamSet p;
    std::vector<Expected> points;
    const char* more = "";  // a part of the "more" text; "" when nothing must be said
    const char* note = "";  // a part of the notes
    std::size_t limit = default_listing_limit;
};

const PointKind zero = PointKind::zero, pole = PointKind::pole, branch = PointKind::branch_point,
                essential = PointKind::essential;
constexpr std::nullopt_t none = std::nullopt;

TEST(ExplainPicture, HandWorkedCases) {
    const double r1 = 1 / (pi * pi), r2 = -1 / (4 * pi * pi);  // residues of 1/sin(1/z) at +-1/pi, +-1/(2 pi)
    const HandRow rows[] = {
        // 1/z: the residue 1 is a unit source of the Polya field; the swapped field circulates 2 pi.
        {"1/z", picture(7, {1, 0}, {0, 0}, {}, 1), {{pole, 0, 1, cplx(1, 0), 0.0, 2 * pi}}},
        {"1/z^3 as z^-3", picture(1, {1, 0}, {}, {}, -3), {{pole, 0, 3, cplx(0, 0), 0.0, 0.0}}},
        {"z^2", picture(1, {1, 0}, {}, {}, 2), {{zero, 0, 2, none, none, none}}},
        {"sin 2z: zeros k pi/2",
         picture(3, {1, 0}, {2, 0}, {}, 1),
         {{zero, -pi / 2, 1, none, none, none}, {zero, 0, 1, none, none, none}, {zero, pi / 2, 1, none, none, none}},
         "infinitely many more zeros outside the view"},
        // (1+2i)/(z^2 - 1) = (1+2i)/2 (1/(z-1) - 1/(z+1)).
        {"A/(z^2-1)",
         picture(7, {1, 2}, {1, 0}, {}, 2),
         {{pole, 1, 1, cplx(0.5, 1), -2 * pi, pi}, {pole, -1, 1, cplx(-0.5, -1), 2 * pi, -pi}}},
        {"sqrt z", picture(5, {1, 0}, {}, {}, 1), {{branch, 0, 0, none, none, none, true}}, "", "cut"},
        {"log(z+1)",
         picture(6, {1, 0}, {}, {1, 0}, 1),
         {{branch, -1, 0, none, none, none, true}, {zero, 0, 1, none, none, none}}},
        {"exp(1/z)", picture(10, {1, 0}, {1, 0}, {}, 1), {{essential, 0, 0, cplx(1, 0), 0.0, 2 * pi}}},
        {"exp(1/z^2): no residue", picture(10, {1, 0}, {1, 0}, {}, 2), {{essential, 0, 0, cplx(0, 0), 0.0, 0.0}}},
        // sin(1/z) = 0 at z = 1/(k pi); 1/sin(1/z) ~ (-1)^(k+1) p^2 / (z - p) there.
        {"1/sin(1/z), the first four poles",
         picture(11, {1, 0}, {1, 0}, {}, 1),
         {{essential, 0, 0, none, none, none},
          {pole, 1 / pi, 1, cplx(r1, 0), 0.0, 2 * pi * r1},
          {pole, -1 / pi, 1, cplx(r1, 0), 0.0, 2 * pi * r1},
          {pole, 1 / (2 * pi), 1, cplx(r2, 0), 0.0, 2 * pi * r2},
          {pole, -1 / (2 * pi), 1, cplx(r2, 0), 0.0, 2 * pi * r2}},
         "infinitely many more poles in the view accumulate at 0",
         "",
         5},
        // 1/sin z: a simple pole at 0 with residue 1/B, and -1 at +-pi, where cos = -1.
        {"1/sin(z) as A/sin(B/z^-1)",
         picture(11, {1, 0}, {1, 0}, {}, -1, 4),
         {{pole, 0, 1, cplx(1, 0), 0.0, 2 * pi}, {pole, pi, 1, cplx(-1, 0), 0.0, -2 * pi}, {pole, -pi, 1, cplx(-1, 0), 0.0, -2 * pi}},
         "infinitely many more poles outside the view"},
        {"z/(1 - z) as 1/(z^-1 - 1)",
         picture(7, {1, 0}, {1, 0}, {}, -1),
         {{zero, 0, 1, none, none, none}, {pole, 1, 1, cplx(-1, 0), 0.0, -2 * pi}},
         "",
         "plotter marks z = 0 non-finite"},
        {"z^4/(1 - z^4): four poles, residue -p/4",
         picture(7, {1, 0}, {1, 0}, {}, -4),
         {{zero, 0, 4, none, none, none},
          {pole, 1, 1, cplx(-0.25, 0), 0.0, -pi / 2},
          {pole, cplx(0, 1), 1, cplx(0, -0.25), pi / 2, 0.0},
          {pole, -1, 1, cplx(0.25, 0), 0.0, pi / 2},
          {pole, cplx(0, -1), 1, cplx(0, 0.25), -pi / 2, 0.0}}},
        // |1/sqrt(z^2)| = 1/|z|: a pole of order 1 that the cuts along the imaginary axis split.
        {"1/sqrt(z^2)", picture(9, {1, 0}, {0, 0}, {}, 2), {{pole, 0, 1, none, none, none, true}}},
        {"sqrt(z - 1)", picture(8, {1, 0}, {1, 0}, {}, 1), {{branch, 1, 0, none, none, none, true}}},
        {"sqrt(z^3 - 8): three branch points on |z| = 2",
         picture(8, {1, 0}, {8, 0}, {}, 3, 2.5f),
         {{branch, 2, 0, none, none, none, true},
          {branch, std::polar(2.0, 2 * pi / 3), 0, none, none, none, true},
          {branch, std::polar(2.0, -2 * pi / 3), 0, none, none, none, true}}},
        {"a pole outside the view", picture(7, {1, 0}, {5, 0}, {}, 1), {}, "1 more pole outside the view"},
        {"the pole at 0 outside the view", shifted(picture(1, {1, 0}, {}, {}, -1), 3), {}, "the pole at 0 lies outside the view"},
        // Degenerate coefficients.
        {"A = 0", picture(7, {0, 0}, {1, 0}, {}, 2), {}, "", "identically zero (A = 0)"},
        {"z^0 is the constant A", picture(1, {2, 0}, {}, {}, 0), {}, "", "the constant 2"},
        {"exp(0 z) is the constant A", picture(2, {2, 0}, {0, 0}, {}, 1), {}, "", "the constant 2"},
        {"exp(Bz) has no zeros", picture(2, {1, 0}, {1, 1}, {}, 1), {}, "", "no zeros and no poles"},
        {"sin(0 z) is zero", picture(3, {1, 0}, {0, 0}, {}, 1), {}, "", "identically zero (B = 0)"},
        {"n = 0, B = 1 divides by 0", picture(7, {1, 0}, {1, 0}, {}, 0), {}, "", "nowhere defined"},
        {"1/sqrt(1 - B) with B = 1", picture(9, {1, 0}, {1, 0}, {}, 0), {}, "", "nowhere defined"},
        {"sqrt(1 - B) with B = 1", picture(8, {1, 0}, {1, 0}, {}, 0), {}, "", "identically zero"},
        {"A/sin(0)", picture(11, {1, 0}, {0, 0}, {}, 3), {}, "", "nowhere defined"},
        {"exp(B z^2) is entire", picture(10, {1, 0}, {1, 0}, {}, -2), {}, "", "plotter marks z = 0 non-finite"},
        {"function 12", picture(12, {1, 0}, {}, {}, 1), {}, "", "not in the catalogue"},
    };
    for (const HandRow& row : rows) {
        SCOPED_TRACE(row.id);
        const Explanation e = explain_picture(row.p, row.limit);
        ASSERT_EQ(e.points.size(), row.points.size()) << explanation_table(e);
        for (std::size_t i = 0; i < row.points.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& want = row.points[i];
            const SpecialPoint& got = e.points[i];
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_NEAR(std::abs(got.z - want.z), 0, 1e-12);
            EXPECT_EQ(got.order.value_or(0), want.order);
            ASSERT_EQ(got.residue.has_value(), want.residue.has_value());
            if (want.residue) {
                EXPECT_NEAR(std::abs(*got.residue - *want.residue), 0, 1e-12);
            }
            ASSERT_EQ(got.loop_conjugate.has_value(), want.conjugate.has_value());
            ASSERT_EQ(got.loop_swapped.has_value(), want.swapped.has_value());
            if (want.conjugate) {
                EXPECT_NEAR(*got.loop_conjugate, *want.conjugate, 1e-12);
            }
            if (want.swapped) {
                EXPECT_NEAR(*got.loop_swapped, *want.swapped, 1e-12);
            }
            EXPECT_EQ(!got.cut.empty(), want.cut);
        }
        if (*row.more) {
            EXPECT_TRUE(contains(e.more, row.more)) << e.more;
        } else {
            EXPECT_EQ(e.more, "");
        }
        EXPECT_TRUE(contains(all_notes(e), row.note)) << all_notes(e);
    }
}

TEST(ExplainPicture, WhatButtonTwoMeasuresFollowsTheRepresentation) {
    struct Row {
        int32_t representation;
        Measures measures;
        const char* note;
    };
    const Row rows[] = {
        {0, Measures::nothing, "draws w itself"},   {1, Measures::conjugate, "conjugate column"},
        {2, Measures::swapped, "swapped column"},   {3, Measures::nothing, "unit arrows"},
        {5, Measures::nothing, "unit arrows"},      {9, Measures::nothing, "draws no vectors"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.representation);
        const Explanation e = explain_picture(picture(7, {1, 0}, {0, 0}, {}, 1, 2, row.representation));
        EXPECT_EQ(e.measures, row.measures);
        EXPECT_TRUE(contains(all_notes(e), row.note)) << all_notes(e);
        // The predictions themselves do not depend on the representation in force.
        ASSERT_EQ(e.points.size(), 1u);
        EXPECT_NEAR(*e.points[0].loop_swapped, 2 * pi, 1e-12);
    }
}

// ---------------------------------------------------------------------------------------------
// Random coefficients and views, checked against numbers explain_picture does not compute

// The meromorphic catalogue functions in double precision, written from their formulas.
cplx power_of(cplx z, int32_t n) {
    cplx r = 1;
    for (int32_t i = 0; i < std::abs(n); ++i) r *= z;
    return n < 0 ? 1.0 / r : r;
}

cplx f_double(const ParamSet& p, cplx z) {
    const cplx a(p.coef_a.re, p.coef_a.im), b(p.coef_b.re, p.coef_b.im);
    switch (p.function_id) {
        case 1: return a * power_of(z, p.power_n);
        case 2: return a * std::exp(b * z);
        case 3: return a * std::sin(b * z);
        case 4: return a * std::cos(b * z);
        case 7: return a / (power_of(z, p.power_n) - b);
        case 10: return a * std::exp(b / power_of(z, p.power_n));
        case 11: return a / std::sin(b / power_of(z, p.power_n));
    }
    return 0;
}

bool meromorphic(int32_t function) {
    return function == 1 || function == 2 || function == 3 || function == 4 || function == 7 || function == 10 ||
           function == 11;
}

struct Integral {
    cplx value;
    double size;  // the integral of |f| |dz|: the scale of the rounding in `value`
};

// The integral of f dz round the circle |z - c| = r, counter-clockwise, by the trapezoid rule,
// which converges geometrically for a periodic analytic integrand.
Integral circle_integral(const ParamSet& p, cplx c, double r, int points) {
    Integral out{0, 0};
    for (int i = 0; i < points; ++i) {
        const cplx e = std::polar(1.0, 2 * pi * i / points);
        const cplx term = f_double(p, c + r * e) * (cplx(0, 1) * r * e) * (2 * pi / points);
        out.value += term;
        out.size += std::abs(term);
    }
    return out;
}

// The integral of f dz along the segment from z0 to z1, by adaptive Simpson.
void simpson(const ParamSet& p, cplx z0, cplx z1, cplx f0, cplx fm, cplx f1, cplx whole, double tol, int depth,
             Integral& out) {
    const cplx zm = (z0 + z1) / 2.0, h = z1 - z0;
    const cplx fl = f_double(p, (z0 + zm) / 2.0), fr = f_double(p, (zm + z1) / 2.0);
    const cplx left = h / 12.0 * (f0 + 4.0 * fl + fm), right = h / 12.0 * (fm + 4.0 * fr + f1);
    if (depth == 0 || std::abs(left + right - whole) <= 15 * tol) {
        out.value += left + right + (left + right - whole) / 15.0;
        out.size += std::abs(h) / 12.0 * (std::abs(f0) + 4 * std::abs(fl) + 2 * std::abs(fm) + 4 * std::abs(fr) + std::abs(f1));
        return;
    }
    simpson(p, z0, zm, f0, fl, fm, left, tol / 2, depth - 1, out);
    simpson(p, zm, z1, fm, fr, f1, right, tol / 2, depth - 1, out);
}

// The integral of f dz round the border of the view, counter-clockwise, to a tolerance
// relative to the size of f there.
Integral border_integral(const ParamSet& p) {
    const cplx corners[] = {{p.x_min, p.y_min}, {p.x_max, p.y_min}, {p.x_max, p.y_max}, {p.x_min, p.y_max}};
    double scale = 0;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 64; ++i) {
            const cplx z0 = corners[side], z1 = corners[(side + 1) % 4];
            scale += std::abs(f_double(p, z0 + (z1 - z0) * ((i + 0.5) / 64))) * std::abs(z1 - z0) / 64;
        }
    // Panels fine enough that a pole passing close by shows in the first samples of the panel
    // beside it, which adaptive refinement then resolves.
    constexpr int panels = 1024;
    Integral out{0, 0};
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < panels; ++i) {
            const cplx a = corners[side], b = corners[(side + 1) % 4];
            const cplx z0 = a + (b - a) * (double(i) / panels), z1 = a + (b - a) * (double(i + 1) / panels);
            const cplx zm = (z0 + z1) / 2.0;
            const cplx f0 = f_double(p, z0), fm = f_double(p, zm), f1 = f_double(p, z1);
            simpson(p, z0, z1, f0, fm, f1, (z1 - z0) / 6.0 * (f0 + 4.0 * fm + f1), 1e-12 * scale / panels, 30, out);
        }
    return out;
}

// The plotter's own closed path: u dx + v dy from eval_field in the representation given,
// weighted 1/4, 1/2, 1/4 per segment, round a regular polygon of `sides` about c.
struct PlotterLoop {
    double value = 0;
    double size = 0;  // the sum of the terms' magnitudes
};
PlotterLoop plotter_loop(cplx c, double r, int32_t representation, int sides) {
    params.representation = representation;
    PlotterLoop out;
    auto sample = [](cplx z) { return eval_field(static_cast<float>(z.real()), static_cast<float>(z.imag())); };
    for (int i = 0; i < sides; ++i) {
        const cplx p = c + std::polar(r, 2 * pi * i / sides), q = c + std::polar(r, 2 * pi * (i + 1) / sides);
        const FieldSample sp = sample(p), sm = sample((p + q) / 2.0), sq = sample(q);
        const double tx = 0.25 * (sp.u + 2.0 * sm.u + sq.u) * (q - p).real();
        const double ty = 0.25 * (sp.v + 2.0 * sm.v + sq.v) * (q - p).imag();
        out.value += tx + ty;
        out.size += std::fabs(tx) + std::fabs(ty);
    }
    return out;
}

// log10 of |f(p + eps)| / |f(p + 10 eps)| from the plotter's eval_field: about -k at a zero of
// order k, +k at a pole of order k.
double decay_slope(const ParamSet& p, cplx at, double eps) {
    params = p;
    params.representation = 0;
    const cplx direction = std::polar(1.0, 0.37);
    auto size = [&](cplx z) {
        return static_cast<double>(eval_field(static_cast<float>(z.real()), static_cast<float>(z.imag())).magnitude);
    };
    return std::log10(size(at + eps * direction) / size(at + 10 * eps * direction));
}

double border_distance(const ParamSet& p, cplx z) {
    return std::min({z.real() - p.x_min, p.x_max - z.real(), z.imag() - p.y_min, p.y_max - z.imag()});
}

class ExplainAgainstThePlotter : public testing::Test {
protected:
    void SetUp() override { reset_state(); }
    void TearDown() override { reset_state(); }
};

// A view around the origin, or one that keeps at least 0.5 away from it.
void random_view(std::mt19937& rng, ParamSet& p, bool around_origin) {
    std::uniform_real_distribution<double> u(0, 1);
    if (around_origin) {
        p.x_min = static_cast<float>(-1 - 2 * u(rng));
        p.x_max = static_cast<float>(1 + 2 * u(rng));
        p.y_min = static_cast<float>(-1 - 2 * u(rng));
        p.y_max = static_cast<float>(1 + 2 * u(rng));
        return;
    }
    const cplx centre = std::polar(1.5 + 1.5 * u(rng), 2 * pi * u(rng));
    const double hx = 0.3 + 0.4 * u(rng), hy = 0.3 + 0.4 * u(rng);
    p.x_min = static_cast<float>(centre.real() - hx);
    p.x_max = static_cast<float>(centre.real() + hx);
    p.y_min = static_cast<float>(centre.imag() - hy);
    p.y_max = static_cast<float>(centre.imag() + hy);
}

ComplexParam random_coefficient(std::mt19937& rng, double low, double high) {
    std::uniform_real_distribution<double> u(0, 1);
    const cplx c = std::polar(low + (high - low) * u(rng), 2 * pi * u(rng) - pi);
    return {static_cast<float>(c.real()), static_cast<float>(c.imag())};
}

// True when a special point lies within `band` of the view's border, inside or outside: the
// border integral would pass right by it.
bool point_near_border(const ParamSet& p, double band) {
    ParamSet wide = p;
    wide.x_min -= static_cast<float>(band);
    wide.x_max += static_cast<float>(band);
    wide.y_min -= static_cast<float>(band);
    wide.y_max += static_cast<float>(band);
    for (const SpecialPoint& s : explain_picture(wide, 2000).points)
        if (std::fabs(border_distance(p, s.z)) < band) return true;
    return false;
}

TEST_F(ExplainAgainstThePlotter, RandomCoefficientsEveryFunctionEveryPower) {
    std::mt19937 rng(20240613);
    std::uniform_real_distribution<double> u(0, 1);
    constexpr std::size_t limit = 1000;
    int border_checks = 0;
    for (int32_t function = 1; function <= 11; ++function)
        for (int32_t n = -4; n <= 4; ++n)
            for (int trial = 0; trial < 3; ++trial) {
                ParamSet p = picture(function, random_coefficient(rng, 0.2, 2),
                                     random_coefficient(rng, 0.3, function == 10 ? 1 : 2),
                                     random_coefficient(rng, 0, 1.5), n);
                // exp(B/z^n) stays tame on a border at least 1 from 0; the poles of A/sin(B/z^n)
                // for n > 0 gather at 0, which a finite check must keep out of the view.
                const bool around = function == 10 ? true : function == 11 && n > 0 ? false : trial != 1;
                for (int attempt = 0; attempt < 20; ++attempt) {
                    random_view(rng, p, around);
                    if (!point_near_border(p, 0.01)) break;
                }
                const Explanation e = explain_picture(p, limit);
                SCOPED_TRACE(testing::Message() << "function " << function << ", A = " << p.coef_a.re << "+" << p.coef_a.im
                                                << "i, B = " << p.coef_b.re << "+" << p.coef_b.im << "i, S = " << p.shift.re
                                                << "+" << p.shift.im << "i, n = " << n << ", view " << p.x_min << ".." << p.x_max << " x "
                                                << p.y_min << ".." << p.y_max << ", " << e.points.size()
                                                << " points; more: " << e.more);
                ASSERT_LT(e.points.size(), limit);

                cplx sum = 0;
                for (std::size_t i = 0; i < e.points.size(); ++i) {
                    const SpecialPoint& s = e.points[i];
                    SCOPED_TRACE(i);
                    EXPECT_GE(border_distance(p, s.z), -1e-6) << "listed but outside the view";
                    double gap = border_distance(p, s.z);
                    for (std::size_t j = 0; j < e.points.size(); ++j)
                        if (j != i) gap = std::min(gap, std::abs(e.points[j].z - s.z));
                    ASSERT_GT(gap, 0) << "listed twice, or on the border";
                    const double r = s.kind == PointKind::essential ? 1.0 : std::min(0.4 * gap, 1.0);

                    // Orders through the plotter's own arithmetic.
                    if (s.order) {
                        const double slope = decay_slope(p, s.z, 0.02 * r);
                        const double k = static_cast<double>(*s.order);
                        EXPECT_NEAR(slope, s.kind == PointKind::zero ? -k : k, 0.3) << "order " << k;
                    } else if (s.kind == PointKind::branch_point) {
                        const double slope = decay_slope(p, s.z, 0.02 * r);
                        if (contains(s.remark, "f = 0")) {
                            EXPECT_LT(slope, -0.2);
                        } else {
                            EXPECT_GT(slope, 0.1);
                        }
                    }
                    if (!s.residue) continue;
                    sum += *s.residue;

                    // The residue, from a small circle of the independent f.
                    const Integral around_point = circle_integral(p, s.z, r, 512);
                    EXPECT_NEAR(std::abs(around_point.value - cplx(0, 2 * pi) * *s.residue), 0,
                                1e-9 * around_point.size + 1e-12);

                    // The two loop integrals, from the plotter's own field and path rule.
                    params = p;
                    for (int32_t representation : {1, 2}) {
                        SCOPED_TRACE(representation);
                        const PlotterLoop loop = plotter_loop(s.z, r, representation, 400);
                        const double want = representation == 1 ? *s.loop_conjugate : *s.loop_swapped;
                        EXPECT_NEAR(loop.value, want, 2e-3 * loop.size + 1e-6);
                    }
                }
                if (!meromorphic(function) || contains(e.more, "in the view")) continue;
                // Every singularity in the view is listed: the border integral is 2 pi i times
                // the sum of their residues.
                const Integral border = border_integral(p);
                EXPECT_NEAR(std::abs(border.value - cplx(0, 2 * pi) * sum), 0, 1e-7 * border.size + 1e-9);
                ++border_checks;
            }
    // Guards the guard above: most cases must reach the border check.
    EXPECT_GT(border_checks, 7 * 9 * 3 / 2);
}

// ---------------------------------------------------------------------------------------------
// Families too large to walk

TEST(ExplainPicture, HugeFamiliesAreListedUpToTheLimitAndDescribed) {
    struct Row {
        const char* id;
        ParamSet p;
        std::size_t listed;
        const char* more;
        const char* not_more = "";  // what the "more" text must not say
    };
    ParamSet corner = picture(11, {1, 0}, {-1, -0.5f}, {}, 1);  // a view with 0 at its corner
    corner.x_min = corner.y_min = 0;
    corner.x_max = corner.y_max = 1;
    ParamSet corner_missed = corner;
    corner_missed.coef_b = {-1, 0.5f};  // the poles 1/(k pi B) leave 0 away from the view
    const Row rows[] = {
        {"2^31 - 1 poles on the unit circle", picture(7, {1, 0}, {1, 0}, {}, std::numeric_limits<int32_t>::max()), 40,
         "2147483607 more poles in the view"},
        {"2^31 branch points", picture(9, {1, 0}, {1, 0}, {}, std::numeric_limits<int32_t>::min()), 40,
         "2147483609 more branch points in the view"},
        {"10^30 zeros of sin", picture(3, {1, 0}, {1e30f, 0}, {}, 1), 0, "too dense to list"},
        {"poles of 1/sin(B/z^4) with a huge B", picture(11, {1, 0}, {1e30f, 0}, {}, 4), 1, "too dense to list"},
        {"poles of 1/sin(Bz) on more circles than are counted", picture(11, {1, 0}, {1e30f, 0}, {}, -1, 1000), 40,
         "at least"},
        {"poles gathering at a corner of the view", corner, 40, "accumulate at 0"},
        {"no pole reaches the view's corner", corner_missed, 1, "infinitely many more poles outside the view",
         "in the view"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const Explanation e = explain_picture(row.p, 40);
        EXPECT_EQ(e.points.size(), row.listed) << explanation_table(e);
        EXPECT_TRUE(contains(e.more, row.more)) << e.more;
        if (*row.not_more) {
            EXPECT_FALSE(contains(e.more, row.not_more)) << e.more;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The table and the JSON object

TEST(ExplanationReport, TableOfTwoPoles) {
    Explanation e = explain_picture(picture(7, {0.16f, 0}, {1, 0}, {}, 2, 2, 4));
    e.function = "0.16/(z^2 - 1)";
    EXPECT_EQ(explanation_table(e),
              "0.16/(z^2 - 1)\n"
              "\n"
              "kind  position  order  residue  loop conjugate  loop swapped  Polya field\n"
              "pole  1         1      0.08     0.0000          0.5027        source 0.5027\n"
              "pole  -1        1      -0.08    0.0000          -0.5027       sink 0.5027\n"
              "\n"
              "note: unit arrows divide w by |w|: a closed button-2 path measures no residue here; the loop columns "
              "are for the conjugate and swapped representations\n");
}

TEST(ExplanationReport, JsonCarriesEveryFieldOrNull) {
    ParamSet p = picture(6, {1, 0}, {}, {1, 0}, 1, 2, 2);
    Explanation e = explain_picture(p);
    e.function = "log(z + 1)";
    e.points.push_back(explain_picture(picture(7, {1, 2}, {1, 0}, {}, 1)).points.at(0));  // a pole (1+2i)/(z - 1)
    const nlohmann::json j = nlohmann::json::parse(explanation_json(e));
    EXPECT_EQ(j["function"], "log(z + 1)");
    EXPECT_TRUE(j["more"].is_null());
    EXPECT_EQ(j["measures"], "swapped");
    ASSERT_EQ(j["points"].size(), 3u);
    const nlohmann::json& cut = j["points"][0];
    EXPECT_EQ(cut["kind"], "branch-point");
    EXPECT_EQ(cut["re"], -1.0);
    EXPECT_EQ(cut["im"], 0.0);
    EXPECT_TRUE(cut["order"].is_null());
    EXPECT_TRUE(cut["residue"].is_null());
    EXPECT_TRUE(cut["loop_integral"]["conjugate"].is_null());
    EXPECT_TRUE(cut["loop_integral"]["swapped"].is_null());
    EXPECT_TRUE(contains(cut["cut"].get<std::string>(), "to the left"));
    EXPECT_EQ(j["points"][1]["kind"], "zero");
    EXPECT_EQ(j["points"][1]["order"], 1);
    const nlohmann::json& pole = j["points"][2];
    EXPECT_EQ(pole["kind"], "pole");
    EXPECT_EQ(pole["residue"], nlohmann::json::array({1.0, 2.0}));
    EXPECT_NEAR(pole["loop_integral"]["conjugate"].get<double>(), -4 * pi, 1e-12);
    EXPECT_NEAR(pole["loop_integral"]["swapped"].get<double>(), 2 * pi, 1e-12);
    EXPECT_TRUE(pole["cut"].is_null());
}

TEST(ExplanationReport, PolyaFieldWordsFollowTheSigns) {
    EXPECT_EQ(polya_text({1, 0}), "source 6.283");
    EXPECT_EQ(polya_text({-0.08, 0}), "sink 0.5027");
    EXPECT_EQ(polya_text({0, -1}), "vortex 6.283 counter-clockwise");
    EXPECT_EQ(polya_text({1, 1}), "source 6.283, vortex 6.283 clockwise");
    EXPECT_EQ(polya_text({0, 0}), "neither source nor vortex");
}

}  // namespace
