// The sampling's bounds. Each sampling walks integer loop indexes formed by truncating plane
// coordinates divided by the step; a set whose indexes or point count leave 32 bits is refused
// before anything is drawn, so the loops never convert an unbounded float to an integer.
#include "render/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

constexpr int64_t max_points = INT32_MAX;

// Sampling bounds are the step's fault: a larger (or, for rings, smaller) step always fits.
Refusal too_many(const char* what, double count) {
    char text[160];
    std::snprintf(text, sizeof text, "%s would need %.0f points or more, beyond 32 bits", what, count);
    return {field_index(offsetof(ParamSet, grid_step)), text};
}

// The edge of largest magnitude, the first of equals in file order.
std::size_t farthest_edge(const ParamSet& p) {
    const struct {
        float value;
        std::size_t offset;
    } edges[] = {{p.x_min, offsetof(ParamSet, x_min)},
                 {p.x_max, offsetof(ParamSet, x_max)},
                 {p.y_min, offsetof(ParamSet, y_min)},
                 {p.y_max, offsetof(ParamSet, y_max)}};
    std::size_t far = 0;
    for (std::size_t i = 1; i < std::size(edges); ++i)
        if (std::fabs(edges[i].value) > std::fabs(edges[far].value)) far = i;
    return field_index(edges[far].offset);
}

}  // namespace

bool index_fits(float value) { return std::isfinite(value) && value > -2147483647.0f && value < 2147483646.0f; }

int64_t trunc_index(float value) { return static_cast<int32_t>(value); }

float ring_radius_bound(const ParamSet& p) {
    const float ax = std::max(std::fabs(p.x_min), std::fabs(p.x_max));
    const float ay = std::max(std::fabs(p.y_min), std::fabs(p.y_max));
    return std::sqrt(ax * ax + ay * ay);
}

float ring_steps(int64_t k, float s) {
    const float r = static_cast<float>(k) * s;
    return (r * two_pi) / s;
}

Refusal sampling_problem(const ParamSet& p) {
    const float s = p.grid_step;
    switch (p.sampling_mode) {
        case 1: {
            const float bounds[] = {p.x_min / s, p.x_max / s, p.y_min / s, p.y_max / s};
            for (float b : bounds)
                if (!index_fits(b)) return too_many("the grid", std::fabs(b));
            const int64_t columns = trunc_index(bounds[1]) - trunc_index(bounds[0]) + 3;
            const int64_t rows = trunc_index(bounds[3]) - trunc_index(bounds[2]) + 3;
            if (double(columns) * double(rows) > max_points) return too_many("the grid", double(columns) * double(rows));
            return {};
        }
        case 2: {
            const float radius = ring_radius_bound(p);
            if (!std::isfinite(radius))
                return {farthest_edge(p), "the view's corners lie too far from the origin for rings in 32-bit reals"};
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
            return {};
        }
        case 3: {
            const float w = (p.x_max - p.x_min) / s, h = (p.y_max - p.y_min) / s;
            if (!index_fits(w) || !index_fits(h)) return too_many("random sampling", std::max(w, h));
            const double points = double(trunc_index(w)) * double(trunc_index(h)) * 2;
            if (points > max_points) return too_many("random sampling", points);
            return {};
        }
        default: return {};
    }
}

// Counted in doubles, truncating as the loops do, so that any set can be counted.
double sample_count(const ParamSet& p) {
    const float s = p.grid_step;
    switch (p.sampling_mode) {
        case 1: {
            const double columns = std::trunc(double(p.x_max / s)) - std::trunc(double(p.x_min / s)) + 3;
            const double rows = std::trunc(double(p.y_max / s)) - std::trunc(double(p.y_min / s)) + 3;
            return columns * rows;
        }
        case 2: {
            const double last_ring = std::trunc(double(ring_radius_bound(p) / s)) + 1;
            if (!(last_ring <= 100000)) return 3.14159 * last_ring * last_ring;  // far beyond any limit
            double points = 0;
            for (int64_t k = 0; k <= static_cast<int64_t>(std::max(last_ring, -1.0)); ++k)
                points += std::trunc(double(ring_steps(k, s))) + 1;
            return points;
        }
        case 3:
            return std::trunc(double((p.x_max - p.x_min) / s)) * std::trunc(double((p.y_max - p.y_min) / s)) * 2;
        default: return 0;
    }
}
