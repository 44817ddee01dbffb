// How front-ends spell numbers: integers, reals, lists of reals and complex numbers read from
// text that people typed, and reals and complex numbers written back so that they read to the
// same bits. A value is accepted only in the spelling the parameter file itself uses (so what
// is shown is what the plotter reads), and must fit in the file's 32 bits.
//
// Each reader returns "" or one line saying why the text is not a value, quoting it; nothing
// is written on failure. Pure: no files, no global state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "run/param_file.h"

// An optionally signed decimal integer ("-3", " 480 ") that fits in 32 bits.
std::string parse_integer(const std::string& text, int32_t& out);

// A real in the file's spelling ("0.2", "-1.5e3", "2D0", ".5"), finite in 32 bits. A real
// too small for 32 bits reads as 0.
std::string parse_real(const std::string& text, float& out);

// `count` reals separated by commas, e.g. "X0,X1,Y0,Y1"; `shape` names the expected form in
// the message ("four numbers X0,X1,Y0,Y1").
std::string parse_reals(const std::string& text, std::size_t count, const char* shape, float* out);

// True when a text parse_real accepted has a digit other than 0 before its exponent: it names a
// number that is not zero, however small, even when it reads as 0.
bool names_nonzero(const std::string& text);

// A complex number spelled 1+2i, -0.5i, 3, i, 2-i or 1e-3+2E+1i (blanks are ignored); each part
// must fit in a 32-bit real.
std::string parse_complex(const std::string& text, ComplexParam& out);

// The shortest spelling of `value` that parse_real / parse_complex read back to the same bits:
// "0.16", "1+2i", "-0.5i", "2-i".
std::string format_real(float value);
std::string format_complex(ComplexParam value);
