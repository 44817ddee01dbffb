// The plotter as a process; see plotter.h. Nothing here goes through a shell: the plotter is
// started with fork and exec and an argument vector, so no file or directory name is ever
// interpreted.
#include "front/plotter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "front/export.h"
#include "front/files.h"
#include "front/state.h"
#include "run/exit_status.h"

namespace {

// The run record holds a pid, a path and an end: anything longer is not one of ours.
constexpr std::size_t run_record_limit = 2 * PATH_MAX;

// The target of a /proc link, without the " (deleted)" the kernel adds once the file was
// replaced (as a rebuild does); empty when it cannot be read.
std::string proc_link(pid_t pid, const char* what) {
    const std::string link = "/proc/" + std::to_string(pid) + "/" + what;
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return "";
    std::string text(target, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (text.ends_with(deleted)) text.resize(text.size() - deleted.size());
    return text;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolved(const std::string& path) {
    char full[PATH_MAX];
    return realpath(path.c_str(), full) != nullptr ? std::string(full) : path;
}

// The identity of the regular file `path` names, as the plotter opens it (through a link);
// none for anything else.
FileIdentity regular_identity(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return identity_of(st);
}

// Writes one line to the log, with the local time; the watcher's only output.
void log_line(const std::string& text) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "zquiver-ctl %s: %s\n", stamp, text.c_str());
    std::fflush(stderr);
}

void close_inherited_files() {
    if (close_range(3, ~0u, 0) == 0) return;
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) close(static_cast<int>(fd));
}

// The watcher: runs in the directory, in its own session, with its standard files already
// redirected. Never returns.
[[noreturn]] void watch_plotter(const std::string& plotter) {
    const FileIdentity eps_before = regular_identity(eps_file_name);
    const pid_t pid = fork();
    if (pid < 0) {
        log_line(std::string("cannot start the plotter: ") + std::strerror(errno));
        _exit(1);
    }
    if (pid == 0) {
        char* const argv[] = {const_cast<char*>(plotter.c_str()), nullptr};
        execv(plotter.c_str(), argv);
        log_line("cannot run " + plotter + ": " + std::strerror(errno));
        _exit(127);
    }
    RunRecord record;
    record.present = true;
    record.pid = pid;
    record.exe = plotter;
    const std::string failure = write_atomically(run_record_name, format_run_record(record));
    if (!failure.empty()) log_line(failure);
    log_line("started " + plotter + " (pid " + std::to_string(pid) + ")");

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) _exit(1);
    record.ended = true;
    if (WIFSIGNALED(status)) record.signal = WTERMSIG(status);
    else record.exit_status = WEXITSTATUS(status);
    // The picture as the plotter left it, and whether it wrote it at all: export then tells it
    // from a file changed afterwards, and from one an earlier plotter left.
    record.eps_known = true;
    record.eps = regular_identity(eps_file_name);
    record.eps_written = record.eps.exists && !same_file(eps_before, record.eps);
    write_atomically(run_record_name, format_run_record(record));
    log_line("the plotter (pid " + std::to_string(pid) + ") ended: " + how_it_ended(record));
    _exit(0);
}

}  // namespace

RunRecord read_run_record(const std::string& dir) {
    RunRecord r;
    std::string text;
    if (!read_small_file(path_in(dir, run_record_name), run_record_limit, text)) return r;
    std::istringstream in(text);
    std::string pid_line, end_line;
    if (!std::getline(in, pid_line) || !std::getline(in, r.exe)) return r;
    int32_t pid = 0;
    if (!parse_int_value(pid_line, pid) || pid <= 0) return r;
    r.present = true;
    r.pid = pid;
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
    std::string eps_line;
    if (r.ended && std::getline(in, eps_line)) {
        std::istringstream words(eps_line);
        std::string tag;
        unsigned long long device = 0, inode = 0;
        long long size = 0, seconds = 0, nanoseconds = 0;
        std::string how;
        if (eps_line == "eps none") {
            r.eps_known = true;
        } else if (words >> tag >> how >> device >> inode >> size >> seconds >> nanoseconds && tag == "eps" &&
                   (how == "written" || how == "earlier") && size >= 0 && nanoseconds >= 0 &&
                   nanoseconds < 1000000000 && words.peek() == EOF) {
            r.eps_known = true;
            r.eps_written = how == "written";
            r.eps.exists = true;
            r.eps.device = static_cast<dev_t>(device);
            r.eps.inode = static_cast<ino_t>(inode);
            r.eps.size = static_cast<off_t>(size);
            r.eps.modified.tv_sec = static_cast<time_t>(seconds);
            r.eps.modified.tv_nsec = static_cast<long>(nanoseconds);
        }
    }
    return r;
}

std::string format_run_record(const RunRecord& r) {
    std::string text = std::to_string(r.pid) + "\n" + r.exe + "\n";
    if (r.ended) text += r.signal != 0 ? "signal " + std::to_string(r.signal) + "\n" : "exit " + std::to_string(r.exit_status) + "\n";
    if (r.ended && r.eps_known) {
        if (!r.eps.exists) return text + "eps none\n";
        text += std::string(r.eps_written ? "eps written " : "eps earlier ") +
                std::to_string(static_cast<unsigned long long>(r.eps.device)) + " " +
                std::to_string(static_cast<unsigned long long>(r.eps.inode)) + " " +
                std::to_string(static_cast<long long>(r.eps.size)) + " " +
                std::to_string(static_cast<long long>(r.eps.modified.tv_sec)) + " " +
                std::to_string(static_cast<long long>(r.eps.modified.tv_nsec)) + "\n";
    }
    return text;
}

std::string how_it_ended(const RunRecord& r) {
    if (r.signal != 0) return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
    const std::string status = "exit status " + std::to_string(r.exit_status);
    if (r.exit_status == exit_stopped) return status;
    if (r.exit_status == 127) return status + " (it could not be run)";
    const char* meaning = exit_status_meaning(r.exit_status);
    return meaning != nullptr ? status + " (" + meaning + ")" : status;
}

bool process_alive(pid_t pid) {
    if (pid <= 0) return false;
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat_file, text)) return false;
    // "pid (name) S ...": the state follows the last parenthesis.
    const std::size_t close_paren = text.rfind(')');
    if (close_paren == std::string::npos || close_paren + 2 >= text.size()) return false;
    const char state = text[close_paren + 2];
    return state != 'Z' && state != 'X';
}

namespace {

// The plotters working in `dir`, the recorded one first; with `all` false, only the first found.
std::vector<pid_t> plotters_in(const std::string& dir, bool all) {
    std::vector<pid_t> found;
    const RunRecord record = read_run_record(dir);
    if (record.present && !record.ended && process_alive(record.pid) && proc_link(record.pid, "cwd") == dir &&
        proc_link(record.pid, "exe") == record.exe) {
        found.push_back(record.pid);
        if (!all) return found;
    }
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = readdir(proc)) {
        int32_t pid = 0;
        if (!parse_int_value(entry->d_name, pid) || pid <= 0 || (!found.empty() && pid == found.front())) continue;
        if (base_name(proc_link(pid, "exe")) == "zquiver" && proc_link(pid, "cwd") == dir && process_alive(pid)) {
            found.push_back(pid);
            if (!all) break;
        }
    }
    closedir(proc);
    return found;
}

}  // namespace

pid_t find_plotter(const std::string& dir) {
    const std::vector<pid_t> found = plotters_in(dir, false);
    return found.empty() ? 0 : found.front();
}

std::vector<pid_t> find_plotters(const std::string& dir) { return plotters_in(dir, true); }

namespace {

constexpr std::size_t message_limit = 300;    // characters of one message kept
constexpr std::size_t messages_kept = 5;      // the last ones
constexpr off_t log_read_limit = 256 * 1024;  // bytes of the log read at most, the last ones

}  // namespace

off_t log_end(const std::string& dir) {
    struct stat st;
    if (lstat(path_in(dir, log_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return st.st_size;
}

std::vector<std::string> plotter_messages(const std::string& dir, off_t from) {
    std::vector<std::string> messages;
    const OpenedFile log = open_regular(path_in(dir, log_name), O_RDONLY | O_NOFOLLOW, 0);
    if (log.fd < 0) return messages;
    struct stat st;
    if (fstat(log.fd, &st) != 0 || st.st_size < from) from = 0;  // the log was started anew
    // A log grown by megabytes of other lines is read from near its end only.
    if (st.st_size - from > log_read_limit) from = st.st_size - log_read_limit;
    std::string text;
    char chunk[4096];
    for (off_t at = from; at < st.st_size;) {
        const ssize_t n = pread(log.fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
    close(log.fd);

    const std::string prefix = "zquiver: ";
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        line.erase(0, prefix.size());
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        if (line.size() > message_limit) line = line.substr(0, message_limit) + "...";
        messages.push_back(line);
    }
    if (messages.size() > messages_kept) messages.erase(messages.begin(), messages.end() - messages_kept);
    return messages;
}

std::string refusal_in(const std::string& message) {
    const std::string marker = "ignored, the picture is unchanged: ";
    const std::size_t at = message.find(marker);
    return at == std::string::npos ? "" : message.substr(at + marker.size());
}

namespace {

bool executable_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string plotter_path(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    if (const char* env = std::getenv("ZQUIVER_PLOTTER"); env != nullptr && env[0] != '\0') return env;
    // Beside this program first, so that a build tree and an installation each use their own.
    const std::string self = proc_link(getpid(), "exe");
    const std::size_t slash = self.rfind('/');
    const std::string beside = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/zquiver";
    if (executable_file(beside)) return beside;
    // Then the PATH, as a shell would look; but never an empty or relative entry, which would
    // take whatever "zquiver" lies in the directory the user happens to stand in.
    const char* path = std::getenv("PATH");
    std::string entries = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= entries.size();) {
        std::size_t end = entries.find(':', start);
        if (end == std::string::npos) end = entries.size();
        const std::string dir = entries.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/' && executable_file(dir + "/zquiver")) return dir + "/zquiver";
        start = end + 1;
    }
    return beside;
}

std::string launch_plotter(const std::string& dir, const std::string& plotter) {
    if (const pid_t running = find_plotter(dir); running != 0)
        return "a plotter is already running in " + dir + " (pid " + std::to_string(running) + ")";
    const std::string exe = resolved(plotter);
    if (access(exe.c_str(), X_OK) != 0) return "cannot run the plotter " + plotter + ": " + std::strerror(errno);
    // The log is appended to, never followed: a link or a FIFO planted under its name must
    // not redirect the plotter's messages into another file or hang the start.
    const OpenedFile log = open_regular(path_in(dir, log_name), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0644);
    if (log.fd < 0) {
        if (!log.not_regular) return log.why;
        return log.why + ": the plotter's messages are appended only to a regular file (remove it, or start the "
                         "plotter in another directory)";
    }
    const int log_fd = log.fd;
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) {
        close(log_fd);
        return std::string("cannot open /dev/null: ") + std::strerror(errno);
    }
    // A record of an earlier plotter must not be taken for this one's.
    unlink(path_in(dir, run_record_name).c_str());

    const pid_t watcher = fork();
    if (watcher == 0) {
        // Its own session: no terminal, so closing the terminal or Ctrl-C there leaves the
        // plotter running; nothing of ours stays open, so whoever reads our output sees it end.
        setsid();
        if (chdir(dir.c_str()) != 0) _exit(1);
        dup2(null_fd, STDIN_FILENO);
        dup2(log_fd, STDOUT_FILENO);
        dup2(log_fd, STDERR_FILENO);
        close_inherited_files();
        signal(SIGPIPE, SIG_DFL);
        watch_plotter(exe);
    }
    const int fork_error = errno;
    close(log_fd);
    close(null_fd);
    if (watcher < 0) return std::string("cannot start a process: ") + std::strerror(fork_error);
    return "";
}

namespace {

constexpr int32_t exit_grace_ms = 100;  // how long a plotter that has read a picture may take to be seen failing

std::string seconds_text(int32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

// Every picture the plotter takes renews its EPS file (it is opened anew, and so emptied), and
// every stop completes it: a file not the same as before has been written.
bool eps_renewed(const FileIdentity& before, const FileIdentity& now) { return now.exists && !same_file(before, now); }

// What keeps the plotter from writing its picture to `path`, or "" when nothing is seen to.
std::string eps_unwritable(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "";  // created with the first picture
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
    if (access(path.c_str(), W_OK) != 0) return path + " cannot be written: " + std::strerror(errno);
    return "";
}

// Why the file at `path` is not the finished picture of a plotter that stopped, or "".
std::string eps_unsaved(const std::string& path, const FileIdentity& before) {
    switch (eps_state(path)) {
        case EpsState::missing: return path + " does not exist";
        case EpsState::not_a_file: return path + " is not a regular file";
        case EpsState::unfinished: return path + " has no trailer: it was not written to the end";
        case EpsState::finished: break;
    }
    if (!eps_renewed(before, regular_identity(path))) return path + " was not written: it still holds an earlier picture";
    return "";
}

// What the plotter said in its log since `from`, as " (the plotter said: ...)", or "".
std::string said(const std::string& dir, off_t from) {
    const std::vector<std::string> messages = plotter_messages(dir, from);
    if (messages.empty()) return "";
    std::string text = " (the plotter said: ";
    for (std::size_t i = 0; i < messages.size(); ++i) text += (i > 0 ? "; " : "") + messages[i];
    return text + ")";
}

// How the last plotter started there ended, when it has: a hint for "no plotter is running".
std::string last_run_hint(const std::string& dir) {
    const RunRecord record = read_run_record(dir);
    if (!record.present || !record.ended) return "";
    return " (the last plotter started there ended with " + how_it_ended(record) + "; see " + path_in(dir, log_name) +
           ")";
}

// Deletes the file `written` identifies unless a plotter has taken it: left there, a picture or
// a stop request would be acted on by the next plotter started in the directory, long after
// the command that wrote it failed.
void take_back(const std::string& path, const FileIdentity& written) {
    if (!consumed(path, written)) unlink(path.c_str());
}

}  // namespace

Handover send_picture(const std::string& dir, const ParamSet& picture, const std::string& plotter,
                      int32_t timeout_ms) {
    Handover out;
    pid_t running = find_plotter(dir);
    const bool launching = !plotter.empty() && running == 0;
    // Remembered even when no plotter takes it: the next start draws it.
    const std::string saved = save_state(dir, picture);
    if (!saved.empty()) out.warnings.push_back("the picture will not be remembered: " + saved);
    if (running == 0 && !launching) {
        out.no_plotter = true;
        out.failure = "no plotter is running in " + dir + last_run_hint(dir);
        return out;
    }

    const std::string params_path = path_in(dir, params_file_name);
    const std::string eps_path = path_in(dir, eps_file_name);
    const FileIdentity eps_before = regular_identity(eps_path);
    const off_t log_from = log_end(dir);
    out.failure = write_atomically(params_path, format_params(picture));
    if (!out.failure.empty()) return out;
    const FileIdentity written = identity_of(params_path);

    if (launching) {
        out.failure = launch_plotter(dir, plotter);
        if (!out.failure.empty()) {
            take_back(params_path, written);
            return out;
        }
    } else if (!plotter.empty()) {
        out.notes.push_back("a plotter is already running in " + dir + " (pid " + std::to_string(running) + ")");
    }

    // The plotter may end instead of drawing (it could not run, or could not open its window):
    // one we started has a watcher that records how; any other we can only see go away.
    RunRecord record;
    const bool ours = launching || (running != 0 && read_run_record(dir).pid == running);
    const auto ended = [&] {
        if (ours) {
            record = read_run_record(dir);
            return record.present && record.ended;
        }
        return running != 0 && !process_alive(running);
    };
    const auto how = [&] { return ours ? " with " + how_it_ended(record) : std::string(); };

    const bool read = wait_for(timeout_ms, [&] { return consumed(params_path, written) || ended(); }) &&
                      consumed(params_path, written);
    if (!read) {
        if (ended()) {
            take_back(params_path, written);
            out.failure = "the plotter ended" + how() + " before it read the picture" + said(dir, log_from) + "; see " +
                          path_in(dir, log_name);
        } else if ((running = find_plotter(dir)) != 0) {
            out.failure = "the plotter (pid " + std::to_string(running) + ") has not read the picture within " +
                          seconds_text(timeout_ms) + "; it may still be drawing, and will read " + params_path +
                          " when it is done";
        } else {
            take_back(params_path, written);
            out.no_plotter = true;
            out.failure = "no plotter is running in " + dir + ": the plotter went away before it read the picture" +
                          last_run_hint(dir);
        }
        return out;
    }

    // Drawing begins by renewing the EPS file; a refusal is a line in the log instead.
    std::string refusal;
    const auto refused = [&] {
        for (const std::string& message : plotter_messages(dir, log_from))
            if (!(refusal = refusal_in(message)).empty()) return true;
        return false;
    };
    wait_for(timeout_ms, [&] { return eps_renewed(eps_before, regular_identity(eps_path)) || refused() || ended(); });
    // A plotter that dies right after reading (say, when it cannot reopen its window) flushes
    // the old EPS file as it exits, which looks like a renewal; its end is seen a moment later,
    // and so is a refusal logged as the old picture is drawn again.
    wait_for(exit_grace_ms, ended);
    if (ended()) {
        out.failure = "the plotter read the picture, then ended" + how() + said(dir, log_from) + "; see " +
                      path_in(dir, log_name);
        return out;
    }
    if (refused()) {
        out.refused = true;
        out.failure = "the plotter refused the picture: " + refusal;
        return out;
    }
    if (!eps_renewed(eps_before, regular_identity(eps_path))) {
        const std::string unwritable = eps_unwritable(eps_path);
        out.failure = "the plotter read the picture but has not begun to draw it into " + eps_path + " within " +
                      seconds_text(timeout_ms) + (unwritable.empty() ? "" : ": " + unwritable) + said(dir, log_from);
        return out;
    }
    if (launching)
        out.notes.push_back("started the plotter in " + dir + " (pid " + std::to_string(read_run_record(dir).pid) +
                            ", messages in " + log_name + ")");
    for (const std::string& message : plotter_messages(dir, log_from))
        out.warnings.push_back("the plotter said: " + message);
    return out;
}

Handover stop_plotter(const std::string& dir, int32_t timeout_ms) {
    Handover out;
    std::vector<pid_t> plotters = find_plotters(dir);
    if (plotters.empty()) {
        out.no_plotter = true;
        out.failure = "no plotter is running in " + dir + last_run_hint(dir);
        return out;
    }
    const std::string params_path = path_in(dir, params_file_name);
    const std::string eps_path = path_in(dir, eps_file_name);
    const FileIdentity eps_before = regular_identity(eps_path);
    const off_t log_from = log_end(dir);
    const RunRecord last = read_run_record(dir);
    const pid_t recorded = last.present && !last.ended ? last.pid : 0;  // ours, when it runs

    // Ours has a watcher that records how it ended; any other we can only see go away.
    const auto has_ended = [&](pid_t pid) {
        if (pid == recorded) return read_run_record(dir).ended;
        return !process_alive(pid);
    };
    const auto pids = [](const std::vector<pid_t>& list) {
        std::string text;
        for (pid_t pid : list) text += (text.empty() ? "" : ", ") + std::to_string(pid);
        return text;
    };
    const std::size_t count = plotters.size();
    const bool ours = std::find(plotters.begin(), plotters.end(), recorded) != plotters.end();
    std::string failed;  // how ours ended, when not by a stop
    // Drops the plotters that have ended, noting how ours did.
    const auto drop_ended = [&] {
        for (pid_t pid : plotters) {
            if (pid != recorded || !has_ended(pid)) continue;
            const RunRecord record = read_run_record(dir);
            if (record.signal != 0 || record.exit_status != exit_stopped) failed = how_it_ended(record);
        }
        std::erase_if(plotters, has_ended);
    };
    // Each plotter takes one request: one is written for each, until all have ended.
    while (!plotters.empty()) {
        out.failure = write_atomically(params_path, "0\n");
        if (!out.failure.empty()) return out;
        const FileIdentity written = identity_of(params_path);
        if (!wait_for(timeout_ms, [&] { return consumed(params_path, written); })) {
            drop_ended();
            if (!plotters.empty()) {
                out.failure = "the plotter (pid " + pids(plotters) + ") has not read the stop request within " +
                              seconds_text(timeout_ms) + "; it may still be drawing, and will stop when it reads it";
                return out;
            }
            take_back(params_path, written);  // they ended meanwhile, without it
            break;
        }
        const bool one_ended = wait_for(timeout_ms, [&] {
            return std::any_of(plotters.begin(), plotters.end(), has_ended);
        });
        if (!one_ended) {
            out.failure = "the plotter (pid " + pids(plotters) + ") read the stop request but has not ended within " +
                          seconds_text(timeout_ms);
            return out;
        }
        drop_ended();
    }

    if (!failed.empty()) {
        out.failure = "the plotter stopped with " + failed + said(dir, log_from) + "; see " + path_in(dir, log_name);
        return out;
    }
    const std::string unsaved = eps_unsaved(eps_path, eps_before);
    if (!unsaved.empty()) {
        out.failure = "the plotter stopped, but its picture was not saved: " + unsaved + said(dir, log_from);
        return out;
    }
    if (count > 1)
        out.notes.push_back("stopped the " + std::to_string(count) + " plotters working in " + dir +
                            "; the picture is " + eps_path);
    else
        out.notes.push_back("the plotter stopped" + std::string(ours ? " (exit status 0)" : "") + "; its picture is " +
                            eps_path);
    return out;
}
