// Flow lines (codes 23, 41, 42, 43) and the repeated flow line (code 46).
//
// A flow line is traced from the pointer in predictor-corrector (Heun) steps of length
// flow_step along the unit direction of the drawn field: forward (d = +1), backward (d = -1),
// or forward and then backward unless the forward pass came back within one step of its start.
// Code 23 also sums u dx + v dy along the line, in the direction of the field on both passes,
// and shows the sum in the result label.
//
// A pass ends, without a mark, when the line leaves the view, reaches the step limit, comes
// back to its start (tested from the tenth step on) or turns by 60 degrees or more within one
// step; such a line that ends within one step of its start is joined back to it. A zero or
// non-finite sample ends the pass with a dot where it was taken and leaves the line open.
//
// A regular sample can still lack a direction: its magnitude is 0 (representations 3-5 with
// Re A = 0), or a component or the magnitude is not finite (Re A huge or not a number). Such a
// sample ends the pass like the step limit does: no mark, no line towards it. Its glyph would
// be a bare point or an arrow to a tip beyond the float range, so a mark would show nothing
// useful or draw at coordinates that do not exist. For the same reason a point of the line
// that is not finite (only a view at the edge of the float range gets there) ends the pass
// before anything is drawn at it.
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

constexpr uint32_t follow_mask = button3_mask | shift_mask | control_mask;  // 1029
constexpr int follow_interval_us = 50000;
constexpr int32_t return_test_from_step = 10;  // the return-to-start test ends a pass from this step on

bool finite_point(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

bool strictly_inside_view(float x, float y) {
    return params.x_min < x && x < params.x_max && params.y_min < y && y < params.y_max;
}

// The unit direction of a regular sample, in ex, ey; false when it has none (see the top).
bool unit_direction(const FieldSample& s, float& ex, float& ey) {
    if (s.magnitude == 0.0f) return false;
    ex = s.u / s.magnitude;
    ey = s.v / s.magnitude;
    return std::isfinite(ex) && std::isfinite(ey);
}

// The dot of a zero or non-finite sample where it was taken. A midpoint of two far-out points
// can overflow, and then there is nowhere to put the dot.
void mark(float x, float y, const FieldSample& s) {
    if (finite_point(x, y)) draw_glyph(x, y, s);
}

struct Point {
    float x, y;
    FieldSample s;
};

// Adds the integral of u dx + v dy from a to b, through the midpoint sample m, to the code-23
// sum; d makes the backward pass count in the direction of the field too.
void add_flow_segment(const Point& a, const FieldSample& m, const Point& b, float d) {
    flow_integral_value += 0.25f * (a.s.u + 2.0f * m.u + b.s.u) * (b.x - a.x) * d;
    flow_integral_value += 0.25f * (a.s.v + 2.0f * m.v + b.s.v) * (b.y - a.y) * d;
}

// One pass in progress.
struct Pass {
    ActionCode code;
    float d;         // +1 forward, -1 backward
    float h;         // step length, plane units
    Point start;     // S
    Point current;   // Z: the last point drawn, or S before the first step
    int32_t steps;   // k
    float dist;      // |Z - S| after the last completed step, 0 before
    float turn;      // length of the change of unit direction within the last step
    bool irregular;  // the pass ended at a zero or non-finite sample
};

// One step from the current point; false when the pass ends with it.
bool step(Pass& p) {
    const Point& z = p.current;
    float ex = 0.0f, ey = 0.0f;
    if (!unit_direction(z.s, ex, ey)) return false;

    // Predictor: a full step along the direction at Z.
    const float dh = p.d * p.h;
    const Point pred{z.x + dh * ex, z.y + dh * ey, {}};
    if (!finite_point(pred.x, pred.y)) return false;
    const FieldSample sp = eval_field(pred.x, pred.y);
    if (sp.status != status_regular) {
        mark(pred.x, pred.y, sp);
        p.irregular = true;
        return false;
    }
    float epx = 0.0f, epy = 0.0f;
    if (!unit_direction(sp, epx, epy)) return false;

    // Corrector: half the change of direction brings the step to the mean of both directions.
    const float delta_x = epx - ex, delta_y = epy - ey;
    const float half_dh = (p.d * 0.5f) * p.h;
    Point next{pred.x + half_dh * delta_x, pred.y + half_dh * delta_y, {}};
    if (!finite_point(next.x, next.y)) return false;
    next.s = eval_field(next.x, next.y);
    if (next.s.status != status_regular) {
        mark(next.x, next.y, next.s);
        p.irregular = true;
        return false;
    }

    if (p.code == action_flow_integral) {
        const float qx = (next.x + z.x) * 0.5f, qy = (next.y + z.y) * 0.5f;
        const FieldSample sq = eval_field(qx, qy);
        if (sq.status != status_regular) {
            mark(qx, qy, sq);
            p.irregular = true;
            return false;
        }
        add_flow_segment(z, sq, next, p.d);
    }

    draw_line_to(plot_vd, next.x, next.y);
    const float sx = next.x - p.start.x, sy = next.y - p.start.y;
    p.dist = std::sqrt(sx * sx + sy * sy);
    p.turn = std::sqrt(delta_x * delta_x + delta_y * delta_y);
    p.current = next;

    if (!strictly_inside_view(next.x, next.y)) return false;  // the crossing step stays drawn
    p.steps += 1;
    if (p.steps >= geometry.flow_max_steps) return false;
    if (p.steps >= return_test_from_step && !(p.dist > p.h)) return false;  // back at the start
    return p.turn < 1.0f;  // a turn of 60 degrees or more, or one that is not a number, ends it
}

enum class PassEnd {
    open_end,   // the line stopped; it is joined back to S when it ended within h of it
    irregular,  // a dot ends the line, which stays open
    run_over,   // the start sample or the closing midpoint was irregular: no further pass
};

struct PassResult {
    PassEnd end;
    float dist;
};

PassResult run_pass(ActionCode code, float d) {
    select_style(code == action_flow_integral ? style_path : style_flow);
    if (code == action_flow_backward) d = -1.0f;

    Pass p{};
    p.code = code;
    p.d = d;
    p.h = geometry.flow_step;
    p.start = {pointer.x, pointer.y, {}};
    // flow_follow starts lines wherever the pointer is, which may be beyond the float range
    // when the view is near it; nothing can be drawn there.
    if (!finite_point(p.start.x, p.start.y)) return {PassEnd::run_over, 0.0f};
    p.start.s = eval_field(p.start.x, p.start.y);
    if (p.start.s.status != status_regular) {
        mark(p.start.x, p.start.y, p.start.s);
        return {PassEnd::run_over, 0.0f};
    }
    p.current = p.start;
    move_pen(plot_vd, p.start.x, p.start.y);

    // A request from outside ends the line where it is, like the step limit.
    if (strictly_inside_view(p.start.x, p.start.y) && geometry.flow_max_steps > 0)
        while (step(p) && !work_interrupted()) {
        }

    if (!p.irregular && p.dist <= p.h) {
        if (code == action_flow_integral) {
            const Point& z = p.current;
            const float qx = (p.start.x + z.x) * 0.5f, qy = (p.start.y + z.y) * 0.5f;
            const FieldSample sq = eval_field(qx, qy);
            if (sq.status != status_regular) {
                mark(qx, qy, sq);
                return {PassEnd::run_over, p.dist};
            }
            add_flow_segment(z, sq, p.start, p.d);
        }
        draw_line_to(plot_vd, p.start.x, p.start.y);
    }
    flush_plot();
    return {p.irregular ? PassEnd::irregular : PassEnd::open_end, p.dist};
}

}  // namespace

void flow_line(ActionCode code) {
    if (code == action_flow_integral) flow_integral_value = 0.0f;
    const PassResult first = run_pass(code, 1.0f);
    const bool two_way = code == action_flow_two_way || code == action_flow_integral;
    // dist <= h alone decides: a forward pass that closed, or never got farther than one step
    // from the start, is not traced backwards.
    if (two_way && first.end != PassEnd::run_over && !(first.dist <= geometry.flow_step) && !work_interrupted())
        run_pass(code, -1.0f);
    if (code == action_flow_integral) {
        draw_result_label(flow_integral_value);
        flush_plot();
    } else if (first.end == PassEnd::run_over) {
        flush_plot();  // every action ends with a flush, also one that ended at its start
    }
}

void flow_follow() {
    while (pointer.buttons == follow_mask && !work_interrupted()) {
        flow_line(action_flow_two_way);
        sleep_us(follow_interval_us);
        query_pointer();
    }
}
