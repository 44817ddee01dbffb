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
// allocates nothing, keeps no state.
FieldSample eval_field(float x, float y);
