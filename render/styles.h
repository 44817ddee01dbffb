// Drawing styles: a style code sets the pen of the window and of the EPS file, and the EPS line width.
#pragma once

#include <cstdint>

using StyleCode = int32_t;
constexpr StyleCode style_contrast = 0;   // white on the window, black on the page
constexpr StyleCode style_label_text = 1; // each device's background colour
constexpr StyleCode style_axes = 2;       // blue
constexpr StyleCode style_path = 3;       // cyan / magenta, 0.5 pt
constexpr StyleCode style_flow = 4;       // yellow / orange, 0.5 pt
constexpr StyleCode style_zero = 5;       // green, 0.5 pt
constexpr StyleCode style_non_finite = 6; // red, 0.5 pt

// Applies a style; a code outside 0..6 makes no g2 call at all.
void select_style(StyleCode code);

// Sets the window's pen of a style and nothing else, for what is drawn on the window alone:
// a pen or a line width set on the EPS device would go into the file with nothing drawn.
void select_window_style(StyleCode code);
