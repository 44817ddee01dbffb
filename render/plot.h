// The whole picture: the axes, then the field sampled on a grid, on rings or at random points.
#pragma once

// Axes, field, flush.
void draw_plot();
void draw_axes();
void draw_field();

