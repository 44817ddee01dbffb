// The parameter-file handshake: the open attempt shared with the event monitor, the blocking
// wait at start-up, the read that consumes the file, and putting its set in force (`params`,
// with its `geometry`; run/state.h) once its window is made. A stop file ends the program
// (run/ending.h). The front-end writes "zquiver-params.tmp"; deleting it is our only answer.
#pragma once

#include <string>

#include "run/files.h"
#include "run/param_file.h"

// One attempt to open the parameter file if it exists; never creates it. On success
// params_handle holds it; a file already open (found during long work) counts at once.
// Anything but a readable regular file counts as absent, and so does the very file we read
// before but failed to delete.
bool try_open_params();

// Blocks, polling every poll_interval_us, until try_open_params succeeds; a stop signal ends
// the program meanwhile.
void wait_to_open();

// Reads params_handle, deletes the file if it is still the one read, and closes it. A file
// whose first value is 0 ends the program with exit_stopped; a file that cannot be read to the
// end ends it with exit_unreadable and stays. Returns true with the new set in `next` when the
// rules accept it (the caller puts it in force once its window is made), false when it is
// unusable (reported on stderr).
bool read_params(ParamSet& next);

// Puts a set that read_params accepted in force: `params`, and `geometry` from it.
void put_in_force(const ParamSet& next);

// `geometry` from the parameters in force, which read_params has checked.
void compute_geometry();

// Reports on stderr, in one line, that the parameter file was dropped and why.
void report_unusable(const std::string& why);
