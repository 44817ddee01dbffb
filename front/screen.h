// The screen the plotter's window goes on. The window's place follows from the screen's width
// (its right edge lies 10 pixels left of screen_left + screen_width), so a front-end asks the X
// display for its size rather than trusting a default, and says so when the window it is about
// to ask for cannot be seen whole there.
#pragma once

#include <cstdint>
#include <string>

#include "run/param_file.h"

struct ScreenSize {
    int32_t width = 0;   // pixels
    int32_t height = 0;  // pixels
};

// The size of the default screen of the X display `display` (e.g. ":0"). Returns "" or why it
// cannot be known (no display named, or no connection). Makes no request but the connection.
std::string query_screen(const char* display, ScreenSize& out);

// Empty when the window of `p` (which check_picture accepts) lies whole on a screen of this
// size; otherwise one line that starts with the option to change ("--height: ...") and says
// where the window would lie and what would fit.
std::string window_fit_problem(const ParamSet& p, const ScreenSize& screen);
