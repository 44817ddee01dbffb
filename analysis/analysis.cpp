// The special points of the catalogue in closed form.
//
// Each catalogue function is a short case analysis (explain_function, at the bottom) over a
// few kinds of families: a single point; the |n| roots of z^n = c, equally spaced on a
// circle; the zeros of sin and cos, equally spaced on a line; and, for A/sin(B/z^n), one
// circle of roots for every integer k. A family is never walked point by point over the
// plane: which of its points lie in the view follows from the arcs of its circle, or the
// segment of its line, that the view cuts out, so a circle of 2^31 roots or a line of 10^30
// zeros costs the same as one of four. Only the points listed are made one by one, and the
// per-circle family stops after a fixed number of circles.
//
// The cuts are those of the principal branches the plotter uses: the square root and the
// logarithm jump where their argument is real and not positive.
#include "analysis/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

using cplx = std::complex<double>;

constexpr double pi = 3.14159265358979323846;
constexpr double exact_count_limit = 1e15;  // beyond this a count of points is no longer exact in a double
constexpr int64_t circle_limit = 20000;     // circles of A/sin(B/z^n) examined, at most

// ---------------------------------------------------------------------------------------------
// Numbers as people read them

std::string printf_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A counted number of points: exact while a double holds it, otherwise its size.
std::string count_text(double count) {
    return count < exact_count_limit ? printf_text("%.0f", count) : printf_text("about %.3g", count);
}

// "1 more pole", "3 more poles".
std::string more_of(double count, const std::string& noun) {
    return count_text(count) + " more " + noun + (count == 1 ? "" : "s");
}

// ---------------------------------------------------------------------------------------------
// The view

struct View {
    double x0, x1, y0, y1;
    double tol;  // points this close outside an edge still count as inside, plane units
};

bool inside(const View& v, cplx z) {
    return z.real() >= v.x0 - v.tol && z.real() <= v.x1 + v.tol && z.imag() >= v.y0 - v.tol && z.imag() <= v.y1 + v.tol;
}

// Distance from 0 to the nearest and to the farthest point of the view.
double nearest_distance(const View& v) {
    const double dx = v.x0 > 0 ? v.x0 : v.x1 < 0 ? -v.x1 : 0;
    const double dy = v.y0 > 0 ? v.y0 : v.y1 < 0 ? -v.y1 : 0;
    return std::hypot(dx, dy);
}
double farthest_distance(const View& v) {
    return std::hypot(std::max(std::fabs(v.x0), std::fabs(v.x1)), std::max(std::fabs(v.y0), std::fabs(v.y1)));
}

// Parts far below the size of the number are rounding left over from the polar form.
cplx tidy(cplx z) {
    const double size = std::abs(z), floor = size * 1e-14;
    return {std::fabs(z.real()) < floor ? 0.0 : z.real(), std::fabs(z.imag()) < floor ? 0.0 : z.imag()};
}

// ---------------------------------------------------------------------------------------------
// Building the explanation

struct Context {
    View view;
    std::size_t limit;
    Explanation out;
    std::vector<std::string> more;
    bool room() const { return out.points.size() < limit; }
};

SpecialPoint point(PointKind kind, cplx z) {
    SpecialPoint s{};
    s.kind = kind;
    s.z = tidy(z);
    return s;
}

SpecialPoint zero_at(cplx z, int64_t order) {
    SpecialPoint s = point(PointKind::zero, z);
    s.order = order;
    return s;
}

void set_residue(SpecialPoint& s, cplx residue) {
    s.residue = tidy(residue);
    s.loop_conjugate = loop_conjugate(*s.residue);
    s.loop_swapped = loop_swapped(*s.residue);
}

SpecialPoint pole_at(cplx z, int64_t order, cplx residue) {
    SpecialPoint s = point(PointKind::pole, z);
    s.order = order;
    set_residue(s, residue);
    return s;
}

// "12 more poles in the view, past the limit of 40 listed".
std::string unlisted(const Context& c, double count, const std::string& noun) {
    return more_of(count, noun) + " in the view, past the limit of " + std::to_string(c.limit) + " listed";
}

// One point, listed if it lies in the view; otherwise the "more" text says where it is.
void single(Context& c, const SpecialPoint& s, const char* what) {
    if (!inside(c.view, s.z))
        c.more.push_back(std::string(what) + " at " + complex_text(s.z) + " lies outside the view");
    else if (c.room())
        c.out.points.push_back(s);
    else
        c.more.push_back(std::string(what) + " at " + complex_text(s.z) + " is past the limit of " +
                         std::to_string(c.limit) + " listed");
}

// The points radius * e^(i (theta0 + j step)), j = 0 .. count - 1.
struct Circle {
    double radius;
    double theta0;
    double step;
    int64_t count;
};

// The |n| roots of z^n = c (c not 0, n not 0), for either sign of n.
Circle roots_of(cplx c, int64_t n) {
    const int64_t count = n < 0 ? -n : n;
    return {std::exp(std::log(std::abs(c)) / static_cast<double>(n)), std::arg(c) / static_cast<double>(n),
            2 * pi / static_cast<double>(count), count};
}

// The angular intervals [a, b] (a < b, b - a <= 2 pi) of the circle |z| = r inside the view;
// one interval [-pi, pi] when the whole circle is.
std::vector<std::pair<double, double>> arcs_in_view(const View& v, double r) {
    std::vector<double> cuts{-pi, pi};
    for (double x : {v.x0, v.x1})
        if (std::fabs(x) <= r) {
            const double a = std::acos(x / r);
            cuts.insert(cuts.end(), {a, -a});
        }
    for (double y : {v.y0, v.y1})
        if (std::fabs(y) <= r) {
            const double a = std::asin(y / r);
            cuts.insert(cuts.end(), {a, a >= 0 ? pi - a : -pi - a});
        }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> arcs;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i], b = cuts[i + 1];
        if (!(b > a) || !inside(v, std::polar(r, (a + b) / 2))) continue;
        if (!arcs.empty() && arcs.back().second == a)
            arcs.back().second = b;
        else
            arcs.push_back({a, b});
    }
    // An arc across the negative real axis was split at -pi and pi.
    if (arcs.size() >= 2 && arcs.front().first == -pi && arcs.back().second == pi) {
        arcs.back().second = arcs.front().second + 2 * pi;
        arcs.erase(arcs.begin());
    }
    return arcs;
}

// Walks the points of `circle` inside the view: lists them while there is room, through
// `make` (which gets the point and its index j), and returns how many lie inside.
template <typename Make>
int64_t circle_points(Context& c, const Circle& circle, Make make) {
    if (!(circle.radius > 0) || !std::isfinite(circle.radius)) return 0;
    const int64_t count = circle.count;
    auto index = [&](int64_t j) { return ((j % count) + count) % count; };
    auto at = [&](int64_t j) { return std::polar(circle.radius, circle.theta0 + static_cast<double>(index(j)) * circle.step); };
    // The index spans, in 0 .. count - 1, of the points on each arc.
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const auto& [a, b] : arcs_in_view(c.view, circle.radius)) {
        if (b - a >= 2 * pi) {
            spans = {{0, count - 1}};
            break;
        }
        // Half a step of slack on either side, then the ends are held to the view itself: a
        // point on an edge counts however the angles round. A point the slack takes from a
        // neighbouring arc is in the view too, and the merge below counts it once.
        int64_t lo = static_cast<int64_t>(std::ceil((a - circle.theta0) / circle.step - 0.5));
        int64_t hi = static_cast<int64_t>(std::floor((b - circle.theta0) / circle.step + 0.5));
        while (lo <= hi && !inside(c.view, at(lo))) ++lo;
        while (hi >= lo && !inside(c.view, at(hi))) --hi;
        if (hi < lo) continue;
        if (hi - lo + 1 >= count) {
            spans = {{0, count - 1}};
            break;
        }
        const int64_t first = index(lo), last = first + (hi - lo);
        if (last < count) {
            spans.push_back({first, last});
        } else {
            spans.push_back({first, count - 1});
            spans.push_back({0, last - count});
        }
    }
    std::sort(spans.begin(), spans.end());
    int64_t total = 0, covered = -1;  // indices up to `covered` are counted
    for (auto [lo, hi] : spans) {
        lo = std::max(lo, covered + 1);
        if (hi < lo) continue;
        total += hi - lo + 1;
        covered = hi;
        for (int64_t j = lo; j <= hi && c.room(); ++j) c.out.points.push_back(make(at(j), j));
    }
    return total;
}

// The |n| roots of z^n = value as one family: listed, then counted in the "more" text.
template <typename Make>
void root_family(Context& c, cplx value, int64_t n, const char* noun, Make make) {
    const std::size_t before = c.out.points.size();
    const Circle circle = roots_of(value, n);
    const int64_t in_view = circle_points(c, circle, make);
    const int64_t listed = static_cast<int64_t>(c.out.points.size() - before);
    if (in_view > listed) c.more.push_back(unlisted(c, double(in_view - listed), noun));
    if (circle.count > in_view) c.more.push_back(more_of(double(circle.count - in_view), noun) + " outside the view");
}

// The points start + k * step for every integer k (the zeros of sin and cos): the view cuts a
// segment out of their line; listed are up to `limit` consecutive ones from its middle.
void line_family(Context& c, cplx start, cplx step, const char* noun, int64_t order) {
    double t0 = -INFINITY, t1 = INFINITY;  // the line's parameter range inside the view
    const std::pair<double, double> sides[] = {{c.view.x0 - c.view.tol, c.view.x1 + c.view.tol},
                                               {c.view.y0 - c.view.tol, c.view.y1 + c.view.tol}};
    const double origin[] = {start.real(), start.imag()}, direction[] = {step.real(), step.imag()};
    for (int axis = 0; axis < 2; ++axis) {
        const auto [lo, hi] = sides[axis];
        if (direction[axis] == 0) {
            if (origin[axis] < lo || origin[axis] > hi) t0 = INFINITY;
            continue;
        }
        double a = (lo - origin[axis]) / direction[axis], b = (hi - origin[axis]) / direction[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    const std::string spacing = printf_text("%.6g", std::abs(step));
    const std::string outside = std::string("infinitely many more ") + noun + "s outside the view, " + spacing +
                                " apart on the line through " + complex_text(tidy(start)) + " and " +
                                complex_text(tidy(start + step));
    const double k0 = std::ceil(t0), k1 = std::floor(t1);
    if (!(k1 >= k0)) {
        c.more.push_back(outside);
        return;
    }
    const double count = k1 - k0 + 1;
    // Beyond 2^52 consecutive k are no longer distinct doubles.
    if (count > exact_count_limit || std::max(std::fabs(k0), std::fabs(k1)) > 0x1p52) {
        c.more.push_back(count_text(count) + " " + noun + "s in the view, " + spacing + " apart: too dense to list");
        c.more.push_back(outside);
        return;
    }
    auto at = [&](double k) { return start + k * step; };
    double lo = k0, hi = k1;
    while (lo <= hi && !inside(c.view, at(lo))) ++lo;
    while (hi >= lo && !inside(c.view, at(hi))) --hi;
    const double in_view = hi >= lo ? hi - lo + 1 : 0;
    const double room = static_cast<double>(c.limit - std::min(c.limit, c.out.points.size()));
    const double shown = std::min(room, in_view);
    const double first = lo + std::floor((in_view - shown) / 2);
    for (double i = 0; i < shown; ++i) c.out.points.push_back(zero_at(at(first + i), order));
    if (in_view > shown) c.more.push_back(unlisted(c, in_view - shown, noun));
    c.more.push_back(outside);
}

// ---------------------------------------------------------------------------------------------
// Notes shared by several functions

void whole_plane(Context& c, const std::string& note) { c.out.notes.push_back(note); }

void identically_zero(Context& c, const std::string& why) {
    whole_plane(c, "f is identically zero (" + why + "): no special points");
}

void constant(Context& c, cplx value, const std::string& why) {
    if (value == cplx(0, 0)) return identically_zero(c, why);
    whole_plane(c, "f is the constant " + complex_text(tidy(value)) + " (" + why + "): no special points");
}

void nowhere_defined(Context& c, const std::string& why) {
    whole_plane(c, "f is nowhere defined (" + why + "): the plotter marks every sample non-finite");
}

// z^n with n < 0, or B / z^n with n > 0, is 1/0 at z = 0 in the plotter's arithmetic, so it
// marks the point non-finite even where f has a finite limit there.
void plotter_marks_origin(Context& c, const char* limit) {
    if (inside(c.view, 0))
        c.out.notes.push_back(std::string("the plotter marks z = 0 non-finite (it forms 1/0 on the way), though f -> ") +
                              limit + " there");
}

constexpr const char* cut_note = "a closed path that crosses a cut measures no residue: the principal branch jumps there";

// Where z^n - B is real and not positive: the cut of sqrt(z^n - B) and 1/sqrt(z^n - B), the
// curves z^n = B - t for t >= 0.
std::string root_cut_text(cplx b, int64_t n) {
    const int64_t m = n < 0 ? -n : n;
    if (b == cplx(0, 0))
        return m == 1 ? "the negative real axis from 0"
                      : std::to_string(m) + " rays from 0 at the angles (2k+1) pi/" + std::to_string(m);
    if (n == 1) return "the ray from " + complex_text(b) + " to the left, parallel to the real axis";
    if (n == -1) return "the arc z = 1/(B - t), t >= 0, from " + complex_text(tidy(1.0 / b)) + " to 0";
    return "the " + std::to_string(m) + " curves z^n = B - t, t >= 0, from the branch points to " +
           (n > 0 ? "infinity" : "0");
}

// ---------------------------------------------------------------------------------------------
// The catalogue

struct Coefficients {
    cplx a, b, s;
    int64_t n;
};

void power(Context& c, const Coefficients& k) {  // A z^n
    if (k.n == 0) return constant(c, k.a, "n = 0");
    if (k.n > 0) return single(c, zero_at(0, k.n), "the zero");
    single(c, pole_at(0, -k.n, k.n == -1 ? k.a : 0), "the pole");
}

void sine(Context& c, const Coefficients& k, bool cosine) {  // A sin(Bz), A cos(Bz)
    if (k.b == cplx(0, 0)) return constant(c, cosine ? k.a : 0, "B = 0");
    const cplx step = pi / k.b;
    line_family(c, cosine ? step / 2.0 : 0, step, "zero", 1);
}

void square_root(Context& c) {  // A sqrt(z)
    SpecialPoint s = point(PointKind::branch_point, 0);
    s.cut = "the negative real axis from 0";
    s.remark = "f = 0 here";
    single(c, s, "the branch point");
    c.out.notes.push_back(cut_note);
}

void logarithm(Context& c, const Coefficients& k) {  // A log(z + S)
    SpecialPoint s = point(PointKind::branch_point, -k.s);
    s.cut = "the ray from " + complex_text(s.z) + " to the left, parallel to the real axis";
    s.remark = "f -> infinity here";
    single(c, s, "the branch point");
    single(c, zero_at(1.0 - k.s, 1), "the zero");
    c.out.notes.push_back(cut_note);
}

void pole_of_power(Context& c, const Coefficients& k) {  // A / (z^n - B)
    if (k.n == 0) {
        if (k.b == cplx(1, 0)) return nowhere_defined(c, "n = 0 and B = 1: A/0");
        return constant(c, k.a / (1.0 - k.b), "n = 0");
    }
    if (k.n < 0) {
        // A z^m / (1 - B z^m) with m = -n: a zero of order m at 0.
        single(c, zero_at(0, -k.n), "the zero");
        plotter_marks_origin(c, "0");
        if (k.b == cplx(0, 0)) return;
    } else if (k.b == cplx(0, 0)) {
        return single(c, pole_at(0, k.n, k.n == 1 ? k.a : 0), "the pole");
    }
    // Simple poles at the roots p of p^n = B; the derivative of z^n - B there is n p^(n-1) = n B / p.
    const double n = static_cast<double>(k.n);
    root_family(c, k.b, k.n, "pole", [&](cplx p, int64_t) { return pole_at(p, 1, k.a * p / (n * k.b)); });
}

// A sqrt(z^n - B) (reciprocal false) and A / sqrt(z^n - B) (reciprocal true).
void root_of_power(Context& c, const Coefficients& k, bool reciprocal) {
    if (k.n == 0) {
        const cplx root = std::sqrt(1.0 - k.b);
        if (reciprocal && root == cplx(0, 0)) return nowhere_defined(c, "n = 0 and B = 1: A/0");
        return constant(c, reciprocal ? k.a / root : k.a * root, "n = 0");
    }
    const int64_t m = k.n < 0 ? -k.n : k.n;
    // At 0 when z^n - B has a zero (n > 0, B = 0) or a pole (n < 0) there: |f| grows or falls
    // like |z|^(m/2). For even m the branches are single-valued there and the point is a zero
    // or a pole of order m/2; for odd m it is a branch point. The cuts end there either way.
    if (k.n < 0 || k.b == cplx(0, 0)) {
        const bool vanishes = (k.n > 0) != reciprocal;
        SpecialPoint s = point(m % 2 == 0 ? (vanishes ? PointKind::zero : PointKind::pole) : PointKind::branch_point, 0);
        if (m % 2 == 0) s.order = m / 2;
        s.cut = root_cut_text(k.b, k.n);
        if (m % 2 != 0) s.remark = vanishes ? "f = 0 here" : "f -> infinity here";
        if (k.b != cplx(0, 0)) s.cut = k.n > 0 ? s.cut : "the cuts from the branch points end here";
        single(c, s, m % 2 == 0 ? (vanishes ? "the zero" : "the pole") : "the branch point");
        if (k.n < 0 && vanishes) plotter_marks_origin(c, "0");
    }
    if (k.b != cplx(0, 0)) {
        const std::string cut = root_cut_text(k.b, k.n);
        root_family(c, k.b, k.n, "branch point", [&](cplx p, int64_t) {
            SpecialPoint s = point(PointKind::branch_point, p);
            s.cut = cut;
            s.remark = reciprocal ? "f -> infinity here" : "f = 0 here";
            return s;
        });
    }
    c.out.notes.push_back(cut_note);
}

void exp_pole(Context& c, const Coefficients& k) {  // A exp(B / z^n)
    if (k.n == 0) return constant(c, k.a * std::exp(k.b), "n = 0");
    if (k.b == cplx(0, 0)) {
        constant(c, k.a, "B = 0");
        return plotter_marks_origin(c, "A");
    }
    if (k.n < 0) {
        c.out.notes.push_back("A exp(B z^m) with m = -n has no zeros and no poles in the plane");
        return plotter_marks_origin(c, "A");
    }
    // exp(B / z^n) = sum B^j z^(-nj) / j!: only n = 1, j = 1 reaches z^-1.
    SpecialPoint s = point(PointKind::essential, 0);
    set_residue(s, k.n == 1 ? k.a * k.b : 0);
    single(c, s, "the essential singularity");
}

// A / sin(B / z^n): simple poles where B / z^n = k pi, k a non-zero integer, that is at the
// roots of z^n = B / (k pi), one circle of |n| of them for every k. With g = sin(B z^-n),
// g'(p) = cos(k pi) (-n B p^(-n-1)) = (-1)^k (-n k pi / p), so the residue is
// (-1)^(k+1) A p / (n k pi), for either sign of n. For n > 0 the circles shrink to 0 as |k|
// grows, for n < 0 they grow without bound and 0 itself is a pole of order -n.
void inv_sin_pole(Context& c, const Coefficients& k) {
    if (k.b == cplx(0, 0)) return nowhere_defined(c, "B = 0: A/sin(0)");
    if (k.n == 0) return constant(c, k.a / std::sin(k.b), "n = 0");
    const double n = static_cast<double>(k.n);
    bool accumulates = false;  // infinitely many poles in the view, gathering at 0
    double reach = 0;          // with 0 in the view: circles smaller than this meet it as the cone it spans from 0
    if (k.n > 0) {
        SpecialPoint s = point(PointKind::essential, 0);
        s.remark = "the poles accumulate here: not an isolated singularity, no residue";
        single(c, s, "the accumulation point of the poles");
        if (inside(c.view, 0)) {
            // Near 0 the view is the cone it spans from 0; a small circle meets it where any circle
            // below the nearest edge that misses 0 does.
            reach = INFINITY;
            for (double e : {c.view.x0, c.view.x1, c.view.y0, c.view.y1})
                if (std::fabs(e) > c.view.tol) reach = std::min(reach, std::fabs(e));
            Context probe{c.view, 0, {}, {}};
            for (double sign : {1.0, -1.0}) {
                Circle small = roots_of(sign * k.b, k.n);
                small.radius = reach / 2;
                accumulates = accumulates || circle_points(probe, small, [](cplx, int64_t) { return SpecialPoint{}; }) > 0;
            }
        }
    } else {
        single(c, pole_at(0, -k.n, k.n == -1 ? k.a / k.b : 0), "the pole");
    }
    // |k| for which the circle's radius (|B| / (|k| pi))^(1/n) lies between the view's nearest
    // and farthest distance from 0.
    const double near = nearest_distance(c.view), far = farthest_distance(c.view);
    auto k_for_radius = [&](double r) { return std::exp(std::log(std::abs(k.b)) - std::log(pi) - n * std::log(r)); };
    double k_lo = std::max(1.0, std::floor(k_for_radius(k.n > 0 ? far : near)));
    // Infinite when 0 is in the view and n > 0; unless the poles accumulate there, the circles
    // below `reach` miss the view.
    double k_hi = std::ceil(k_for_radius(k.n > 0 ? (accumulates ? near : near + reach) : far));
    if (k_lo > exact_count_limit) {
        c.more.push_back("the poles in the view are too dense to list: |k| from " + count_text(k_lo) + " up");
        return;
    }
    std::size_t listed = c.out.points.size();
    double in_view = 0;
    int64_t circles = 0;
    double kk = k_lo;
    for (; kk <= k_hi && circles < circle_limit; ++kk, ++circles) {
        if (accumulates && !c.room()) break;
        for (double sign : {1.0, -1.0}) {
            const double kpi = sign * kk * pi;
            const double parity = std::fmod(kk, 2.0) == 0 ? -1.0 : 1.0;  // (-1)^(k+1)
            in_view += static_cast<double>(circle_points(c, roots_of(k.b / kpi, k.n), [&](cplx p, int64_t) {
                return pole_at(p, 1, parity * k.a * p / (n * kpi));
            }));
        }
    }
    listed = c.out.points.size() - listed;
    if (accumulates)
        c.more.push_back("infinitely many more poles in the view accumulate at 0");
    else if (kk <= k_hi)
        c.more.push_back("at least " + more_of(in_view - static_cast<double>(listed), "pole") +
                         " in the view (counted on the circles |k| < " + count_text(kk) + " only)");
    else if (in_view > static_cast<double>(listed))
        c.more.push_back(unlisted(c, in_view - static_cast<double>(listed), "pole"));
    // Around an origin inside the view every small circle lies in it: then only finitely many
    // poles are outside.
    const bool around_origin = k.n > 0 && c.view.x0 < 0 && c.view.x1 > 0 && c.view.y0 < 0 && c.view.y1 > 0;
    if (around_origin)
        c.more.push_back("finitely many more poles outside the view");
    else
        c.more.push_back(k.n > 0 ? "infinitely many more poles outside the view, on circles that shrink to 0"
                                 : "infinitely many more poles outside the view, on ever larger circles");
}

void explain_function(Context& c, const ParamSet& p) {
    const Coefficients k{{p.coef_a.re, p.coef_a.im}, {p.coef_b.re, p.coef_b.im}, {p.shift.re, p.shift.im}, p.power_n};
    if (p.function_id < 1 || p.function_id > 11) return identically_zero(c, "not in the catalogue");
    if (k.a == cplx(0, 0)) return identically_zero(c, "A = 0");
    switch (p.function_id) {
        case 1: return power(c, k);
        case 2:
            if (k.b == cplx(0, 0)) return constant(c, k.a, "B = 0");
            return c.out.notes.push_back("A exp(B z) has no zeros and no poles in the plane");
        case 3: return sine(c, k, false);
        case 4: return sine(c, k, true);
        case 5: return square_root(c);
        case 6: return logarithm(c, k);
        case 7: return pole_of_power(c, k);
        case 8: return root_of_power(c, k, false);
        case 9: return root_of_power(c, k, true);
        case 10: return exp_pole(c, k);
        case 11: return inv_sin_pole(c, k);
    }
}

// What a closed button-2 path measures in the picture's representation.
void measurement_note(Context& c, int32_t representation) {
    switch (representation) {
        case 1:
            c.out.measures = Measures::conjugate;
            c.out.notes.push_back("button 2 closed with Shift measures the conjugate column: -2 pi * sum Im Res inside, "
                                  "the circulation of the Polya field");
            return;
        case 2:
            c.out.measures = Measures::swapped;
            c.out.notes.push_back("button 2 closed with Shift measures the swapped column: 2 pi * sum Re Res inside, "
                                  "the flux of the Polya field");
            return;
        case 0:
            c.out.notes.push_back("the picture draws w itself: a closed button-2 path measures no residue here; the "
                                  "loop columns are for the conjugate and swapped representations");
            return;
        case 3:
        case 4:
        case 5:
            c.out.notes.push_back("unit arrows divide w by |w|: a closed button-2 path measures no residue here; the "
                                  "loop columns are for the conjugate and swapped representations");
            return;
        default: c.out.notes.push_back("this representation draws no vectors: button 2 measures nothing");
    }
}

}  // namespace

std::string complex_text(std::complex<double> z) {
    const std::string re = printf_text("%.6g", z.real() + 0.0);  // + 0.0 turns -0 into 0
    if (z.imag() == 0) return re;
    std::string im = printf_text("%.6g", z.imag());
    im = im == "1" ? "" : im == "-1" ? "-" : im;
    if (z.real() == 0) return im + "i";
    return re + (im.empty() || im[0] != '-' ? "+" : "") + im + "i";
}

double loop_conjugate(std::complex<double> residue) { return -2 * pi * residue.imag() + 0.0; }  // no -0
double loop_swapped(std::complex<double> residue) { return 2 * pi * residue.real() + 0.0; }

const char* kind_name(PointKind kind) {
    switch (kind) {
        case PointKind::zero: return "zero";
        case PointKind::pole: return "pole";
        case PointKind::branch_point: return "branch-point";
        case PointKind::essential: return "essential";
    }
    return "";
}

Explanation explain_picture(const ParamSet& p, std::size_t limit) {
    Context c{};
    c.limit = limit;
    const double x0 = p.x_min, x1 = p.x_max, y0 = p.y_min, y1 = p.y_max;
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1) && x0 < x1 && y0 < y1)) {
        c.out.notes.push_back("the view is empty: nothing to explain");
        return c.out;
    }
    c.view = {x0, x1, y0, y1, 1e-9 * std::max(x1 - x0, y1 - y0)};
    explain_function(c, p);
    measurement_note(c, p.representation);
    for (const std::string& m : c.more) c.out.more += (c.out.more.empty() ? "" : "; ") + m;
    return c.out;
}
