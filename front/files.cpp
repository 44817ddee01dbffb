// Files in the plotter's directory; see files.h.
#include "front/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::string errno_text() { return std::strerror(errno); }

// Uses the monotonic clock, so a deadline built from it does not move when the wall-clock time is
// changed. For example, 5 s and 250000000 ns give 5250 ms.
int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Short writes resume where they stopped, and a write interrupted by a signal (EINTR) is tried
// again. Any other error, or a write that returns 0, gives false, with errno left for the caller's
// message.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

OpenedFile open_regular(const std::string& path, int flags, mode_t mode) {
    OpenedFile out;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a partner. O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // Saved at once, because the lstat below may overwrite errno.
        const int error = errno;
        struct stat st;
        // A link under O_NOFOLLOW fails with ELOOP, a FIFO nobody reads fails a write open
        // with ENXIO, a directory fails it with EISDIR: say what the name is instead.
        const bool named = lstat(path.c_str(), &st) == 0;
        out.missing = error == ENOENT;
        if (named && S_ISLNK(st.st_mode) && (flags & O_NOFOLLOW) != 0) {
            out.not_regular = true;
            out.why = path + " is a symbolic link, not a regular file";
        } else if (named && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            out.not_regular = true;
            out.why = path + " is not a regular file";
        } else {
            out.why = "cannot open " + path + ": " + std::strerror(error);
        }
        return out;
    }
    struct stat st;
    // The check is on the opened object itself, because the name may have been a link followed to
    // something else, or may have been replaced since the lstat.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        out.not_regular = true;
        out.why = path + " is not a regular file";
        return out;
    }
    const int status = fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared and the other status flags are kept, so later reads and writes
    // wait as on any regular file.
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        out.why = "cannot use " + path + ": " + errno_text();
        close(fd);
        return out;
    }
    out.fd = fd;
    return out;
}

bool read_small_file(const std::string& path, std::size_t limit, std::string& text) {
    const OpenedFile file = open_regular(path, O_RDONLY, 0);
    if (file.fd < 0) return false;
    text.clear();
    char chunk[4096];
    // Reads 4096-byte chunks until end of file, a read error, or text reaching limit; the last
    // chunk is appended whole. An error after opening still returns true with what was read.
    while (text.size() < limit) {
        const ssize_t n = read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(file.fd);
    return true;
}

std::string path_in(const std::string& dir, const char* name) {
    // Avoids a doubled slash: "/tmp/" and "x" give "/tmp/x", while "" and "x" give "/x".
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string write_atomically(const std::string& path, const std::string& text) {
    // The temporary name starts with a dot and has a random tail, so the plotter, which opens
    // one exact name, never sees it.
    const std::size_t slash = path.rfind('/');
    // For example, "d/p.txt" gives the pattern "d/.p.txt.XXXXXX", while a bare "p.txt" gives
    // ".p.txt.XXXXXX" in the current directory. The file stays in the target's directory, so the
    // rename stays on one file system.
    const std::string head = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = head + "." + base + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');

    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a file next to " + path + ": " + errno_text();
    std::string failure;
    // mkostemp creates the file readable by its owner only, so it is opened up to 0644 before the
    // contents go in.
    if (fchmod(fd, 0644) != 0 || !write_all(fd, text)) failure = "cannot write " + std::string(temp.data());
    else if (fsync(fd) != 0) failure = "cannot flush " + std::string(temp.data()) + " to disk";
    if (!failure.empty()) failure += ": " + errno_text();
    // A close error is reported only when nothing failed earlier, so the first cause is the one
    // returned.
    if (close(fd) != 0 && failure.empty()) failure = "cannot close " + std::string(temp.data()) + ": " + errno_text();
    if (failure.empty() && rename(temp.data(), path.c_str()) != 0)
        failure = "cannot rename " + std::string(temp.data()) + " to " + path + ": " + errno_text();
    // After a successful rename the temporary name no longer exists, so the unlink is needed only
    // on failure.
    if (!failure.empty()) unlink(temp.data());
    return failure;
}

bool consumed(const std::string& path, const FileIdentity& written) {
    return !same_file(identity_of(path), written);
}

bool wait_for(int32_t timeout_ms, const std::function<bool()>& done) {
    // done is tried before the deadline check, so it runs once even when timeout_ms is 0 or
    // negative.
    const int64_t deadline = monotonic_ms() + timeout_ms;
    for (;;) {
        if (done()) return true;
        if (monotonic_ms() >= deadline) return false;
        // 10 ms times 1000000 is 10000000 ns. A sleep cut short by a signal just leads to the next
        // look.
        const timespec pause{0, wait_poll_ms * 1000000L};
        nanosleep(&pause, nullptr);
    }
}
