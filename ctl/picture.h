// The pictures zquiver-ctl sends: the default, the presets, how the command line, a preset
// and the remembered values combine, and the check that a picture is one the plotter draws.
//
// The plotter drops a file it cannot draw with a line in its log and keeps its old picture,
// and the handshake cannot tell that apart from a drawing; so every value is checked here,
// before anything is written, with the same arithmetic the plotter uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ctl/options.h"
#include "run/param_file.h"

// More samples than this take minutes to draw in a window that flushes after every glyph;
// a larger sampling needs --force.
constexpr double max_glyphs = 200000;

// File-order indices of the fields a preset sets: function_id up to dot_radius. The window
// placement (screen_left .. window_height) is left as it was.
constexpr std::size_t first_picture_field = 1;
constexpr std::size_t last_picture_field = 18;

struct Preset {
    const char* name;
    const char* lesson;  // one line: what the picture shows
    ParamSet picture;    // fields first_picture_field..last_picture_field are meaningful
};

constexpr std::size_t preset_count = 9;
extern const Preset presets[preset_count];

// The preset named `name`, or nullptr.
const Preset* find_preset(const std::string& name);

// The name of the preset that is the default picture.
constexpr const char* default_preset = "two-poles";

// The default picture: the preset two-poles in a window 600 pixels high.
ParamSet default_picture();

// The picture for `options`, starting from `base` (the remembered values or the default):
// first the preset, if any, then the fields given on the command line. keep_running is 1.
// Assumes the preset name is known (parse_command_line checked it).
ParamSet compose_picture(const ParamSet& base, const PlotOptions& options);

// Empty when the plotter will draw `p`; otherwise one line that starts with the option that
// controls the offending value and says why ("--view: x_min (2) is not below x_max (-2): the
// view is empty"). Without `force`, a sampling of more than max_glyphs is refused too.
std::string check_picture(const ParamSet& p, bool force);

// How many points draw_field evaluates for `p`: exact for the grid and for random points;
// for rings, every point on every ring out to the view's farthest corner, a bound on those
// drawn. 0 for no sampling. Assumes a finite positive step and finite edges.
double glyph_estimate(const ParamSet& p);

// Which coefficients catalogue function `f` takes besides A; the others leave the picture
// alone, so they are neither shown nor offered.
bool uses_coef_b(int32_t f);
bool uses_shift(int32_t f);
bool uses_power(int32_t f);

// The options that reproduce the picture fields of `p`, e.g.
// "--function pole -A 0.16 -B 1 -n 2 --view -2,2,-2,2 ...".
std::string options_for(const ParamSet& p);

// One line for people: "f(z) = A/(z^n - B), A = 0.16, B = 1, n = 2; view -2..2 x -2..2; ...".
std::string describe_picture(const ParamSet& p);
