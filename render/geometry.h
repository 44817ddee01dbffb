// Plot geometry: what the parameter set implies for the window, the plane-to-device mapping,
// pixel sizes, the flow-line step and the label font.
#pragma once

#include <cstdint>
#include <string>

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
extern PlotGeometry geometry;  // written only by compute_geometry

// Largest window side X11 can make, in pixels.
constexpr int32_t max_window_side = 32767;

// Derives the geometry of `p` into `g`. Returns an empty string when the result is usable, or
// one line naming the unusable value and why; `g` is then only partly written. Every
// conversion to an integer is checked before it is made.
std::string derive_geometry(const ParamSet& p, PlotGeometry& g);

// Empty when the window of `g` shows at least one pixel on a screen of this size (pixels);
// otherwise one line saying where it would lie. A window wholly off the screen could never be
// seen, and X never exposes it, so it is refused like any other unusable set.
std::string visibility_problem(const PlotGeometry& g, int32_t screen_width, int32_t screen_height);

// `geometry` from the parameters in force, which read_params has checked.
void compute_geometry();
