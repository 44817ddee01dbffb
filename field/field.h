// Field evaluation: the catalogue of eleven functions w = f(z), the classification of w and
// its representation as a drawable vector. The one place where the plotted mathematics lives.
#pragma once

#include <cstdint>

enum SampleStatus : int32_t {
    status_regular = 0,
    status_non_finite = 1,
    status_zero = -1,
};

struct FieldSample {
    float u;          // x-component of the vector drawn at the point, plane units
    float v;          // y-component, plane units
    float magnitude;  // |w| in representations 0-2, Re A in 3-5; 0 when not regular
    int32_t status;   // a SampleStatus
};

// Evaluates the field at z = x + iy with the parameters in force. Pure: reads `params` only,
// allocates nothing, keeps no state. Writes all four fields for every status. An unknown
// function_id is 0 everywhere (status_zero); an unknown representation gives a regular sample
// of length 0 (u = v = magnitude = 0), drawn as a point. In representations 3-5 the product
// Re A * w is formed before the division by |w|, so with a huge Re A a regular sample can
// still carry an infinite u or v.
FieldSample eval_field(float x, float y);
