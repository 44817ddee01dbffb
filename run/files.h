// The files the plotter and its front-ends share, by name, and how a file is told apart from
// another under the same name. Pure POSIX: no g2, no process-wide state.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <string>

constexpr const char* params_file_name = "zquiver-params.tmp";  // the plotter's input, written by a front-end
constexpr const char* eps_file_name = "zquiver.eps";            // the plotter's picture

// Which file a name referred to at one moment: enough to tell a rewritten or replaced file
// from the very one seen before.
struct FileIdentity {
    bool exists = false;  // false: nothing had that name; the rest is then 0
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;       // bytes
    timespec modified{};  // last modification
};

FileIdentity identity_of(const struct stat& st);

// The identity of what `path` names, following symbolic links as open does.
FileIdentity identity_of(const std::string& path);

// True when both exist and are the same file with the same size and modification time.
bool same_file(const FileIdentity& a, const FileIdentity& b);
