// Vector glyphs and numeric labels: an arrow or a dot for one field sample, arrows on any
// device, and a number drawn as text.
#pragma once

#include "field/field.h"

// The glyph of one sample at (x, y) on plot_vd, in the style its status selects: a dot for a
// zero or non-finite sample, an arrow with a filled head below 0.15 * mean_extent, open above.
void draw_glyph(float x, float y, const FieldSample& sample);

// An arrow from (x, y) along (u, v). head_length < 0 is a fraction of the arrow's length,
// 0 no head, > 0 a length in user units; half_angle in degrees.
void arrow_open(int dev, float x, float y, float u, float v, float head_length, float half_angle);
void arrow_filled(int dev, float x, float y, float u, float v, float head_length, float half_angle);

// Formats `value` (widened to double) with a printf format of one conversion and draws it at
// (x, y); the text is cut at 127 characters.
void draw_number(int dev, float x, float y, float value, const char* format);
