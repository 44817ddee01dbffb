// The plotter as a process: finding the one that works in a directory, starting one detached,
// the run record its watcher keeps, and the two hand-overs a front-end makes (a picture, a
// stop request), each written whole and then watched until the plotter has taken it.
//
// The plotter has no other channel: it takes the parameter file by deleting it, answers a
// picture by renewing its EPS file, and ends by exiting; a plotter a front-end started has a
// watcher that records how it ended.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/param_file.h"

constexpr const char* run_record_name = ".zquiver-ctl.pid";  // pid of the plotter we started, then how it ended

// The run record: written by the process that started the plotter and waits for it.
//   line 1: the plotter's pid
//   line 2: the path of the plotter's executable
//   line 3, once it has ended: "exit N" or "signal N"
struct RunRecord {
    bool present = false;
    pid_t pid = 0;
    std::string exe;
    bool ended = false;
    int exit_status = -1;  // when ended by exit
    int signal = 0;        // when ended by a signal
};
RunRecord read_run_record(const std::string& dir);
std::string format_run_record(const RunRecord& r);

// "exit status 0" or "killed by signal 9 (Killed)".
std::string how_it_ended(const RunRecord& r);

// The plotter working in `dir` (an absolute, resolved path), or 0. First the process our run
// record names, if it is alive, runs the recorded executable and works in `dir`; otherwise any
// live process whose executable is called "zquiver" and works in `dir`.
pid_t find_plotter(const std::string& dir);

// True while `pid` exists and is not a zombie.
bool process_alive(pid_t pid);

// The plotter to start: `chosen` if not empty, else $ZQUIVER_PLOTTER if set, else "zquiver"
// in the directory of this program's own executable if it is there, else the first in a
// directory of $PATH (absolute entries only). With none anywhere, the one beside this program,
// for the message that it cannot be run.
std::string plotter_path(const std::string& chosen);

// Starts `plotter` in `dir` (absolute) in a session of its own, with standard input from
// /dev/null and standard output and error appended to dir/zquiver.log. A watcher process
// starts it, writes the run record, waits for it and records how it ended. Returns "" or why
// nothing could be started.
std::string launch_plotter(const std::string& dir, const std::string& plotter);

// How a hand-over went.
struct Handover {
    std::string failure;                // "": the plotter took it; else one line saying why not
    std::vector<std::string> notes;     // what happened, one line each, for people
    std::vector<std::string> warnings;  // faults that did not stop the hand-over, one line each
};

// Hands `picture` (checked by check_picture) to the plotter in `dir` (absolute, resolved):
// writes the parameter file, remembers the picture as the directory's state, starts
// `plotter` there first when it is not empty and no plotter works in `dir`, and waits up to
// `timeout_ms` for the plotter to read the picture, then as long again for it to begin drawing.
// A picture no plotter read stays in the directory for the next plotter started there.
Handover send_picture(const std::string& dir, const ParamSet& picture, const std::string& plotter,
                      int32_t timeout_ms);

// Asks the plotter in `dir` (absolute, resolved) to save its picture to zquiver.eps and exit,
// and waits up to `timeout_ms` for it to read the request, then as long again for it to end.
// A request no plotter read is taken back, so that it cannot stop the next plotter at once.
Handover stop_plotter(const std::string& dir, int32_t timeout_ms);
