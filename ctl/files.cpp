// Files in the plotter's directory; see files.h.
#include "ctl/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <vector>

namespace {

std::string errno_text() { return std::strerror(errno); }

// The run record holds a pid, a path and an end: anything longer is not one of ours.
constexpr std::size_t run_record_limit = 2 * PATH_MAX;

// Milliseconds on the monotonic clock, so the deadlines in wait_for do not move when the wall
// clock is set; 3 s and 250,000,000 ns give 3250.
int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Loops because write may store fewer bytes than asked. A call interrupted by a signal is retried,
// and a return of zero or any other error ends it with false.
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

// The whole of a small file (at most `limit` bytes are read), opened by open_regular.
bool read_small_file(const std::string& path, std::size_t limit, std::string& text) {
    // Goes through open_regular, so a FIFO or directory under the run record's name is refused and
    // does not block the read.
    const OpenedFile file = open_regular(path, O_RDONLY, 0);
    if (file.fd < 0) return false;
    text.clear();
    char chunk[4096];
    while (text.size() < limit) {
        const ssize_t n = read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // A read error ends the loop just as end of file does, so the function still returns true
        // with whatever text was gathered.
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(file.fd);
    return true;
}

}  // namespace

OpenedFile open_regular(const std::string& path, int flags, mode_t mode) {
    OpenedFile out;
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; it is cleared
    // again once the file proves regular.
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // errno is saved first because lstat below may overwrite it before the message is built.
        const int error = errno;
        struct stat st;
        // A link under O_NOFOLLOW fails with ELOOP, a FIFO nobody reads fails a write open
        // with ENXIO, a directory fails it with EISDIR: say what the name is instead.
        const bool named = lstat(path.c_str(), &st) == 0;
        // missing is set whichever message is chosen, so a caller can tell an absent name from
        // every other failure.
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
    // Checks the descriptor actually opened, so a FIFO, device or directory that did open is
    // closed and reported as not regular.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        out.not_regular = true;
        out.why = path + " is not a regular file";
        return out;
    }
    const int status = fcntl(fd, F_GETFL);
    // Restores blocking I/O for later reads and writes; the errno text is taken before close can
    // change errno.
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        out.why = "cannot use " + path + ": " + errno_text();
        close(fd);
        return out;
    }
    out.fd = fd;
    return out;
}

// Avoids a doubled slash: "d/" and "d" both give "d/name", and an empty dir gives "/name".
std::string path_in(const std::string& dir, const char* name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string write_atomically(const std::string& path, const std::string& text) {
    // The temporary name starts with a dot and has a random tail, so the plotter, which opens
    // one exact name, never sees it.
    const std::size_t slash = path.rfind('/');
    // For "dir/p.tmp", head is "dir/" and base is "p.tmp", giving "dir/.p.tmp.XXXXXX". With no
    // slash, the temporary goes into the current directory.
    const std::string head = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = head + "." + base + ".XXXXXX";
    // mkostemp rewrites the X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');

    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a file next to " + path + ": " + errno_text();
    std::string failure;
    // fchmod sets the final file's mode to 0644. fsync makes the contents durable before the
    // rename makes them visible under path.
    if (fchmod(fd, 0644) != 0 || !write_all(fd, text)) failure = "cannot write " + std::string(temp.data());
    else if (fsync(fd) != 0) failure = "cannot flush " + std::string(temp.data()) + " to disk";
    if (!failure.empty()) failure += ": " + errno_text();
    // A close error is reported only when nothing failed earlier, so the first failure is the one
    // described.
    if (close(fd) != 0 && failure.empty()) failure = "cannot close " + std::string(temp.data()) + ": " + errno_text();
    // A rename within one directory replaces path in one step, so readers see the old file or the
    // whole new one.
    if (failure.empty() && rename(temp.data(), path.c_str()) != 0)
        failure = "cannot rename " + std::string(temp.data()) + " to " + path + ": " + errno_text();
    if (!failure.empty()) unlink(temp.data());
    return failure;
}

FileStamp stamp_of(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so the stamp is of the file a link points to; any stat failure
    // reads as not existing.
    if (stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino};
}

bool consumed(const std::string& path, const FileStamp& written) {
    const FileStamp now = stamp_of(path);
    return !now.exists || now.device != written.device || now.inode != written.inode;
}

bool wait_for(int32_t timeout_ms, const std::function<bool()>& done) {
    const int64_t deadline = monotonic_ms() + timeout_ms;
    for (;;) {
        if (done()) return true;
        if (monotonic_ms() >= deadline) return false;
        // The pause is wait_poll_ms in nanoseconds, so 10 ms gives 10,000,000 ns. Because done is
        // tested before the deadline, a timeout of 0 still calls it once.
        const timespec pause{0, wait_poll_ms * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

StateLoad load_state(const std::string& dir, ParamSet& out, std::string& why) {
    const std::string path = path_in(dir, state_name);
    const OpenedFile opened = open_regular(path, O_RDONLY, 0);
    if (opened.fd < 0) {
        // Only a name that does not exist counts as absent; any other open failure is unreadable
        // with a reason.
        if (opened.missing) return StateLoad::absent;
        why = opened.why;
        return StateLoad::unreadable;
    }
    // Once fdopen succeeds, the FILE owns the descriptor and fclose closes it. Only on fdopen
    // failure is the descriptor closed directly.
    std::FILE* file = fdopen(opened.fd, "r");
    if (file == nullptr) {
        why = path + ": " + errno_text();
        close(opened.fd);
        return StateLoad::unreadable;
    }
    ParamSet read{};
    ParseFailure failure;
    const ParseOutcome outcome = parse_params(file, read, failure);
    std::fclose(file);
    // out changes only on a complete parse, so a partial or stopped file leaves the caller's
    // parameters as they were.
    if (outcome == ParseOutcome::complete) {
        out = read;
        return StateLoad::loaded;
    }
    why = path + ": " + (outcome == ParseOutcome::stop ? std::string("its first value is 0") : describe(failure));
    return StateLoad::unreadable;
}

std::string save_state(const std::string& dir, const ParamSet& p) {
    return write_atomically(path_in(dir, state_name), format_params(p));
}

RunRecord read_run_record(const std::string& dir) {
    RunRecord r;
    std::string text;
    if (!read_small_file(path_in(dir, run_record_name), run_record_limit, text)) return r;
    std::istringstream in(text);
    std::string pid_line, end_line;
    // Fewer than two lines, or a pid that does not parse or is not above zero, give a record with
    // present false.
    if (!std::getline(in, pid_line) || !std::getline(in, r.exe)) return r;
    int32_t pid = 0;
    if (!parse_int_value(pid_line, pid) || pid <= 0) return r;
    r.present = true;
    r.pid = pid;
    // A third line that is neither "exit N" nor "signal N" leaves ended false, as for a plotter
    // still running.
    if (std::getline(in, end_line)) {
        int32_t value = 0;
        if (end_line.rfind("exit ", 0) == 0 && parse_int_value(end_line.substr(5), value)) {
            r.ended = true;
            r.exit_status = value;
        } else if (end_line.rfind("signal ", 0) == 0 && parse_int_value(end_line.substr(7), value)) {
            r.ended = true;
            r.signal = value;
        }
    }
    return r;
}

std::string format_run_record(const RunRecord& r) {
    std::string text = std::to_string(r.pid) + "\n" + r.exe + "\n";
    // A nonzero signal is written in preference to the exit status; no third line is written while
    // the record is not ended.
    if (r.ended) text += r.signal != 0 ? "signal " + std::to_string(r.signal) + "\n" : "exit " + std::to_string(r.exit_status) + "\n";
    return text;
}

std::string how_it_ended(const RunRecord& r) {
    if (r.signal != 0) return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
    return "exit status " + std::to_string(r.exit_status);
}

EpsState eps_state(const std::string& path) {
    const OpenedFile opened = open_regular(path, O_RDONLY, 0);
    if (opened.fd < 0) return opened.not_regular ? EpsState::not_a_file : EpsState::missing;
    const int fd = opened.fd;
    // g2 ends a closed file with "%%Trailer\n%%EOF\n"; look at the last bytes only.
    char tail[64];
    // Only the last 64 bytes are read: for a 1000-byte file pread starts at 936, and shorter files
    // are read from offset 0.
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t start = size > off_t(sizeof tail) ? size - off_t(sizeof tail) : 0;
    ssize_t n = size > 0 ? pread(fd, tail, sizeof tail, start) : 0;
    close(fd);
    // An empty file, or a failed lseek or pread, counts as unfinished.
    if (n <= 0) return EpsState::unfinished;
    std::string text(tail, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text.ends_with("%%EOF") ? EpsState::finished : EpsState::unfinished;
}
