// The main program's actions: start-up, the re-read, the vector at the pointer, and the
// dispatch of action codes through the action table (run/actions.h).
#pragma once

#include "run/monitor.h"

// Waits for the first usable parameter file whose window can be made, opens the devices and
// draws the first picture.
void start_up();

// Carries out one action code by its row of the action table; codes that start nothing are ignored.
void carry_out(ActionCode code);

// Code 0: re-reads the open parameter file, keeps or rebuilds the window, starts a new EPS
// file and redraws. A file that is unusable, or whose window cannot be made, changes nothing;
// should the picture in force have been cut short by that file's arrival, it is drawn again.
void reread();

// Code 1: the glyph of the field at the pointer.
void vector_at_pointer();
