// Glyphs and numbers. Every field sample that is drawn, and every number written into the
// picture, goes through here.
#include "render/glyphs.h"

#include <cmath>
#include <cstdio>

#include "render/canvas.h"
#include "render/devices.h"
#include "render/geometry.h"
#include "render/styles.h"
#include "run/state.h"

namespace {

constexpr float filled_head_factor = 0.15f;  // times mean_extent: below it, the head is filled
constexpr float glyph_head_length = -0.2f;   // a fifth of the arrow's length
constexpr float glyph_half_angle = 15.0f;    // degrees each side of the shaft
constexpr float radians_per_degree = 0.017453292f;

// The last half-angle an arrow routine used, with its sine and cosine, so that the same angle
// costs no trigonometry again. Each routine keeps its own.
struct HeadAngle {
    float angle = 0.0f;  // degrees
    float sn = 0.0f;
    float cs = 1.0f;
};
HeadAngle open_head_angle;
HeadAngle filled_head_angle;

enum class ArrowShape { nothing, shaft_only, point, with_head };

struct ArrowPoints {
    float tx, ty;    // tip
    float p1x, p1y;  // head corner turned by +half_angle
    float p2x, p2y;  // head corner turned by -half_angle
};

bool finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// The points of an arrow. An arrow whose tip or head cannot be placed in 32-bit reals (a
// unit field scaled by a huge Re A) is not drawn at all: it would reach far beyond any view,
// and g2 cannot take non-finite coordinates.
ArrowShape arrow_points(HeadAngle& cache, float x, float y, float u, float v, float head_length, float half_angle,
                        ArrowPoints& a) {
    a.tx = x + u;
    a.ty = y + v;
    if (!finite(a.tx, a.ty)) return ArrowShape::nothing;
    if (head_length == 0.0f) return ArrowShape::shaft_only;
    if (half_angle != cache.angle) {  // NaN always differs
        cache.angle = half_angle;
        cache.sn = std::sin(half_angle * radians_per_degree);
        cache.cs = std::cos(half_angle * radians_per_degree);
    }
    const float length = std::sqrt(u * u + v * v);
    if (length == 0.0f) return ArrowShape::point;
    float h = head_length;
    if (h < 0.0f) h = std::fabs(h) * length;
    const float ex = u / length;
    const float ey = v / length;
    a.p1x = a.tx - h * (cache.cs * ex - cache.sn * ey);
    a.p1y = a.ty - h * (cache.cs * ey + cache.sn * ex);
    a.p2x = a.tx - h * (cache.cs * ex + cache.sn * ey);
    a.p2y = a.ty - h * (cache.cs * ey - cache.sn * ex);
    if (!finite(a.p1x, a.p1y) || !finite(a.p2x, a.p2y)) return ArrowShape::nothing;
    return ArrowShape::with_head;
}

}  // namespace

void arrow_open(int dev, float x, float y, float u, float v, float head_length, float half_angle) {
    ArrowPoints a;
    switch (arrow_points(open_head_angle, x, y, u, v, head_length, half_angle, a)) {
        case ArrowShape::nothing: return;
        case ArrowShape::shaft_only: draw_line(dev, x, y, a.tx, a.ty); return;
        case ArrowShape::point: draw_point(dev, x, y); return;
        case ArrowShape::with_head:
            draw_line(dev, x, y, a.tx, a.ty);
            draw_line(dev, a.tx, a.ty, a.p1x, a.p1y);
            draw_line(dev, a.tx, a.ty, a.p2x, a.p2y);
            return;
    }
}

void arrow_filled(int dev, float x, float y, float u, float v, float head_length, float half_angle) {
    ArrowPoints a;
    switch (arrow_points(filled_head_angle, x, y, u, v, head_length, half_angle, a)) {
        case ArrowShape::nothing: return;
        case ArrowShape::shaft_only: draw_line(dev, x, y, a.tx, a.ty); return;
        case ArrowShape::point: draw_point(dev, x, y); return;
        case ArrowShape::with_head:
            draw_line(dev, x, y, a.tx, a.ty);
            draw_filled_triangle(dev, a.tx, a.ty, a.p1x, a.p1y, a.p2x, a.p2y);
            return;
    }
}

void draw_glyph(float x, float y, const FieldSample& sample) {
    // A sample point can lie beyond the float range (a grid index times a huge step); there
    // is nowhere to draw it, and g2 must not get such coordinates.
    if (!finite(x, y)) return;
    if (sample.status == status_non_finite || sample.status == status_zero) {
        select_style(sample.status == status_non_finite ? style_non_finite : style_zero);
        draw_dot(plot_vd, x, y, params.dot_radius);
        return;
    }
    select_style(style_contrast);
    // Written so that an unordered comparison (a NaN magnitude) takes the open head.
    if (sample.magnitude < filled_head_factor * geometry.mean_extent)
        arrow_filled(plot_vd, x, y, sample.u, sample.v, glyph_head_length, glyph_half_angle);
    else
        arrow_open(plot_vd, x, y, sample.u, sample.v, glyph_head_length, glyph_half_angle);
}

void draw_number(int dev, float x, float y, float value, const char* format) {
    char text[128];  // at most 127 characters; "%.4f" of the widest float needs 45
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    draw_text(dev, x, y, text);
}
