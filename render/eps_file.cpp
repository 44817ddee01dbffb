// zquiver.eps on disk: g2 writes into a private in-memory file, and what it wrote is passed on
// from here with checked writes. See eps_file.h for why.
#include "render/eps_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "run/files.h"

namespace {

constexpr std::size_t pass_chunk = 65536;  // bytes moved per read and write
constexpr int temporary_name_attempts = 100;

int g2_file = -1;            // the memfd g2 writes into; made once and kept for the program's life
char g2_name[40] = "";       // its name for g2 (/proc/self/fd/N), or /dev/null when there is none
std::string no_g2_file;      // why there is none
int disk_file = -1;          // zquiver.eps, open while the picture can still be saved
off_t passed = 0;            // bytes of g2's output passed on to the disk file, or dropped
off_t released = 0;          // bytes at the start of g2's file whose memory was given back
bool saved = true;           // no fault in the picture begun last
int temporary_count = 0;     // numbers the temporary names, which must never repeat
char buffer[pass_chunk];

// Marks the picture as not saved and says why, once per picture; nothing more of it is written.
void not_saved(const std::string& why) {
    if (disk_file >= 0) {
        close(disk_file);
        disk_file = -1;
    }
    if (!saved) return;
    saved = false;
    std::fprintf(stderr, "zquiver: %s %s; this picture is not saved\n", eps_file_name, why.c_str());
}

std::string because(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")"; }

// The memfd and its name, made at the first picture. g2 opens the name itself, so it is tried
// once here: without /proc there is no way to hand the file to g2.
bool have_g2_file() {
    if (g2_name[0] != '\0') return g2_file >= 0;
    g2_file = memfd_create("zquiver.eps", MFD_CLOEXEC);
    if (g2_file >= 0) {
        std::snprintf(g2_name, sizeof g2_name, "/proc/self/fd/%d", g2_file);
        const int probe = open(g2_name, O_WRONLY | O_CLOEXEC);
        if (probe >= 0) {
            close(probe);
            return true;
        }
        no_g2_file = because("cannot be written: g2 cannot open its private file", errno);
        close(g2_file);
        g2_file = -1;
    } else {
        no_g2_file = because("cannot be written: no private file for g2", errno);
    }
    std::snprintf(g2_name, sizeof g2_name, "/dev/null");
    return false;
}

const char* kind_of(mode_t mode) {
    if (S_ISLNK(mode)) return "is a symbolic link, which is left alone";
    if (S_ISDIR(mode)) return "is a directory";
    return "is not a regular file, and is left alone";
}

// A fresh, empty zquiver.eps in disk_file. It is made under a name no one else uses and then
// renamed into place, so an existing file of that name is replaced, never written into, and a
// link there is never followed.
void make_disk_file() {
    struct stat st;
    if (lstat(eps_file_name, &st) == 0 && !S_ISREG(st.st_mode)) return not_saved(kind_of(st.st_mode));
    char temporary[80];
    int fd = -1;
    for (int attempt = 0; attempt < temporary_name_attempts && fd < 0; ++attempt) {
        std::snprintf(temporary, sizeof temporary, ".%s.%ld.%d", eps_file_name, static_cast<long>(getpid()),
                      temporary_count++);
        fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return not_saved(because("cannot be created", errno));
    if (rename(temporary, eps_file_name) != 0) {
        const int error = errno;
        unlink(temporary);
        close(fd);
        return not_saved(because("cannot be replaced", error));
    }
    disk_file = fd;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Gives back the memory of what has been passed on; the size of g2's file stays, so g2 goes on
// writing where it was.
void release_passed() {
    const off_t page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    const off_t upto = passed / page * page;
    if (upto <= released) return;
    fallocate(g2_file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, released, upto - released);
    released = upto;
}

}  // namespace

const char* begin_eps_picture() {
    if (disk_file >= 0) close(disk_file);
    disk_file = -1;
    saved = true;
    passed = released = 0;
    if (!have_g2_file()) {
        not_saved(no_g2_file);
        return g2_name;
    }
    if (ftruncate(g2_file, 0) != 0) {
        not_saved(because("cannot be written: g2's private file cannot be emptied", errno));
        return g2_name;
    }
    make_disk_file();
    return g2_name;
}

void pass_eps_output() {
    if (g2_file < 0) return;
    struct stat st;
    if (fstat(g2_file, &st) != 0) return;
    while (passed < st.st_size) {
        if (disk_file < 0) {  // nothing more of this picture is written
            passed = st.st_size;
            break;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(st.st_size - passed, pass_chunk));
        const ssize_t got = pread(g2_file, buffer, want, passed);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            not_saved(because("cannot be written: g2's private file cannot be read", got < 0 ? errno : EIO));
            continue;
        }
        if (!write_all(disk_file, buffer, static_cast<std::size_t>(got))) {
            not_saved(because("cannot be written", errno));
            continue;
        }
        passed += got;
    }
    release_passed();
}

void end_eps_picture() {
    pass_eps_output();
    if (disk_file >= 0) {
        const int fd = disk_file;
        disk_file = -1;
        if (close(fd) != 0) not_saved(because("cannot be completed", errno));
    }
    if (g2_file >= 0 && ftruncate(g2_file, 0) == 0) passed = released = 0;
}

bool eps_picture_saved() { return saved; }

void reset_eps_picture() {
    if (disk_file >= 0) close(disk_file);
    disk_file = -1;
    saved = true;
    if (g2_file >= 0 && ftruncate(g2_file, 0) == 0) passed = released = 0;
}
