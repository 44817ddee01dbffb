// The parameter set most unit tests start from.
#pragma once

#include "run/param_file.h"

// w = A z with A = 1 on -2..2 x -2..2, axes only, a 500 x 500 window whose right edge lies 10
// pixels left of x = 1280: 0.008 plane units per pixel, flow_step 0.002, mean_extent 4.
inline ParamSet plain_params() {
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = 1;
    p.coef_a = {1, 0};
    p.power_n = 1;
    p.x_min = p.y_min = -2;
    p.x_max = p.y_max = 2;
    p.sampling_mode = 0;
    p.grid_step = 0.2f;
    p.dot_radius = 0.05f;
    p.screen_width = 1280;
    p.window_height = 500;
    return p;
}
