// Processes: finding the plotter that works in a directory, starting one detached, and
// running a helper program (ghostscript) without a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The plotter working in `dir` (an absolute, resolved path), or 0. First the process our run
// record names, if it is alive, runs the recorded executable and works in `dir`; otherwise any
// live process whose executable is called "zquiver" and works in `dir`.
pid_t find_plotter(const std::string& dir);

// True while `pid` exists and is not a zombie.
bool process_alive(pid_t pid);

// The plotter to start: `chosen` if not empty, else $ZQUIVER_PLOTTER if set, else "zquiver"
// in the directory of this program's own executable.
std::string plotter_path(const std::string& chosen);

// Starts `plotter` in `dir` (absolute) in a session of its own, with standard input from
// /dev/null and standard output and error appended to dir/zquiver.log. A watcher process
// starts it, writes the run record, waits for it and records how it ended. Returns "" or why
// nothing could be started.
std::string launch_plotter(const std::string& dir, const std::string& plotter);

// Runs argv[0], looked up in PATH, with the arguments as given (no shell), and waits. Returns
// its exit status, or -1 with `why` set when it could not be run or was killed.
int run_program(const std::vector<std::string>& argv, std::string& why);
