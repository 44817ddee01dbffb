// The event monitor. Each pass tries the parameter file, then samples the pointer; a press is
// recognised on the change of the whole button/modifier mask, so holding a button raises one
// action and adding a modifier while it is held raises the next.
#include "run/monitor.h"

#include <g2.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "render/canvas.h"
#include "render/devices.h"
#include "render/geometry.h"
#include "render/glyphs.h"
#include "render/styles.h"
#include "run/params.h"
#include "run/requests.h"
#include "run/sleep.h"
#include "run/state.h"

namespace {

uint32_t last_buttons = 0;  // the mask at the monitor's previous sample; the tools leave it alone
float shown_x = 0.0f;       // plane position the readout last showed
float shown_y = 0.0f;

// Narrows a pointer coordinate to single precision; beyond the float range it becomes an
// infinity rather than an undefined conversion.
float to_plane_float(double value) {
    if (std::fabs(value) > FLT_MAX && std::isfinite(value))
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
    return static_cast<float>(value);
}

// The readout in the window's top 15 rows: x in a box over columns 0..49, y in one over 58..107.
// It goes to the window alone, pens included, never into the EPS file.
void draw_readout() {
    const float left = params.x_min, top = params.y_max;
    const float px = geometry.px_x, py = geometry.px_y;
    select_window_style(style_contrast);
    draw_filled_box(x11_dev, left, top, left + 49.0f * px, top - 15.0f * py);
    draw_filled_box(x11_dev, left + 58.0f * px, top, left + 107.0f * px, top - 15.0f * py);
    select_window_style(style_label_text);
    draw_number(x11_dev, left + 2.0f * px, top - 15.0f * py, pointer.x, "%.2f");
    draw_number(x11_dev, left + 60.0f * px, top - 15.0f * py, pointer.y, "%.2f");
    // The window draws into g2's off-screen copy and shows it only at a flush; without one
    // the readout would stay invisible until the next action.
    g2_flush(x11_dev);
}

}  // namespace

ActionCode action_for_mask(uint32_t buttons) {
    for (const Action& a : actions)
        if (a.code != action_params && a.mask == buttons) return a.code;
    return no_action;
}

bool inside_view(float x, float y) {
    return x >= params.x_min && x <= params.x_max && y >= params.y_min && y <= params.y_max;
}

void query_pointer() {
    double x = 0.0, y = 0.0;
    unsigned int buttons = 0;
    g2_query_pointer(x11_dev, &x, &y, &buttons);
    pointer = {to_plane_float(x), to_plane_float(y), buttons};
}

ActionCode monitor_events() {
    for (;;) {
        end_if_asked();
        if (try_open_params()) return action_params;
        query_pointer();
        if (pointer.buttons != last_buttons) {
            last_buttons = pointer.buttons;
            const ActionCode code = action_for_mask(pointer.buttons);
            if (code != no_action && inside_view(pointer.x, pointer.y)) return code;
        }
        if ((pointer.x != shown_x || pointer.y != shown_y) && inside_view(pointer.x, pointer.y)) {
            shown_x = pointer.x;
            shown_y = pointer.y;
            draw_readout();
        }
        sleep_us(poll_interval_us);
    }
}

void reset_monitor() {
    last_buttons = 0;
    shown_x = 0.0f;
    shown_y = 0.0f;
    pointer = {};
}
