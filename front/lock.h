// One command at a time in the plotter's directory. Every front-end command that reads or
// writes the shared files (a picture, a stop request, a start, an export) holds an advisory
// lock on a lock file in the directory from before it looks for a plotter until it has its
// answer, so that two commands never both decide that no plotter runs and start one each,
// and a stop never races a start.
//
// The lock is flock's: the kernel drops it when its holder ends, however it ends, so a killed
// command never leaves the directory locked. The holder's pid is written into the file, so
// that a command kept waiting can say who it waits for.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

constexpr const char* lock_name = ".zquiver-ctl.lock";

struct DirLock {
    int fd = -1;  // the locked file, -1 when not held
};

// Takes the lock of `dir` (absolute), waiting up to `wait_ms` for another holder to finish.
// Returns "" once held, or one line saying why not: who holds it, or what is wrong with the
// lock file. A directory in which the lock file cannot be created because it cannot be
// written to is not locked (`lock.fd` stays -1) and "" is returned: nothing can be started or
// sent there, and the command meets that in its own words.
std::string lock_directory(const std::string& dir, int32_t wait_ms, DirLock& lock);

// Releases the lock, if held.
void unlock_directory(DirLock& lock);

// The pid a lock file names as its holder, 0 if none.
pid_t lock_holder(const std::string& dir);
