// The reach: the window widened by reach_margin_px, in device units, where everything handed
// to g2 must lie. See canvas.h for the rules.
#include "render/canvas.h"

#include <g2.h>

#include <algorithm>
#include <cmath>

#include "run/state.h"

namespace {

// X11 carries coordinates as 16-bit signed numbers, and g2's window turns device y into the
// pixel row height - 1 - y; a margin up to 32767 less the window's larger side keeps every
// column and row of the reach inside that range.
constexpr int x11_coordinate_max = 32767;

struct Device {
    double x, y;  // device units, from the window's bottom-left corner
};

struct Reach {
    double left, right, bottom, top;
};

Reach reach() {
    const double w = geometry.window_width, h = geometry.window_height;
    const double margin = std::clamp<double>(x11_coordinate_max - std::max(w, h), 0, reach_margin_px);
    return {-margin, w + margin, -margin, h + margin};
}

// The mapping g2 applies, in double precision as g2 computes it.
Device to_device(float x, float y) {
    return {static_cast<double>(x) * geometry.scale_x + geometry.origin_x,
            static_cast<double>(y) * geometry.scale_y + geometry.origin_y};
}

double plane_x(double device_x) { return (device_x - geometry.origin_x) / geometry.scale_x; }
double plane_y(double device_y) { return (device_y - geometry.origin_y) / geometry.scale_y; }

// Written so that a NaN fails every comparison.
bool inside(const Reach& r, Device d) { return d.x >= r.left && d.x <= r.right && d.y >= r.bottom && d.y <= r.top; }

bool finite(Device d) { return std::isfinite(d.x) && std::isfinite(d.y); }

// A mapping that derive_geometry accepted; anything else draws nothing rather than dividing by 0.
bool mapped() {
    return std::isfinite(geometry.scale_x) && std::isfinite(geometry.scale_y) && geometry.scale_x > 0.0f &&
           geometry.scale_y > 0.0f && std::isfinite(geometry.origin_x) && std::isfinite(geometry.origin_y);
}

// The parameters t0 <= t1 of the part of a + t (b - a), 0 <= t <= 1, inside the reach
// (Liang and Barsky). False when no part of it is.
bool clip_parameters(const Reach& r, Device a, Device b, double& t0, double& t1) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.bottom, r.top - a.y};
    t0 = 0.0;
    t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;  // parallel to this edge and beyond it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    return true;
}

Device clamped(const Reach& r, Device d) { return {std::clamp(d.x, r.left, r.right), std::clamp(d.y, r.bottom, r.top)}; }

// The part of segment a-b inside the reach. False when nothing of it is; otherwise a and b
// are moved to the ends of that part, and a_moved / b_moved say which moved. A moved end is
// measured from the other end, so that an end inside the window places the cut precisely
// however far the other lies. A segment with both ends far beyond the reach can be placed
// only as precisely as double arithmetic allows; it still stays inside the reach.
bool clip_segment(const Reach& r, Device& a, Device& b, bool& a_moved, bool& b_moved) {
    if (!finite(a) || !finite(b)) return false;
    double t0, t1;
    if (!clip_parameters(r, a, b, t0, t1)) return false;
    a_moved = t0 > 0.0;
    b_moved = t1 < 1.0;
    const Device from_a = a, from_b = b;
    if (b_moved) b = clamped(r, {from_a.x + t1 * (from_b.x - from_a.x), from_a.y + t1 * (from_b.y - from_a.y)});
    if (a_moved) {
        double s0, s1;
        if (!clip_parameters(r, from_b, from_a, s0, s1)) s1 = 1.0 - t0;
        a = clamped(r, {from_b.x + s1 * (from_a.x - from_b.x), from_b.y + s1 * (from_a.y - from_b.y)});
    }
    return true;
}

// One edge of Sutherland and Hodgman's polygon clipping: keeps the part of `in` (n points)
// where inside_edge holds; `out` gets at most n + 1 points.
template <typename Inside, typename Cross>
int clip_polygon_edge(const Device* in, int n, Device* out, Inside inside_edge, Cross cross) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Device cur = in[i], prev = in[(i + n - 1) % n];
        const bool cur_in = inside_edge(cur), prev_in = inside_edge(prev);
        if (cur_in != prev_in) out[m++] = cross(prev, cur);
        if (cur_in) out[m++] = cur;
    }
    return m;
}

// Where segment a-b crosses the vertical line x = edge, or the horizontal line y = edge.
Device cross_x(Device a, Device b, double edge) { return {edge, a.y + (b.y - a.y) * ((edge - a.x) / (b.x - a.x))}; }
Device cross_y(Device a, Device b, double edge) { return {a.x + (b.x - a.x) * ((edge - a.y) / (b.y - a.y)), edge}; }

struct Pen {
    int dev = -1;
    float x = 0.0f, y = 0.0f;  // plane units: where the next draw_line_to starts
    bool g2_there = false;     // g2's own pen is at (x, y) on dev
};
Pen pen;

}  // namespace

void draw_line(int dev, float x1, float y1, float x2, float y2) {
    if (!mapped()) return;
    Device a = to_device(x1, y1), b = to_device(x2, y2);
    bool a_moved = false, b_moved = false;
    if (!clip_segment(reach(), a, b, a_moved, b_moved)) return;
    if (!a_moved && !b_moved) {
        g2_line(dev, x1, y1, x2, y2);
        return;
    }
    g2_line(dev, plane_x(a.x), plane_y(a.y), plane_x(b.x), plane_y(b.y));
}

void draw_filled_triangle(int dev, float x1, float y1, float x2, float y2, float x3, float y3) {
    if (!mapped()) return;
    const Reach r = reach();
    Device corners[8] = {to_device(x1, y1), to_device(x2, y2), to_device(x3, y3)};
    if (!finite(corners[0]) || !finite(corners[1]) || !finite(corners[2])) return;
    if (inside(r, corners[0]) && inside(r, corners[1]) && inside(r, corners[2])) {
        g2_filled_triangle(dev, x1, y1, x2, y2, x3, y3);
        return;
    }
    // Clipped against the four edges in turn, the triangle becomes a convex polygon of up to
    // seven corners, drawn as a fan of triangles from its first corner.
    Device other[8];
    int n = 3;
    n = clip_polygon_edge(corners, n, other, [&](Device d) { return d.x >= r.left; },
                          [&](Device a, Device b) { return cross_x(a, b, r.left); });
    n = clip_polygon_edge(other, n, corners, [&](Device d) { return d.x <= r.right; },
                          [&](Device a, Device b) { return cross_x(a, b, r.right); });
    n = clip_polygon_edge(corners, n, other, [&](Device d) { return d.y >= r.bottom; },
                          [&](Device a, Device b) { return cross_y(a, b, r.bottom); });
    n = clip_polygon_edge(other, n, corners, [&](Device d) { return d.y <= r.top; },
                          [&](Device a, Device b) { return cross_y(a, b, r.top); });
    for (int i = 1; i + 1 < n; ++i)
        g2_filled_triangle(dev, plane_x(corners[0].x), plane_y(corners[0].y), plane_x(corners[i].x),
                           plane_y(corners[i].y), plane_x(corners[i + 1].x), plane_y(corners[i + 1].y));
}

void draw_filled_box(int dev, float x1, float y1, float x2, float y2) {
    if (!mapped()) return;
    const Reach r = reach();
    const Device a = to_device(x1, y1), b = to_device(x2, y2);
    if (!finite(a) || !finite(b)) return;
    if (inside(r, a) && inside(r, b)) {
        g2_filled_rectangle(dev, x1, y1, x2, y2);
        return;
    }
    // An upright box keeps its visible part when its corners are pulled into the reach.
    g2_filled_rectangle(dev, plane_x(std::clamp(a.x, r.left, r.right)), plane_y(std::clamp(a.y, r.bottom, r.top)),
                        plane_x(std::clamp(b.x, r.left, r.right)), plane_y(std::clamp(b.y, r.bottom, r.top)));
}

void draw_dot(int dev, float x, float y, float radius) {
    if (!mapped() || std::isnan(radius)) return;
    const Device c = to_device(x, y);
    if (!inside(reach(), c)) return;
    // A dot that covers the whole window is drawn just large enough to do so: its radius
    // stops at the window's corner farthest from its centre.
    const double w = geometry.window_width, h = geometry.window_height;
    const double far_x = std::max(std::fabs(c.x), std::fabs(c.x - w));
    const double far_y = std::max(std::fabs(c.y), std::fabs(c.y - h));
    const double covering = std::hypot(far_x, far_y);
    const double scale = std::max<double>(geometry.scale_x, geometry.scale_y);
    double r = radius;
    if (std::fabs(r) * scale > covering) r = std::copysign(covering / scale, r);
    g2_filled_circle(dev, x, y, r);
}

void draw_point(int dev, float x, float y) {
    if (mapped() && inside(reach(), to_device(x, y))) g2_plot(dev, x, y);
}

void draw_text(int dev, float x, float y, const char* text) {
    if (mapped() && inside(reach(), to_device(x, y))) g2_string(dev, x, y, text);
}

void move_pen(int dev, float x, float y) {
    pen = {dev, x, y, false};
    if (mapped() && inside(reach(), to_device(x, y))) {
        g2_move(dev, x, y);
        pen.g2_there = true;
    }
}

void draw_line_to(int dev, float x, float y) {
    const Pen from = pen;
    pen = {dev, x, y, false};
    if (!mapped()) return;
    Device a = to_device(from.x, from.y), b = to_device(x, y);
    bool a_moved = false, b_moved = false;
    if (!clip_segment(reach(), a, b, a_moved, b_moved)) return;
    if (a_moved || !from.g2_there || from.dev != dev) {
        if (a_moved)
            g2_move(dev, plane_x(a.x), plane_y(a.y));
        else
            g2_move(dev, from.x, from.y);
    }
    if (b_moved) {
        g2_line_to(dev, plane_x(b.x), plane_y(b.y));
    } else {
        g2_line_to(dev, x, y);
        pen.g2_there = true;
    }
}
