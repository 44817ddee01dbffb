// Every process-wide record of the plotter. Each unit reads them directly; only the function
// named beside a record writes it. There are no others: what a unit keeps beyond these (the
// monitor's memory of the last mask, the window basis of the main program, the identity of
// the parameter file last read) is private to that unit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "field/random.h"
#include "render/geometry.h"
#include "run/param_file.h"

// One pointer sample.
struct PointerState {
    float x;           // plane units
    float y;           // plane units
    uint32_t buttons;  // X11 state mask of buttons and modifiers
};

// The parameter set in force, all 0 until the first file; written only by put_in_force
// (run/params.cpp), once read_params has accepted the set and its window is made.
extern ParamSet params;
// The parameter file while it is open: set by try_open_params, closed and cleared by read_params.
extern std::FILE* params_handle;
// What params imply for the window and the mapping; written only by compute_geometry (run/params.cpp).
extern PlotGeometry geometry;
// The last pointer sample; written only by query_pointer (run/monitor.cpp), which the monitor and
// the tools that follow a held button call. Read for action code 1 and by the tools.
extern PointerState pointer;

// g2's numbers of the three devices (render/devices.cpp): plot_vd, the virtual device everything
// meant for both outputs is drawn on, is written by open_devices; x11_dev, the window "COMPLEX
// PLANE", by open_devices and replace_window; eps_dev, the file "zquiver.eps", by open_eps.
extern int plot_vd;
extern int x11_dev;
extern int eps_dev;
// True between an open_devices that made its window and close_devices.
extern bool devices_open;

// The random generator's state; written only by uniform_random and reset_random_state (field/random.cpp).
extern RandomState random_state;
// The device seed_from_urandom reads, "/dev/urandom"; only tests point it elsewhere.
extern const char* random_device;

// The last result of path_integral (tools/path.cpp); 0 at the start of each path.
extern float path_integral_value;
// The last result of a flow line with its integral (tools/flow.cpp); 0 at the start of each.
extern float flow_integral_value;

// Everything above, the monitor's memory and the EPS file's state, back to the state of
// process start; an open parameter file is closed. For the unit tests, which share one process.
void reset_state();
