// Requests from outside that end the work in hand: a stop signal, a new parameter file, the
// window's close button. The monitor looks for them at every pass. A long drawing, a flow line
// or a tool that follows a held button asks work_interrupted() at every point and returns as
// soon as it answers true; the main loop then serves the request.
//
// A parameter file, unlike a signal or the close button, is not looked at during the first
// file_grace_ms of the work: a front-end cannot see when a picture is finished, and a short
// one is thus always drawn whole before its successor, or a stop, is read. Longer work meets
// any request within that half second.
#pragma once

// How often work_interrupted looks at the file and the window while work goes on.
constexpr int look_interval_ms = 20;
// How long new work is left alone by parameter files.
constexpr int file_grace_ms = 500;

// Marks the start of new work: a drawing or a tool.
void work_begins();

// True once a request is waiting. Cheap enough to ask at every point drawn: it reads a clock,
// and looks at the window and (after the grace) the parameter file at most every
// look_interval_ms. A parameter file found here is left open in params_handle, and the monitor
// returns it at once.
bool work_interrupted();

// Ends the program when a stop signal came or the window's close button was pressed.
void end_if_asked();

// For tests: forgets a close request and the time of the last look, and sets the grace of
// new work (0: the file is looked at from the first point on).
void reset_requests(int grace_ms = file_grace_ms);
