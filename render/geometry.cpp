// Plot geometry. The window takes the aspect of the view, so the plane is drawn at nearly the
// same scale along both axes; the EPS page has the window's size in points, so one mapping
// serves both devices.
#include "render/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

constexpr double max_edge_offset_px = 1.0;  // how far the view's edges may land from the window's

// The refusal of the value at byte `offset` of ParamSet, with a printf-formed reason.
Refusal refuse(std::size_t offset, const char* format, double a = 0, double b = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    return {field_index(offset), text};
}

}  // namespace

Refusal derive_geometry(const ParamSet& p, PlotGeometry& g) {
    const struct {
        const char* name;
        float value;
        std::size_t offset;
    } edges[] = {{"x_min", p.x_min, offsetof(ParamSet, x_min)},
                 {"x_max", p.x_max, offsetof(ParamSet, x_max)},
                 {"y_min", p.y_min, offsetof(ParamSet, y_min)},
                 {"y_max", p.y_max, offsetof(ParamSet, y_max)}};
    for (const auto& e : edges)
        if (!std::isfinite(e.value)) return {field_index(e.offset), std::string(e.name) + " is not a finite number"};
    if (!(p.x_min < p.x_max))
        return refuse(offsetof(ParamSet, x_min), "x_min (%g) is not below x_max (%g): the view is empty", p.x_min,
                      p.x_max);
    if (!(p.y_min < p.y_max))
        return refuse(offsetof(ParamSet, y_min), "y_min (%g) is not below y_max (%g): the view is empty", p.y_min,
                      p.y_max);
    if (!(std::isfinite(p.grid_step) && p.grid_step > 0.0f))
        return refuse(offsetof(ParamSet, grid_step), "grid_step (%g) is not a finite positive number", p.grid_step);
    if (p.window_height < 1 || p.window_height > max_window_side)
        return refuse(offsetof(ParamSet, window_height), "window_height (%.0f) is outside 1..32767 pixels",
                      p.window_height);

    g.view_width = p.x_max - p.x_min;
    g.view_height = p.y_max - p.y_min;
    if (!std::isfinite(g.view_width) || !std::isfinite(g.view_height))
        return refuse(std::isfinite(g.view_width) ? offsetof(ParamSet, y_min) : offsetof(ParamSet, x_min),
                      "the view is wider or higher than a 32-bit real can hold");
    g.aspect = g.view_width / g.view_height;
    g.window_height = p.window_height;

    const float width = static_cast<float>(g.window_height) * g.aspect;
    if (!(width >= 1.0f))
        return refuse(offsetof(ParamSet, window_height),
                      "the window would be less than 1 pixel wide (view aspect %g, window_height %.0f)", g.aspect,
                      p.window_height);
    if (!(width < max_window_side + 1.0f))
        return refuse(offsetof(ParamSet, window_height),
                      "the window would be %.0f pixels wide, more than 32767 (window_height %.0f)", width,
                      p.window_height);
    g.window_width = static_cast<int32_t>(width);  // truncation: 499.5 gives 499

    const int64_t right_edge = int64_t{p.screen_left} + p.screen_width - 10 - g.window_width;
    if (right_edge < INT32_MIN || right_edge > INT32_MAX)
        return refuse(offsetof(ParamSet, screen_left), "screen_left (%.0f) + screen_width (%.0f) does not fit in 32 bits",
                      p.screen_left, p.screen_width);
    g.window_x = static_cast<int32_t>(right_edge);
    g.window_y = p.window_top;

    const float w = static_cast<float>(g.window_width);
    const float h = static_cast<float>(g.window_height);
    g.origin_x = -((p.x_min * w) / g.view_width);
    g.origin_y = -((p.y_min * h) / g.view_height);
    g.scale_x = w / g.view_width;
    g.scale_y = h / g.view_height;
    g.px_x = 1.0f / g.scale_x;
    g.px_y = 1.0f / g.scale_y;
    g.flow_step = p.grid_step / 100.0f;
    g.mean_extent = (g.view_height + g.view_width) * 0.5f;
    g.label_font_size = 20.0f;

    // The x edges are blamed when the mapping along x fails (or only the mean extent does),
    // the y edges otherwise.
    const bool mapped_x = std::isfinite(g.origin_x) && std::isfinite(g.scale_x) && std::isfinite(g.px_x) &&
                          g.px_x > 0.0f && std::isfinite(g.mean_extent);
    const bool mapped_y = std::isfinite(g.origin_y) && std::isfinite(g.scale_y) && std::isfinite(g.px_y) &&
                          g.px_y > 0.0f;
    if (!mapped_x || !mapped_y)
        return refuse(mapped_x ? offsetof(ParamSet, y_min) : offsetof(ParamSet, x_min),
                      "the view cannot be mapped onto the window in 32-bit reals (too small, too large or too far "
                      "from the origin)");
    // Single precision places a view that is narrow for its distance from the origin beside
    // the window: x_min * W loses its last bits, so 12345678 ... 12345679 on 1000 pixels would
    // be drawn 176 pixels off. Measured as g2 maps (in double, from these floats), the edges
    // must land within a pixel of the window's.
    const double off_x = std::max(std::fabs(double(p.x_min) * g.scale_x + g.origin_x),
                                  std::fabs(double(p.x_max) * g.scale_x + g.origin_x - w));
    const double off_y = std::max(std::fabs(double(p.y_min) * g.scale_y + g.origin_y),
                                  std::fabs(double(p.y_max) * g.scale_y + g.origin_y - h));
    if (!(std::max(off_x, off_y) <= max_edge_offset_px))
        return refuse(off_x >= off_y ? offsetof(ParamSet, x_min) : offsetof(ParamSet, y_min),
                      "the view is too narrow for its distance from the origin: 32-bit reals would draw it %.0f "
                      "pixels off the window",
                      std::max(off_x, off_y));
    if (!(g.flow_step > 0.0f))
        return refuse(offsetof(ParamSet, grid_step), "grid_step (%g) is too small: the flow step would be 0",
                      p.grid_step);

    const float arc = g.mean_extent * two_pi;
    if (!std::isfinite(arc))
        return refuse(offsetof(ParamSet, x_min), "the view is too large for the flow-line step limit in 32-bit reals");
    const float steps = arc / g.flow_step;
    if (!(steps < 2147483648.0f))
        return refuse(offsetof(ParamSet, grid_step),
                      "grid_step (%g) is too small for the view: a flow line would take more than 2^31 steps",
                      p.grid_step);
    g.flow_max_steps = static_cast<int32_t>(steps);
    return {};
}

Refusal visibility_problem(const PlotGeometry& g, int32_t screen_width, int32_t screen_height) {
    // 64 bits: a window far off the screen has edges beyond 32 bits.
    const int64_t left = g.window_x, top = g.window_y;
    const int64_t right = left + g.window_width, bottom = top + g.window_height;
    const bool beside = !(right > 0 && left < screen_width);
    if (!beside && bottom > 0 && top < screen_height) return {};
    char text[240];
    std::snprintf(text, sizeof text,
                  "the window (%d x %d pixels at %d, %d, placed by screen_left, screen_width and window_top) "
                  "would lie wholly off the %d x %d screen",
                  g.window_width, g.window_height, g.window_x, g.window_y, screen_width, screen_height);
    return {field_index(beside ? offsetof(ParamSet, screen_left) : offsetof(ParamSet, window_top)), text};
}
