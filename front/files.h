// The files a front-end shares with the plotter in the plotter's directory, and the ways it
// writes and watches them. Every file is written whole or not at all (write_atomically),
// because the plotter reads the parameter file the moment it appears; every file is opened
// only when it is a regular file (open_regular), because a FIFO planted under its name would
// block the open.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "run/files.h"  // params_file_name, eps_file_name, FileIdentity: declared once for the plotter and us

constexpr const char* log_name = "zquiver.log";            // the plotter's standard error, when a front-end started it

constexpr int wait_poll_ms = 10;  // how often the waits look again, milliseconds

// "dir/name".
std::string path_in(const std::string& dir, const char* name);

// Writes `text` so that readers see either the old file or the complete new one: a temporary
// file in the same directory, written, flushed to disk, then renamed over `path`. Returns ""
// or one line saying what failed; nothing is left behind on failure.
std::string write_atomically(const std::string& path, const std::string& text);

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

// The whole of a small regular file, at most `limit` bytes of it. False when it cannot be opened.
bool read_small_file(const std::string& path, std::size_t limit, std::string& text);

// True once the file `written` identified is gone from `path`: deleted, or replaced by another.
bool consumed(const std::string& path, const FileIdentity& written);

// Polls `done` every wait_poll_ms until it returns true (then true) or `timeout_ms` has passed
// (then false). `done` is called at least once.
bool wait_for(int32_t timeout_ms, const std::function<bool()>& done);
