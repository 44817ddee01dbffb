// An Explanation as people and programs read it: a table for the terminal and one JSON object.
#pragma once

#include <string>

#include "analysis/analysis.h"

// The function, one row per point (kind, position, order, residue, the two predicted loop
// integrals in the plotter's "%.4f", what the point is in the Polya field, its cut or remark),
// then what is not listed and the notes. Ends with a newline.
std::string explanation_table(const Explanation& e);

// {"function": text, "points": [{"kind", "re", "im", "order", "residue": [re, im],
//  "loop_integral": {"conjugate", "swapped"}, "cut", "remark"}], "more": text,
//  "measures": "conjugate" | "swapped", "notes": [text]}, with null for what is absent.
// Ends with a newline.
std::string explanation_json(const Explanation& e);

// What a residue r makes of the point in the Polya field: "source 6.283", "sink 0.5027",
// "vortex 6.283 counter-clockwise", both, or "neither source nor vortex" for r = 0.
std::string polya_text(std::complex<double> residue);
