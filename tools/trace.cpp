// Pointer trace (codes 2 and 3): while button 1 is held with Shift or with Control, the glyph of
// the field at the pointer is drawn every 50 ms (Shift) or every 500 ms (Control).
//
// The tool follows the live mask, not the code that started it: the interval is chosen anew
// from the latest sample before every sleep, so switching the modifier while button 1 stays
// down changes the pace from the next glyph on, and any other mask ends the trace. The pointer
// may wander out of the view; glyphs follow it there.
#include <cmath>
#include <cstdint>

#include "field/field.h"
#include "render/devices.h"
#include "render/glyphs.h"
#include "render/styles.h"
#include "run/requests.h"
#include "run/sleep.h"
#include "run/state.h"
#include "tools/tools.h"

namespace {

constexpr uint32_t trace_fast_mask = button1_mask | shift_mask;    // 257
constexpr uint32_t trace_slow_mask = button1_mask | control_mask;  // 260
constexpr int trace_fast_interval_us = 50000;
constexpr int trace_slow_interval_us = 500000;

bool tracing(uint32_t buttons) { return buttons == trace_fast_mask || buttons == trace_slow_mask; }

}  // namespace

void trace_pointer() {
    select_style(style_contrast);
    if (!tracing(pointer.buttons)) return;
    for (;;) {
        const float x = pointer.x, y = pointer.y;
        // Outside the view the pointer can lie beyond the float range when the view itself is
        // near it; there is no point to draw the glyph at then.
        if (std::isfinite(x) && std::isfinite(y)) draw_glyph(x, y, eval_field(x, y));
        flush_plot();
        sleep_us(pointer.buttons == trace_fast_mask ? trace_fast_interval_us : trace_slow_interval_us);
        query_pointer();
        if (!tracing(pointer.buttons) || work_interrupted()) return;
    }
}
