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

#include "run/files.h"
#include "run/param_file.h"

constexpr const char* run_record_name = ".zquiver-ctl.pid";  // pid of the plotter we started, then how it ended

// The run record: written by the process that started the plotter and waits for it.
//   line 1: the plotter's pid
//   line 2: the path of the plotter's executable
//   line 3, once it has ended: "exit N" or "signal N"
//   line 4, once it has ended: "eps written|earlier DEVICE INODE SIZE SECONDS NANOSECONDS",
//           zquiver.eps as the plotter left it, and whether it wrote it or left it as it was
//           before it started; or "eps none" when there was no regular file of that name
struct RunRecord {
    bool present = false;
    pid_t pid = 0;
    std::string exe;
    bool ended = false;
    int exit_status = -1;  // when ended by exit: one of ExitStatus (run/exit_status.h), or 127: not run
    int signal = 0;        // when ended by a signal
    bool eps_known = false;    // line 4 was read
    FileIdentity eps;          // line 4; eps.exists false for "eps none"
    bool eps_written = false;  // line 4: the plotter wrote the file (else it is an earlier one's)
};
RunRecord read_run_record(const std::string& dir);
std::string format_run_record(const RunRecord& r);

// "exit status 0", "exit status 3 (the X server was lost or could not be reached)" or "killed
// by signal 9 (Killed)": the plotter's own ways of ending named as run/exit_status.h names them.
std::string how_it_ended(const RunRecord& r);

// The plotter working in `dir` (an absolute, resolved path), or 0. First the process our run
// record names, if it is alive, runs the recorded executable and works in `dir`; otherwise any
// live process whose executable is called "zquiver" and works in `dir`.
pid_t find_plotter(const std::string& dir);

// Every plotter working in `dir`: the one our run record names, then any other.
std::vector<pid_t> find_plotters(const std::string& dir);

// Where the plotter's log in `dir` ends now (0 when there is none): what it writes later
// starts there.
off_t log_end(const std::string& dir);

// The plotter's own one-line messages ("zquiver: ..."), without that prefix, written to the
// log in `dir` from offset `from` on; at most the last few, each cut to a reasonable length.
std::vector<std::string> plotter_messages(const std::string& dir, off_t from);

// The reason the plotter gave for refusing a parameter file, when `message` is such a
// refusal; otherwise "".
std::string refusal_in(const std::string& message);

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
// nothing could be started; refuses when a plotter already works in `dir`. The caller holds
// the directory's lock (front/lock.h) from before it looked for a plotter, so that no other
// front-end starts one meanwhile.
std::string launch_plotter(const std::string& dir, const std::string& plotter);

// How a hand-over went.
struct Handover {
    std::string failure;                // "": the plotter took it; else one line saying why not
    bool refused = false;               // failure: the plotter read the picture and refused to draw it
    bool no_plotter = false;            // failure: no plotter works in the directory; nothing was written
    std::vector<std::string> notes;     // what happened, one line each, for people
    std::vector<std::string> warnings;  // faults that did not stop the hand-over, one line each
};

// Hands `picture` (checked by check_picture) to the plotter in `dir` (absolute, resolved),
// with the directory's lock held: remembers the picture as the directory's state, starts
// `plotter` there first when it is not empty and no plotter works in `dir`, writes the
// parameter file, and waits up to `timeout_ms` for the plotter to read the picture, then as
// long again for it to begin drawing it into zquiver.eps. It fails when the plotter refused the
// picture, ended, or did not begin within the time, with what the plotter said in its log;
// only a plotter still busy with an earlier picture is left the file, to read when it is done.
// Without `plotter` and with no plotter working in `dir` it fails at once and writes nothing
// but the remembered picture.
Handover send_picture(const std::string& dir, const ParamSet& picture, const std::string& plotter,
                      int32_t timeout_ms);

// Asks every plotter working in `dir` (absolute, resolved; the lock held) to save its picture
// to zquiver.eps and exit, one after the other, and waits up to `timeout_ms` for each to read
// the request, then as long again for it to end. It fails when none was running, when one did
// not end, ended in any way but exit_stopped, or left no finished zquiver.eps of its own.
// A request no plotter read is taken back, so that it cannot stop the next plotter at once.
Handover stop_plotter(const std::string& dir, int32_t timeout_ms);
