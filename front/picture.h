// The picture a front-end sends: how the values a person gives, a preset and the remembered
// values combine (compose_picture), the check that the plotter will draw the result
// (check_picture), and two ways of telling it back (options_for, describe_picture).
//
// The plotter drops a file it cannot draw with a line in its log and keeps its old picture,
// and the handshake cannot tell that apart from a drawing; so every value is checked here,
// before anything is written, by the plotter's own rules (render/geometry.h,
// render/sampling.h), which the front-end links.
//
// Problems are told in the vocabulary of zquiver-ctl's options ("--view: ..."), the names
// every front-end shows for the values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "run/param_file.h"

// More samples than this take minutes to draw in a window that flushes after every glyph;
// a larger sampling has to be forced.
constexpr double max_glyphs = 200000;

// A flow line is traced step by step, each step drawn and flushed to the window: about 58 us
// a step (bench_flow, 500 x 500 window). Beyond this many steps a pass may take more than
// about 17 s, and one press of button 3 traces two; a longer limit has to be forced.
constexpr int32_t max_flow_steps = 300000;
constexpr double flow_step_seconds = 58e-6;

// What a person asks of the picture: the values given and which ones, a preset to start from,
// and how to treat the result.
struct PlotOptions {
    ParamSet values{};                      // the fields given
    std::array<bool, param_count> given{};  // given[i]: field i (file order) was given
    std::string preset;                     // empty: no preset
    bool force = false;                     // accept a sampling of more than max_glyphs
    bool reset = false;                     // start from the default picture, not the remembered one
    bool dry_run = false;                   // show the file instead of sending it
};

// Sets the field at `offset` (offsetof(ParamSet, x_min), ...) in `o.values` and marks it
// given. A complex value sets both of its parts.
void give(PlotOptions& o, std::size_t offset, int32_t value);
void give(PlotOptions& o, std::size_t offset, float value);
void give(PlotOptions& o, std::size_t offset, ComplexParam value);

// The picture for `options`, starting from `base` (the remembered values or the default):
// first the preset, if any, then the fields given. keep_running is 1. A preset name that is
// not known is ignored (the option readers refuse it).
ParamSet compose_picture(const ParamSet& base, const PlotOptions& options);

// Empty when the plotter will draw `p`; otherwise one line that starts with the option that
// controls the offending value and says why, in the plotter's words where its rules refuse
// ("--view: x_min (2) is not below x_max (-2): the view is empty"). Without `force`, a
// sampling of more than max_glyphs (counted by sample_count) is refused too, and so is a flow
// line whose step limit (the plotter's flow_max_steps) is beyond max_flow_steps.
std::string check_picture(const ParamSet& p, bool force);

// The values of the picture composed from `base` and `options` that were kept from `base`
// (the remembered picture) while the function changed: the fields neither given nor set by
// a preset that differ from the default picture, as options ("--view -0.6,0.6,-0.6,0.6 -g
// 0.04"). Empty when the function did not change or nothing was kept.
std::string kept_from_memory(const ParamSet& base, const PlotOptions& options);

// The long option ("--view", "--step", ...) that sets field `index` (file order); "" for
// keep_running, which no option sets.
const char* option_of_field(std::size_t index);

// The options that reproduce the picture fields of `p`, e.g.
// "--function pole -A 0.16 -B 1 -n 2 --view -2,2,-2,2 ...".
std::string options_for(const ParamSet& p);

// One line for people: "f(z) = A/(z^n - B), A = 0.16, B = 1, n = 2; view -2..2 x -2..2; ...".
std::string describe_picture(const ParamSet& p);

// Its first part, the function alone: "f(z) = A/(z^n - B), A = 0.16, B = 1, n = 2".
std::string describe_function(const ParamSet& p);
