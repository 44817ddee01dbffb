// The whole picture: the axes, then the field sampled on a grid, on rings or at random points.
#pragma once

#include <string>

#include "run/param_file.h"

// Axes, field, flush. False when a request from outside (run/requests.h) cut the field short.
bool draw_plot();
void draw_axes();
bool draw_field();

// Empty when every loop bound and point count of the sampling `p` asks for fits in 32 bits;
// otherwise one line naming the cause. Assumes derive_geometry accepted `p`.
std::string sampling_problem(const ParamSet& p);
