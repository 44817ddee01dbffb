// Path integral (codes 21 and 22): while button 2 is held, the pointer's path is drawn as a
// polyline and the line integral of the drawn field, u dx + v dy, is summed along it. At the
// release the value goes into the result label in the view's bottom-left corner; if Shift alone
// is still held then, the path is first closed back to its start.
//
// Vertices are spaced at least flow_step apart, measured from the last accepted vertex, so a
// slow drag still adds a vertex as soon as it has gone far enough. Each segment is weighted
// 1/4, 1/2, 1/4 over its two ends and its midpoint; a zero or non-finite sample contributes
// nothing of its own (its u and v are 0), does not stop the path, and colours the segment whose
// midpoint it is.
#include <cmath>
#include <cstdint>

#include "field/field.h"
#include "render/canvas.h"
#include "render/devices.h"
#include "render/geometry.h"
#include "render/glyphs.h"
#include "render/styles.h"
#include "run/requests.h"
#include "run/sleep.h"
#include "run/state.h"
#include "tools/tools.h"

namespace {

constexpr uint32_t path_mask = button2_mask;                    // 512
constexpr uint32_t path_shift_mask = button2_mask | shift_mask;  // 513: Shift matters only at release

// Label box and text offsets, in pixels from the view's bottom-left corner.
constexpr float label_box_width_px = 69.0f;
constexpr float label_box_height_px = 15.0f;
constexpr float label_text_left_px = 2.0f;
constexpr float label_text_up_px = 1.0f;

// A vertex of the path with the field components evaluated when it was accepted.
struct Vertex {
    float x, y;
    float u, v;
};

// After every evaluation the path takes the colour of the sample just made, so a segment ends
// up in the colour of its midpoint.
void select_status_style(const FieldSample& s) {
    if (s.status == status_non_finite)
        select_style(style_non_finite);
    else if (s.status == status_zero)
        select_style(style_zero);
    else
        select_style(style_path);
}

Vertex accept_vertex(float x, float y) {
    const FieldSample s = eval_field(x, y);
    select_status_style(s);
    return {x, y, s.u, s.v};
}

// Adds the segment from p to q to the integral, x term first, and draws it from the pen
// position, which is p.
void add_segment(const Vertex& p, const Vertex& q) {
    const float mx = (q.x + p.x) * 0.5f, my = (q.y + p.y) * 0.5f;
    const FieldSample m = eval_field(mx, my);
    select_status_style(m);
    const float dx = q.x - p.x, dy = q.y - p.y;
    path_integral_value += 0.25f * (p.u + 2.0f * m.u + q.u) * dx;
    path_integral_value += 0.25f * (p.v + 2.0f * m.v + q.v) * dy;
    draw_line_to(plot_vd, q.x, q.y);
}

}  // namespace

void draw_result_label(float value) {
    const float left = params.x_min, bottom = params.y_min;
    const float px = geometry.px_x, py = geometry.px_y;
    select_style(style_contrast);
    draw_filled_box(plot_vd, left, bottom, left + label_box_width_px * px, bottom + label_box_height_px * py);
    select_style(style_label_text);
    draw_number(plot_vd, left + label_text_left_px * px, bottom + label_text_up_px * py, value, "%.4f");
}

void path_integral() {
    select_style(style_path);
    // The monitor starts this tool only with the pointer inside the view, so the start is finite.
    const Vertex start = accept_vertex(pointer.x, pointer.y);
    Vertex last = start;
    path_integral_value = 0.0f;
    move_pen(plot_vd, start.x, start.y);

    while (pointer.buttons == path_mask || pointer.buttons == path_shift_mask) {
        if (work_interrupted()) return;  // the main loop serves the request; no label then
        query_pointer();
        const float dx = pointer.x - last.x, dy = pointer.y - last.y;
        // A distance that is not a number takes no vertex; so does a position beyond the
        // float range, which only a view near that range can produce outside the window.
        if (std::sqrt(dx * dx + dy * dy) >= geometry.flow_step && std::isfinite(pointer.x) &&
            std::isfinite(pointer.y)) {
            const Vertex q = accept_vertex(pointer.x, pointer.y);
            add_segment(last, q);
            flush_plot();
            last = q;
        }
        sleep_us(poll_interval_us);
    }

    // Button 2 released with Shift still held, and nothing else: close the path, even when the
    // closing segment has length zero.
    if (pointer.buttons == shift_mask) add_segment(last, start);
    draw_result_label(path_integral_value);
    flush_plot();
}
