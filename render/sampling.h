// The sampling's bounds: which loop bounds and point counts a parameter set asks the field
// sampling for, and whether they can be counted in 32 bits. Pure functions of a ParamSet,
// shared by the drawing loops (render/plot.cpp) and the front-end.
#pragma once

#include <cstdint>

#include "render/rules.h"
#include "run/param_file.h"

// Empty `why` when every loop bound and point count of the sampling `p` asks for fits in 32
// bits; otherwise the value at fault and one line naming the cause. Assumes derive_geometry
// accepted `p`.
Refusal sampling_problem(const ParamSet& p);

// How many points draw_field evaluates for `p`: exact for the grid and random sampling; for
// rings every point of every ring out to the farthest corner, a bound on those drawn (beyond
// 100,000 rings an estimate far above any limit); 0 for no sampling. Defined for any set.
double sample_count(const ParamSet& p);

// True when trunc(value) +- 1 stays inside 32 bits.
bool index_fits(float value);

// Truncation toward zero of a value that index_fits accepted.
int64_t trunc_index(float value);

// The distance from the origin to the view's farthest corner: the rings reach out to it.
float ring_radius_bound(const ParamSet& p);

// Ring k's circumference divided into steps of `s`: its point count is the truncation of this,
// plus 1.
float ring_steps(int64_t k, float s);
