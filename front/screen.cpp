// The screen; see screen.h. The only part of the front-end library that speaks to the X
// server, and it only opens a connection to read the screen's size from the server's greeting.
#include "front/screen.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>

#include "render/geometry.h"

std::string query_screen(const char* display, ScreenSize& out) {
    if (display == nullptr || display[0] == '\0') return "no X display is named (DISPLAY is not set)";
    Display* connection = XOpenDisplay(display);
    if (connection == nullptr) return std::string("cannot connect to the X display ") + display;
    const int screen = DefaultScreen(connection);
    out.width = DisplayWidth(connection, screen);
    out.height = DisplayHeight(connection, screen);
    XCloseDisplay(connection);
    return "";
}

std::string window_fit_problem(const ParamSet& p, const ScreenSize& screen) {
    PlotGeometry g{};
    if (!derive_geometry(p, g).why.empty()) return "";  // check_picture tells what is wrong
    const int64_t left = g.window_x, top = g.window_y;
    const int64_t right = left + g.window_width, bottom = top + g.window_height;
    if (left >= 0 && top >= 0 && right <= screen.width && bottom <= screen.height) return "";

    char where[160];
    std::snprintf(where, sizeof where, "the window (%d x %d pixels at %d, %d) does not fit on the %d x %d screen",
                  g.window_width, g.window_height, g.window_x, g.window_y, screen.width, screen.height);
    // The right edge is placed, the width grows to the left: an edge off the screen is moved
    // by screen-left, a window too tall or too wide is made smaller by its height.
    if (right > screen.width || right <= 0)
        return "--screen-left: " + std::string(where) + ": its right edge is at " + std::to_string(right) +
               " (screen-left + screen-width - 10)";
    if (top < 0 || top >= screen.height)
        return "--top: " + std::string(where) + ": its top must lie within 0.." + std::to_string(screen.height - 1);
    // The largest height whose window fits below the top and left of the right edge.
    const int64_t by_height = screen.height - top;
    const int64_t by_width = static_cast<int64_t>((static_cast<double>(right) + 1.0) / g.aspect);
    int64_t fits = std::min(by_height, by_width);
    while (fits > 0 && static_cast<int64_t>(static_cast<float>(fits) * g.aspect) > right) --fits;
    if (fits < 1) return "--height: " + std::string(where);
    return "--height: " + std::string(where) + "; --height " + std::to_string(fits) + " or less fits";
}
