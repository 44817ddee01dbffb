// How the plotter ends. Each way of ending has its own exit status, so that a front-end can
// tell the user which it was; the README lists them. Every one of them completes zquiver.eps
// first, as far as the file can be written.
#pragma once

#include <csignal>

enum ExitStatus : int {
    exit_stopped = 0,       // a stop file, or the window closed by the user; the picture is saved
    exit_unreadable = 1,    // a parameter file could not be read to the end; it stays in place
    exit_x_error = 2,       // the X server refused a request the plotter cannot go on without
    exit_x_lost = 3,        // the connection to the X server was lost, or none could be made
    exit_not_saved = 4,     // asked to stop, but zquiver.eps could not be written completely
    exit_signal_base = 128  // ended by signal N (SIGHUP, SIGINT, SIGTERM): 128 + N
};

// What an exit status of the plotter says, in a few words for a front-end's message; nullptr
// for a status the plotter does not end with.
inline const char* exit_status_meaning(int status) {
    switch (status) {
        case exit_stopped: return "stopped by a stop file or the window's close button";
        case exit_unreadable: return "a parameter file could not be read";
        case exit_x_error: return "the X server refused a request the window needs";
        case exit_x_lost: return "the X server was lost or could not be reached";
        case exit_not_saved: return "zquiver.eps could not be written completely";
        case exit_signal_base + SIGHUP: return "ended by SIGHUP";
        case exit_signal_base + SIGINT: return "ended by SIGINT";
        case exit_signal_base + SIGTERM: return "ended by SIGTERM";
        default: return nullptr;
    }
}
