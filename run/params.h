// The parameter-file handshake: the process-wide parameter set, the open attempt shared with
// the event monitor, the blocking wait at start-up and the read that consumes the file. A
// stop file ends the program (run/ending.h). The front-end writes "zquiver-params.tmp"; deleting it is our only answer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "run/param_file.h"

constexpr const char* params_file_name = "zquiver-params.tmp";
constexpr int poll_interval_us = 10000;  // one open attempt and one pointer sample per pass

extern ParamSet params;              // the set in force; written by start_up and reread once its window is made
extern std::FILE* params_handle;     // open parameter file between try_open_params and read_params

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

// Reports on stderr, in one line, that the parameter file was dropped and why.
void report_unusable(const std::string& why);

// Suspends the process; the program links the real one, the unit tests a recording one.
void sleep_us(int microseconds);
