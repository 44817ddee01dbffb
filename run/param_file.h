// The parameter file "zquiver-params.tmp": the record it fills and its text format.
//
// The file is 23 values, one per line, in the order of `param_fields`. The reader here
// (`parse_params`) and the writer (`format_params`) both walk that table, and so does the
// front-end zquiver-ctl; nothing else in the program knows the order of the lines.
// This unit is pure: it touches no device and no global state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct ComplexParam {
    float re;  // real part
    float im;  // imaginary part
};

// One parameter set, in file order. Integers are 32-bit signed, reals 32-bit floats.
struct ParamSet {
    int32_t keep_running;      // 0 stops the program; anything else draws
    int32_t function_id;       // catalogue function f(z), 1..11
    ComplexParam coef_a;       // A: outer factor; its real part is the arrow length in unit representations
    ComplexParam coef_b;       // B: coefficient inside the catalogue functions
    ComplexParam shift;        // S: shift of the logarithm, log(z + S)
    int32_t power_n;           // exponent n of z^n
    float x_min;               // left edge of the view, plane units
    float x_max;               // right edge of the view, plane units
    float y_min;               // bottom edge of the view, plane units
    float y_max;               // top edge of the view, plane units
    float axis_x;              // x of the vertical axis, plane units
    float axis_y;              // y of the horizontal axis, plane units
    int32_t sampling_mode;     // 1 grid, 2 rings, 3 random; anything else draws no field
    int32_t representation;    // 0..5: how w becomes the drawn vector
    float grid_step;           // sampling spacing, plane units; base of the flow step
    float dot_radius;          // radius of the dots at zeros and non-finite samples, plane units
    int32_t screen_left;       // pixels; with screen_width fixes the window's right edge
    int32_t screen_width;      // pixels
    int32_t window_top;        // pixels: top edge of the window
    int32_t window_height;     // pixels: height of the window
};

enum class FieldKind { integer, real };

struct ParamField {
    const char* name;    // as the diagnostics and zquiver-ctl name it
    FieldKind kind;
    std::size_t offset;  // byte offset of the 32-bit value inside ParamSet
};

constexpr std::size_t param_count = 23;
extern const std::array<ParamField, param_count> param_fields;

// Reads or writes the value of field `index` (0-based, file order), as the bits it is stored in.
int32_t param_int(const ParamSet& p, std::size_t index);
float param_real(const ParamSet& p, std::size_t index);
void set_param_int(ParamSet& p, std::size_t index, int32_t value);
void set_param_real(ParamSet& p, std::size_t index, float value);

// Why a file could not be read to the end: the 1-based line, the offending text and a fixed reason.
struct ParseFailure {
    int line = 0;
    std::string text;
    std::string reason;
};

enum class ParseOutcome { complete, stop, failed };

// Reads one value per line from `file` into `out`, in table order. A first value of 0 ends the
// read there (outcome `stop`, only keep_running written). On `failed`, `why` says where and why,
// and `out` holds what had been read before the fault.
ParseOutcome parse_params(std::FILE* file, ParamSet& out, ParseFailure& why);

// Parses one value as the reader would (the text must be the whole value). A real of the right
// syntax beyond the 32-bit range is read as an infinity of its sign, one below it as 0 or a
// subnormal.
bool parse_int_value(const std::string& text, int32_t& out);
bool parse_real_value(const std::string& text, float& out);

// The 23 lines of a parameter file for `p`, each real written so that it reads back to the same
// bits (an infinity as 1e39 or -1e39). NaN has no such spelling: the reader never makes one.
std::string format_params(const ParamSet& p);

// `text` with every byte outside printable ASCII written as \xNN and a backslash doubled, so
// that a diagnostic stays one line of plain text whatever the file held.
std::string visible_text(const std::string& text);

// "line 5: 'abc' is not a 32-bit real number (coef_b real part)", for one-line diagnostics.
std::string describe(const ParseFailure& why);
