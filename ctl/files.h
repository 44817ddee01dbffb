// The files zquiver-ctl keeps in the plotter's directory: the parameter file it hands over,
// the state file that remembers the last picture sent, and the run record of a plotter it
// started. Every file is written whole or not at all (write_atomically), because the plotter
// reads the parameter file the moment it appears.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "run/param_file.h"

constexpr const char* params_name = "zquiver-params.tmp";  // the plotter's input
constexpr const char* eps_name = "zquiver.eps";            // the plotter's picture
constexpr const char* state_name = ".zquiver-ctl-state";   // the last picture sent, 23 lines like the input
constexpr const char* run_record_name = ".zquiver-ctl.pid";  // pid of the plotter we started, then how it ended
constexpr const char* log_name = "zquiver.log";            // the plotter's standard error

constexpr int wait_poll_ms = 10;  // how often the waits look again, milliseconds

// "dir/name".
std::string path_in(const std::string& dir, const char* name);

// Writes `text` so that readers see either the old file or the complete new one: a temporary
// file in the same directory, written, flushed to disk, then renamed over `path`. Returns ""
// or one line saying what failed; nothing is left behind on failure.
std::string write_atomically(const std::string& path, const std::string& text);

// Which file a name refers to, so that a file replaced under the same name is told apart.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};
FileStamp stamp_of(const std::string& path);

// A file opened by open_regular, or why it was not.
struct OpenedFile {
    int fd = -1;               // the descriptor, -1 on failure
    bool missing = false;      // failure: nothing has that name
    bool not_regular = false;  // failure: a FIFO, directory, device, or (with O_NOFOLLOW) a symbolic link
    std::string why;           // failure: one line naming the file
};

// Opens `path` with `flags` (plus O_CLOEXEC) if it is a regular file, and nothing else: a FIFO
// of that name would block the open, so it is opened non-blocking, checked, then switched back
// to blocking. With O_NOFOLLOW in `flags` a symbolic link is refused as well.
OpenedFile open_regular(const std::string& path, int flags, mode_t mode);

// True once the file `written` was stamped from is gone from `path` (deleted or replaced).
bool consumed(const std::string& path, const FileStamp& written);

// Polls `done` every wait_poll_ms until it returns true (then true) or `timeout_ms` has passed
// (then false). `done` is called at least once.
bool wait_for(int32_t timeout_ms, const std::function<bool()>& done);

// The remembered picture of `dir`.
enum class StateLoad { absent, loaded, unreadable };
StateLoad load_state(const std::string& dir, ParamSet& out, std::string& why);
std::string save_state(const std::string& dir, const ParamSet& p);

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

// "exit status 0" or "killed by signal 9".
std::string how_it_ended(const RunRecord& r);

// True when `path` ends with the EPS trailer "%%EOF": the plotter has closed it. Something
// other than a regular file of that name (a FIFO, a directory) is not_a_file.
enum class EpsState { missing, not_a_file, unfinished, finished };
EpsState eps_state(const std::string& path);
