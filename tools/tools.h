// The mouse tools: pointer trace (button 1 with Shift or Control), path integral (button 2),
// flow lines (button 3, and button 2 with Control). Each takes over the loop while its button
// is held and samples the pointer itself.
#pragma once

#include "run/monitor.h"

// Codes 2, 3: glyphs along the pointer's path every 50 ms (Shift) or 500 ms (Control).
void trace_pointer();

// Codes 21, 22: the path dragged with button 2 and the line integral of the field along it.
void path_integral();

// Codes 23, 41, 42, 43: one flow line through the pointer (23 also integrates along it).
void flow_line(ActionCode code);

// Code 46: two-way flow lines at the pointer every 50 ms while the mask stays 1029.
void flow_follow();

// The 69 x 15 pixel box in the view's bottom-left corner showing `value` as "%.4f".
void draw_result_label(float value);

extern float path_integral_value;  // last result of path_integral
extern float flow_integral_value;  // last result of a code-23 flow line
