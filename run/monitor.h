// The event monitor: the program's only source of events. It polls the parameter file and the
// pointer every 10 ms and returns an action code when the file appears or when a button
// combination is newly pressed inside the view; meanwhile it keeps the coordinate readout.
#pragma once

#include <cstdint>

#include "run/actions.h"

// The action the whole mask value raises, from the action table, or no_action.
ActionCode action_for_mask(uint32_t buttons);

// True when (x, y) lies in the view, edges included; NaN is outside.
bool inside_view(float x, float y);

// Samples the pointer on the window into `pointer`, position rounded to single precision.
void query_pointer();

// Polls until an action is due and returns its code.
ActionCode monitor_events();

// Forgets the monitor's memory (last mask, shown position) and the pointer sample; for tests,
// through reset_state.
void reset_monitor();
