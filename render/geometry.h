// Plot geometry: what the parameter set implies for the window, the plane-to-device mapping,
// pixel sizes, the flow-line step and the label font.
#pragma once

#include <cstdint>
#include <string>

#include "render/rules.h"
#include "run/param_file.h"

struct PlotGeometry {
    float view_width;         // x_max - x_min, plane units
    float view_height;        // y_max - y_min, plane units
    float aspect;             // view_width / view_height
    int32_t window_width;     // pixels (also EPS points): aspect * window_height, truncated
    int32_t window_height;    // pixels (also EPS points)
    int32_t window_x;         // pixels: left edge of the window on the screen
    int32_t window_y;         // pixels: top edge of the window on the screen
    float origin_x;           // device units: where plane x = 0 lies
    float origin_y;           // device units: where plane y = 0 lies
    float scale_x;            // device units per plane unit along x
    float scale_y;            // device units per plane unit along y
    float px_x;               // plane units per pixel along x
    float px_y;               // plane units per pixel along y
    float flow_step;          // plane units: grid_step / 100
    float mean_extent;        // plane units: mean side of the view
    int32_t flow_max_steps;   // steps of one flow-line pass
    float label_font_size;    // device units
};

// Largest window side X11 can make, in pixels.
constexpr int32_t max_window_side = 32767;

// Derives the geometry of `p` into `g`. Pure: reads nothing but `p`. Returns an empty `why`
// when the result is usable; otherwise the value at fault and one line saying why, and `g` is
// only partly written. Every conversion to an integer is checked before it is made.
Refusal derive_geometry(const ParamSet& p, PlotGeometry& g);

// Whether the window of `g` can be seen on a screen of this size (pixels): it must show at least
// one pixel there. A window wholly off the screen could never be seen, and X never exposes it,
// so it is refused like any other unusable set, blaming screen_left when it lies beside the
// screen and window_top when above or below it. Pure; the plotter asks it with the screen size
// of the X server at hand.
Refusal visibility_problem(const PlotGeometry& g, int32_t screen_width, int32_t screen_height);
