// Axes and field sampling. Points are produced, evaluated and drawn one at a time; nothing is
// stored, so a dense picture costs no more memory than a sparse one. The loop bounds are those
// render/sampling.cpp counted and read_params accepted.
#include "render/plot.h"

#include <cmath>
#include <cstdint>

#include "field/field.h"
#include "field/random.h"
#include "render/canvas.h"
#include "render/devices.h"
#include "render/glyphs.h"
#include "render/sampling.h"
#include "render/styles.h"
#include "run/requests.h"
#include "run/state.h"

namespace {

constexpr float ring_margin = 1.0f;  // plane units around the view where ring points are kept

// Draws the glyph of one sample; false when a request from outside ends the drawing here.
bool sample_at(float x, float y) {
    draw_glyph(x, y, eval_field(x, y));
    return !work_interrupted();
}

bool sample_grid(float s) {
    const int64_t i_lo = trunc_index(params.x_min / s) - 1, i_hi = trunc_index(params.x_max / s) + 1;
    const int64_t j_lo = trunc_index(params.y_min / s) - 1, j_hi = trunc_index(params.y_max / s) + 1;
    for (int64_t j = j_lo; j <= j_hi; ++j)
        for (int64_t i = i_lo; i <= i_hi; ++i)
            if (!sample_at(static_cast<float>(i) * s, static_cast<float>(j) * s)) return false;
    return true;
}

// Rings far from the view evaluate many points and draw none, so the requests are asked
// after each ring too: a ring has at most about 160,000 points (sampling_problem's bound).
bool sample_rings(float s) {
    const int64_t last_ring = trunc_index(ring_radius_bound(params) / s) + 1;
    for (int64_t k = 0; k <= last_ring; ++k) {
        if (work_interrupted()) return false;
        const float r = static_cast<float>(k) * s;
        const int64_t m = trunc_index(ring_steps(k, s)) + 1;
        const float d = two_pi / static_cast<float>(m);
        for (int64_t p = 1; p <= m; ++p) {
            const float theta = static_cast<float>(p) * d;
            const float x = r * std::cos(theta);
            const float y = r * std::sin(theta);
            // Written so that a coordinate that is not a number fails the test.
            if (x >= params.x_min - ring_margin && x <= params.x_max + ring_margin &&
                y >= params.y_min - ring_margin && y <= params.y_max + ring_margin && !sample_at(x, y))
                return false;
        }
    }
    return true;
}

bool sample_random(float s) {
    const float w = params.x_max - params.x_min;
    const float h = params.y_max - params.y_min;
    const int64_t n = trunc_index(w / s) * trunc_index(h / s) * 2;
    int32_t seed = 0;
    seed_from_urandom(seed);  // a new pattern at every drawing
    for (int64_t count = 0; count < n; ++count) {
        const float x = uniform_random(seed) * w + params.x_min;
        const float y = uniform_random(seed) * h + params.y_min;
        if (!sample_at(x, y)) return false;
    }
    return true;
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

bool draw_field() {
    select_style(style_contrast);
    switch (params.sampling_mode) {
        case 1: return sample_grid(params.grid_step);
        case 2: return sample_rings(params.grid_step);
        case 3: return sample_random(params.grid_step);
        default: return true;  // axes only
    }
}

bool draw_plot() {
    draw_axes();
    const bool whole = draw_field();
    flush_plot();
    return whole;
}
