// What the plotter's rules answer when a parameter set cannot be drawn. The rules
// (render/geometry.cpp, render/sampling.cpp) are pure functions of a ParamSet, linked by the
// plotter and by the front-end alike, so both refuse the same sets for the same reasons.
#pragma once

#include <cstddef>
#include <string>

#include "run/param_file.h"

// Why a parameter set cannot be drawn: which value is at fault, as its file-order index
// into param_fields, and one line saying why, exactly as the plotter reports it.
struct Refusal {
    std::size_t field = 0;   // file-order index of the value at fault (see param_fields)
    std::string why;         // empty: the set is usable
};

// 2*pi in single precision, as the geometry and the rings use it.
constexpr float two_pi = 6.2831855f;

// The file-order index of the ParamSet member at byte `offset`, as in
// field_index(offsetof(ParamSet, grid_step)); param_count for an offset that is no member.
inline std::size_t field_index(std::size_t offset) {
    for (std::size_t i = 0; i < param_count; ++i)
        if (param_fields[i].offset == offset) return i;
    return param_count;
}
