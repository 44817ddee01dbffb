// Axes and field sampling. Points are produced, evaluated and drawn one at a time; nothing is
// stored, so a dense picture costs no more memory than a sparse one.
#include "render/plot.h"

#include <g2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "field/field.h"
#include "field/random.h"
#include "render/canvas.h"
#include "render/devices.h"
#include "render/glyphs.h"
#include "render/styles.h"
#include "run/params.h"

namespace {

constexpr float two_pi = 6.2831855f;     // 2*pi in single precision
constexpr float ring_margin = 1.0f;      // plane units around the view where ring points are kept
constexpr int64_t max_points = INT32_MAX;

// Truncation toward zero of a value that sampling_problem has shown to fit in 32 bits.
int64_t trunc_index(float value) { return static_cast<int32_t>(value); }

// True when trunc(value) +- 1 stays inside 32 bits.
bool index_fits(float value) {
    return std::isfinite(value) && value > -2147483647.0f && value < 2147483646.0f;
}

void sample_at(float x, float y) { draw_glyph(x, y, eval_field(x, y)); }

void sample_grid(float s) {
    const int64_t i_lo = trunc_index(params.x_min / s) - 1, i_hi = trunc_index(params.x_max / s) + 1;
    const int64_t j_lo = trunc_index(params.y_min / s) - 1, j_hi = trunc_index(params.y_max / s) + 1;
    for (int64_t j = j_lo; j <= j_hi; ++j)
        for (int64_t i = i_lo; i <= i_hi; ++i)
            sample_at(static_cast<float>(i) * s, static_cast<float>(j) * s);
}

// The distance from the origin to the view's farthest corner.
float ring_radius_bound(const ParamSet& p) {
    const float ax = std::max(std::fabs(p.x_min), std::fabs(p.x_max));
    const float ay = std::max(std::fabs(p.y_min), std::fabs(p.y_max));
    return std::sqrt(ax * ax + ay * ay);
}

// Ring k's radius divided into steps: its point count is the truncation of this, plus 1.
float ring_steps(int64_t k, float s) {
    const float r = static_cast<float>(k) * s;
    return (r * two_pi) / s;
}

void sample_rings(float s) {
    const int64_t last_ring = trunc_index(ring_radius_bound(params) / s) + 1;
    for (int64_t k = 0; k <= last_ring; ++k) {
        const float r = static_cast<float>(k) * s;
        const int64_t m = trunc_index(ring_steps(k, s)) + 1;
        const float d = two_pi / static_cast<float>(m);
        for (int64_t p = 1; p <= m; ++p) {
            const float theta = static_cast<float>(p) * d;
            const float x = r * std::cos(theta);
            const float y = r * std::sin(theta);
            // Written so that a coordinate that is not a number fails the test.
            if (x >= params.x_min - ring_margin && x <= params.x_max + ring_margin &&
                y >= params.y_min - ring_margin && y <= params.y_max + ring_margin)
                sample_at(x, y);
        }
    }
}

void sample_random(float s) {
    const float w = params.x_max - params.x_min;
    const float h = params.y_max - params.y_min;
    const int64_t n = trunc_index(w / s) * trunc_index(h / s) * 2;
    int32_t seed = 0;
    seed_from_urandom(seed);  // a new pattern at every drawing
    for (int64_t count = 0; count < n; ++count) {
        const float x = uniform_random(seed) * w + params.x_min;
        const float y = uniform_random(seed) * h + params.y_min;
        sample_at(x, y);
    }
}

std::string too_many(const char* what, double count) {
    char text[160];
    std::snprintf(text, sizeof text, "%s would need %.0f points or more, beyond 32 bits", what, count);
    return text;
}

}  // namespace

void draw_axes() {
    select_style(style_axes);
    // An axis outside the view could not be seen, and at 3e38 it could not even be drawn.
    // Written so that a NaN position fails the test.
    if (params.axis_y >= params.y_min && params.axis_y <= params.y_max)
        draw_line(plot_vd, params.x_min, params.axis_y, params.x_max, params.axis_y);
    if (params.axis_x >= params.x_min && params.axis_x <= params.x_max)
        draw_line(plot_vd, params.axis_x, params.y_min, params.axis_x, params.y_max);
}

void draw_field() {
    select_style(style_contrast);
    switch (params.sampling_mode) {
        case 1: sample_grid(params.grid_step); break;
        case 2: sample_rings(params.grid_step); break;
        case 3: sample_random(params.grid_step); break;
        default: break;  // axes only
    }
}

void draw_plot() {
    draw_axes();
    draw_field();
    flush_plot();
}

std::string sampling_problem(const ParamSet& p) {
    const float s = p.grid_step;
    switch (p.sampling_mode) {
        case 1: {
            const float bounds[] = {p.x_min / s, p.x_max / s, p.y_min / s, p.y_max / s};
            for (float b : bounds)
                if (!index_fits(b)) return too_many("the grid", std::fabs(b));
            const int64_t columns = trunc_index(bounds[1]) - trunc_index(bounds[0]) + 3;
            const int64_t rows = trunc_index(bounds[3]) - trunc_index(bounds[2]) + 3;
            if (double(columns) * double(rows) > max_points) return too_many("the grid", double(columns) * double(rows));
            return "";
        }
        case 2: {
            const float radius = ring_radius_bound(p);
            if (!std::isfinite(radius)) return "the view's corners lie too far from the origin for rings in 32-bit reals";
            const float rings = radius / s;
            if (!index_fits(rings)) return too_many("the rings", rings);
            // The last ring has the most points; a huge step can make its count overflow even
            // when there are few rings.
            const int64_t last_ring = trunc_index(rings) + 1;
            const float last_steps = ring_steps(last_ring, s);
            if (!index_fits(last_steps)) return too_many("the rings", last_steps);
            // Ring k has about 2*pi*k + 1 points.
            const double k = double(last_ring);
            const double points = (k + 1) * (1.0 + 3.2 * k);
            if (points > max_points) return too_many("the rings", points);
            return "";
        }
        case 3: {
            const float w = (p.x_max - p.x_min) / s, h = (p.y_max - p.y_min) / s;
            if (!index_fits(w) || !index_fits(h)) return too_many("random sampling", std::max(w, h));
            const double points = double(trunc_index(w)) * double(trunc_index(h)) * 2;
            if (points > max_points) return too_many("random sampling", points);
            return "";
        }
        default: return "";
    }
}
