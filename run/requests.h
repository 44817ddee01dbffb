// Requests from outside that end the work in hand: a stop signal, a new parameter file, the
// window's close button. The monitor looks for them at every pass. A long drawing, a flow line
// or a tool that follows a held button asks work_interrupted() at every point and returns as
// soon as it answers true; the main loop then serves the request.
#pragma once

// True once a request is waiting. Cheap enough to ask at every point drawn: it reads a clock,
// and looks at the parameter file and the window at most every look_interval_ms. A parameter
// file found here is left open in params_handle, and the monitor returns it at once.
bool work_interrupted();

// Ends the program when a stop signal came or the window's close button was pressed.
void end_if_asked();

// Forgets a close request and the time of the last look; for tests.
void reset_requests();

// How often work_interrupted looks at the file and the window while work goes on.
constexpr int look_interval_ms = 20;
