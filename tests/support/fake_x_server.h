// What the unit tests' stand-in for the X server answers; reset() restores the defaults.
#pragma once

#include <string>

#include "render/x_server.h"

namespace fake_x_server {

extern ScreenSize screen;          // the screen windows open on; 1920 x 1200
extern std::string window_error;   // what the X server says to the next window; empty: it is made
extern bool close_requested;       // the close button was pressed

void reset();

}  // namespace fake_x_server
