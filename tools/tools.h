// The mouse tools: pointer trace (button 1 with Shift or Control), path integral (button 2),
// flow lines (button 3, and button 2 with Control). Each runs inside the main loop, which waits
// for it; the tools that follow a held button sample the pointer themselves into `pointer` but
// leave the monitor's memory of the last mask alone, so the mask that ends a tool is new to the
// monitor and can start the next action at once. Everything is drawn on plot_vd.
#pragma once

#include "run/actions.h"
#include "run/monitor.h"

// action_trace_fast, action_trace_slow (codes 2, 3): the glyph at the pointer at once, then one
// per 50 ms while the mask is 257 or per 500 ms while it is 260, the interval taken from the
// latest mask; returns at any other mask.
void trace_pointer();

// action_path, action_path_shift (codes 21, 22): the path dragged with button 2 as a polyline
// (vertices at least flow_step apart) and the integral of u dx + v dy along it, closed back to
// the start when the mask after the release is exactly Shift; the result goes to
// path_integral_value and the result label.
void path_integral();

// action_flow_integral, action_flow_two_way, action_flow_forward, action_flow_backward (codes
// 23, 41, 42, 43): one flow line through the pointer position in `pointer`, which it does not
// query: 41 and 23 forward then backward, 42 forward, 43 backward; 23 also integrates along the
// line into flow_integral_value and shows it in the result label.
void flow_line(ActionCode code);

// action_flow_follow (code 46): two-way flow lines (code 41) at the pointer every 50 ms while the
// mask stays 1029.
void flow_follow();

// The result label of the integral tools: a 69 x 15 pixel box in the view's bottom-left corner
// (style 0) with `value` in "%.4f" (style 1), covering any earlier label.
void draw_result_label(float value);
