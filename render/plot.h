// The whole picture: the axes, then the field sampled on a grid, on rings or at random points.
#pragma once

// Axes, field, flush. False when a request from outside (run/requests.h) cut the field short.
bool draw_plot();
void draw_axes();
bool draw_field();

