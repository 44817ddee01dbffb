// Placeholder: the catalogue is being written.
#include "field/field.h"
FieldSample eval_field(float, float) { return {0, 0, 0, status_zero}; }
