// How the plotter ends. Each way of ending has its own exit status, so that a front-end can
// tell the user which it was; the README lists them. Every one of them completes zquiver.eps
// first, as far as the file can be written.
#pragma once

enum ExitStatus : int {
    exit_stopped = 0,       // a stop file, or the window closed by the user; the picture is saved
    exit_unreadable = 1,    // a parameter file could not be read to the end; it stays in place
    exit_x_error = 2,       // the X server refused a request the plotter cannot go on without
    exit_x_lost = 3,        // the connection to the X server was lost
    exit_not_saved = 4,     // asked to stop, but zquiver.eps could not be written completely
    exit_signal_base = 128  // ended by signal N (SIGHUP, SIGINT, SIGTERM): 128 + N
};
