// The mathematics behind a picture: where the function in force has its zeros, poles, branch
// points and essential singularities inside the view, their orders and residues, and what a
// closed button-2 path around each measures in the conjugate and the swapped representation.
//
// Everything is worked out in closed form from the catalogue, in double precision; nothing is
// sampled, so a pole is found exactly where it is even when the grid steps over it. The unit
// is pure: a parameter set goes in, an Explanation comes out; no globals, no drawing.
//
// The plotter's closed path measures the integral of u dx + v dy. With f = a + ib,
//     the integral of f dz = the integral of (a dx - b dy) + i (b dx + a dy),
// so the conjugate field (u, v) = (a, -b) measures Re of it and the swapped field (b, a)
// measures Im of it. Round a loop that encloses singularities with residues r_k the integral
// of f dz is 2 pi i * sum r_k, so
//     conjugate: -2 pi * sum Im r_k    (the circulation of the Polya field)
//     swapped:    2 pi * sum Re r_k    (the flux of the Polya field out of the loop)
// w itself (representation 0) is not analytic in this pairing, the unit representations
// divide by |w|, and a loop that crosses a cut of a principal branch integrates a function
// that jumps there: for none of these does the theorem give the number.
//
// Start reading at explain_picture.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/param_file.h"

enum class PointKind { zero, pole, branch_point, essential };

struct SpecialPoint {
    PointKind kind;
    std::complex<double> z;                       // position, plane units
    std::optional<int64_t> order;                 // zeros and poles of a single-valued f only
    std::optional<std::complex<double>> residue;  // poles and essential points where defined
    // What a small counter-clockwise loop around this point alone measures in representation 1
    // (conjugate) and 2 (swapped); none where there is no residue or a cut meets the point.
    std::optional<double> loop_conjugate;
    std::optional<double> loop_swapped;
    std::string cut;     // the cut of the principal branch that meets the point; empty if none
    std::string remark;  // anything else worth knowing about the point; may be empty
};

// Which column of predicted loop integrals a closed button-2 path measures in the picture.
enum class Measures { conjugate, swapped, nothing };

struct Explanation {
    std::string function;              // the function with its coefficients, in the caller's words; explain_picture leaves it empty
    std::vector<SpecialPoint> points;  // inside the view, at most the listing limit
    std::string more;                  // the points not listed: how many, or that they accumulate; may be empty
    std::vector<std::string> notes;    // what holds for the whole picture: constant f, cuts, what button 2 measures
    Measures measures = Measures::nothing;
};

// Default for how many points explain_picture lists before it only counts.
constexpr std::size_t default_listing_limit = 40;

// The special points of the function `p` selects, with its coefficients, inside the view of
// `p` (edges included), at most `limit` of them. Never loops without bound: infinite or huge
// families are listed up to the limit and then counted, bounded or described.
Explanation explain_picture(const ParamSet& p, std::size_t limit = default_listing_limit);

// The loop integrals the residue theorem predicts for a residue r: -2 pi Im r and 2 pi Re r.
double loop_conjugate(std::complex<double> residue);
double loop_swapped(std::complex<double> residue);

// A position or residue as the table prints it: "0.5+1i", "-0.25i", "3.14159".
std::string complex_text(std::complex<double> z);

// "zero", "pole", "branch-point", "essential".
const char* kind_name(PointKind kind);
