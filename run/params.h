// The parameter-file handshake: the open attempt shared with the event monitor, the blocking
// wait at start-up, the read that consumes the file and puts its set in force (`params`, with
// its `geometry`; run/state.h), and the stop sequence. The front-end writes
// "zquiver-params.tmp"; deleting it is our only answer.
#pragma once

#include "run/files.h"

// One attempt to open the parameter file if it exists; never creates it. On success
// params_handle holds it. Anything but a readable regular file counts as absent, and so does
// the very file we read before but failed to delete.
bool try_open_params();

// Blocks, polling every poll_interval_us, until try_open_params succeeds.
void wait_to_open();

// Reads params_handle, closes and deletes the file. A file whose first value is 0 runs the
// stop sequence and does not return; a file that cannot be read to the end is fatal. Returns
// true when the new set is in force, false when it was unusable (reported on stderr, the
// previous set kept).
bool read_params();

// `geometry` from the parameters in force, which read_params has checked.
void compute_geometry();

// Saves and closes every open device in the fixed order; exits with status 0.
[[noreturn]] void stop_program();
