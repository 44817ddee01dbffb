// How the plotter ends. Every way out goes through here, so that each completes zquiver.eps
// before anything else, says in one line on standard error why it ended (a stop file and a
// closed window say nothing), and exits with its own status from run/exit_status.h.
#pragma once

#include "run/exit_status.h"

// Installs the handler of the stop signals (SIGHUP, SIGINT, SIGTERM), which only records the
// signal, ignores SIGPIPE, and installs a last resort for exits made inside the libraries (g2 ends the process when it
// cannot reach the X server or allocate memory). Called once, by main.
void prepare_endings();

// The stop signal received so far, or 0. The main loop and the long loops look at it.
int stop_signal();

// Completes the EPS file, closes the window and the other devices, writes "zquiver: <why>"
// unless `why` is empty, and exits with `status`; a stop (exit_stopped) whose picture could
// not be written whole says so and exits with exit_not_saved instead.
[[noreturn]] void end_program(ExitStatus status, const char* why);

// The same without a word to the window, whose X connection is lost or unusable: only the EPS
// file is completed. Safe inside Xlib's error handlers.
[[noreturn]] void end_without_window(ExitStatus status, const char* why);

// Ends for the stop signal received: exit status 128 + its number.
[[noreturn]] void end_by_signal();
