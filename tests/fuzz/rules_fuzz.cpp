// Fuzz target: the rules that decide whether a parameter set can be drawn, and the field, on
// any parameter set at all, NaN and infinities included.
//
// The first 92 bytes are the 23 fields as stored (missing bytes are 0); the bytes after them
// are plane points at which the field is evaluated. Under UBSan nothing may be undefined: no
// conversion of an unbounded float to an integer, no overflow. A set the rules accept has a
// finite, positive mapping onto a window X11 can make, and every loop bound and point count
// of its sampling fits in 32 bits, and whose view lands on the window. A set they refuse is named
// in one line. Every field sample
// is classified, with the components its status promises.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "field/field.h"
#include "render/geometry.h"
#include "render/plot.h"
#include "render/sampling.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"

namespace {

[[noreturn]] void fail(const char* what, const ParamSet& p) {
    std::fprintf(stderr, "rules_fuzz: %s for the set\n%s", what, format_params(p).c_str());
    std::abort();
}

bool finite_positive(float v) { return std::isfinite(v) && v > 0.0f; }

bool one_line(const Refusal& r) {
    return !r.why.empty() && r.why.find('\n') == std::string::npos && r.field < param_count;
}

void check_geometry(const ParamSet& p, const PlotGeometry& g) {
    if (!finite_positive(g.view_width) || !finite_positive(g.view_height) || !finite_positive(g.aspect))
        fail("an accepted view that is empty or not finite", p);
    if (g.window_width < 1 || g.window_width > max_window_side || g.window_height < 1 ||
        g.window_height > max_window_side)
        fail("an accepted window X11 cannot make", p);
    if (int64_t{g.window_x} != int64_t{p.screen_left} + p.screen_width - 10 - g.window_width)
        fail("the window's right edge is not 10 pixels left of screen_left + screen_width", p);
    if (!finite_positive(g.scale_x) || !finite_positive(g.scale_y) || !finite_positive(g.px_x) ||
        !finite_positive(g.px_y) || !std::isfinite(g.origin_x) || !std::isfinite(g.origin_y))
        fail("an accepted mapping that is not finite and positive", p);
    // As g2 maps, in double from these floats: x_min lands on 0 and x_max on window_width,
    // and the same along y, each within a pixel.
    const double left = double(p.x_min) * g.scale_x + g.origin_x, right = double(p.x_max) * g.scale_x + g.origin_x;
    const double bottom = double(p.y_min) * g.scale_y + g.origin_y, top = double(p.y_max) * g.scale_y + g.origin_y;
    if (!(std::fabs(left) <= 1 && std::fabs(right - g.window_width) <= 1 && std::fabs(bottom) <= 1 &&
          std::fabs(top - g.window_height) <= 1))
        fail("an accepted view whose edges are not drawn on the window's", p);
    if (!finite_positive(g.flow_step) || !finite_positive(g.mean_extent) || g.flow_max_steps < 0)
        fail("an accepted flow step or step limit out of range", p);
}

void check_sampling(const ParamSet& p) {
    const float s = p.grid_step;
    const double count = sample_count(p);
    if (!(count <= INT32_MAX)) fail("an accepted sampling of more points than 32 bits count", p);
    switch (p.sampling_mode) {
        case 1:
            for (const float b : {p.x_min / s, p.x_max / s, p.y_min / s, p.y_max / s})
                if (!index_fits(b)) fail("an accepted grid whose loop bounds leave 32 bits", p);
            break;
        case 2: {
            const float rings = ring_radius_bound(p) / s;
            if (!index_fits(rings)) fail("accepted rings whose count leaves 32 bits", p);
            // Ring k has trunc(ring_steps(k)) + 1 points; the last ring has the most.
            const int64_t last = trunc_index(rings) + 1;
            for (const int64_t k : {int64_t{0}, last / 2, last})
                if (!index_fits(ring_steps(k, s))) fail("an accepted ring whose point count leaves 32 bits", p);
            break;
        }
        case 3:
            if (!index_fits((p.x_max - p.x_min) / s) || !index_fits((p.y_max - p.y_min) / s))
                fail("accepted random sampling whose counts leave 32 bits", p);
            break;
        default: break;
    }
}

void check_sample(const ParamSet& p, float x, float y) {
    const FieldSample f = eval_field(x, y);
    switch (f.status) {
        case status_non_finite:
        case status_zero:
            if (f.u != 0.0f || f.v != 0.0f || f.magnitude != 0.0f) fail("a dot sample with a vector", p);
            return;
        case status_regular:
            if (p.representation >= 0 && p.representation <= 2 &&
                !(std::isfinite(f.u) && std::isfinite(f.v) && finite_positive(f.magnitude)))
                fail("a regular sample with a vector that is not finite", p);
            if (p.representation >= 3 && p.representation <= 5 && !(f.magnitude == p.coef_a.re))
                fail("a unit sample whose length is not Re A", p);
            return;
        default: fail("a sample of no known status", p);
    }
}

// Pictures of up to this many samples are drawn; larger ones only slow the search down.
constexpr double max_drawn_samples = 2000;

// Every point handed to g2 lands within what X11 carries (16-bit coordinates, the window's y
// turned upside down), and every dot radius within what g2 converts to int.
void check_drawing(const ParamSet& p) {
    const double w = geometry.window_width, h = geometry.window_height;
    auto device_ok = [&](double x, double y) {
        const double dx = x * geometry.scale_x + geometry.origin_x, dy = y * geometry.scale_y + geometry.origin_y;
        const double row = h - 1 - dy;
        return dx >= -32768 && dx <= 32767 && row >= -32768 && row <= 32767;
    };
    for (const G2Call& c : fake_g2::log) {
        std::size_t points = 0;
        if (c.name == "g2_line" || c.name == "g2_filled_rectangle") points = 2;
        if (c.name == "g2_move" || c.name == "g2_line_to" || c.name == "g2_plot" || c.name == "g2_string" ||
            c.name == "g2_filled_circle")
            points = 1;
        if (c.name == "g2_filled_triangle") points = 3;
        for (std::size_t i = 0; i < points; ++i)
            if (!device_ok(c.args[2 * i], c.args[2 * i + 1])) fail(("a point beyond X11's range in " + c.name).c_str(), p);
        if (c.name == "g2_filled_circle" &&
            !(std::fabs(c.args[2]) * std::max(geometry.scale_x, geometry.scale_y) <= std::hypot(w, h) + 2 * 32767))
            fail("a dot radius beyond the window's reach", p);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ParamSet p{};
    std::memcpy(&p, data, std::min(size, sizeof p));

    PlotGeometry g{};
    const Refusal geometry_refusal = derive_geometry(p, g);
    sample_count(p);  // defined for any set
    if (!geometry_refusal.why.empty()) {
        if (!one_line(geometry_refusal)) fail("a refusal that is not one line naming a field", p);
    } else {
        check_geometry(p, g);
        const Refusal sampling_refusal = sampling_problem(p);
        if (!sampling_refusal.why.empty()) {
            if (!one_line(sampling_refusal)) fail("a refusal that is not one line naming a field", p);
        } else {
            check_sampling(p);
            if (sample_count(p) <= max_drawn_samples) {
                params = p;
                geometry = g;
                fake_g2::reset();
                draw_plot();
                check_drawing(p);
            }
        }
    }

    // The field at the points after the set; the view's corners and centre when there are none.
    params = p;
    if (size <= sizeof p) {
        for (const float x : {p.x_min, p.x_max, 0.5f * p.x_min + 0.5f * p.x_max})
            for (const float y : {p.y_min, p.y_max, 0.5f * p.y_min + 0.5f * p.y_max}) check_sample(p, x, y);
    }
    for (std::size_t at = sizeof p; at + 8 <= size; at += 8) {
        float xy[2];
        std::memcpy(xy, data + at, sizeof xy);
        check_sample(p, xy[0], xy[1]);
    }
    return 0;
}
