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

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "front/files.h"
#include "front/state.h"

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
    return r;
}

std::string format_run_record(const RunRecord& r) {
    std::string text = std::to_string(r.pid) + "\n" + r.exe + "\n";
    if (r.ended) text += r.signal != 0 ? "signal " + std::to_string(r.signal) + "\n" : "exit " + std::to_string(r.exit_status) + "\n";
    return text;
}

std::string how_it_ended(const RunRecord& r) {
    if (r.signal != 0) return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
    return "exit status " + std::to_string(r.exit_status);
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

pid_t find_plotter(const std::string& dir) {
    const RunRecord record = read_run_record(dir);
    if (record.present && !record.ended && process_alive(record.pid) && proc_link(record.pid, "cwd") == dir &&
        proc_link(record.pid, "exe") == record.exe)
        return record.pid;

    DIR* proc = opendir("/proc");
    if (proc == nullptr) return 0;
    pid_t found = 0;
    while (const dirent* entry = readdir(proc)) {
        int32_t pid = 0;
        if (!parse_int_value(entry->d_name, pid) || pid <= 0) continue;
        if (base_name(proc_link(pid, "exe")) == "zquiver" && proc_link(pid, "cwd") == dir && process_alive(pid)) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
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

// True when the EPS file is there and is not the one seen `before`: replaced, or written since.
bool eps_renewed(const FileIdentity& before, const FileIdentity& now) {
    return now.exists && !same_file(before, now);
}

// How the last plotter started here ended, when it has: a hint for "no plotter is running".
std::string last_run_hint(const std::string& dir) {
    const RunRecord record = read_run_record(dir);
    if (!record.present || !record.ended) return "";
    return " (the last plotter started there ended with " + how_it_ended(record) + "; see " + path_in(dir, log_name) +
           ")";
}

}  // namespace

Handover send_picture(const std::string& dir, const ParamSet& picture, const std::string& plotter,
                      int32_t timeout_ms) {
    Handover out;
    pid_t running = find_plotter(dir);
    const bool launching = !plotter.empty() && running == 0;

    // Every picture the plotter takes renews its EPS file, so the EPS file's identity, taken
    // before the parameter file is written, tells when the new picture has begun.
    const std::string params_path = path_in(dir, params_file_name);
    const std::string eps_path = path_in(dir, eps_file_name);
    const FileIdentity eps_before = identity_of(eps_path);
    out.failure = write_atomically(params_path, format_params(picture));
    if (!out.failure.empty()) return out;
    const FileIdentity written = identity_of(params_path);
    const std::string saved = save_state(dir, picture);
    if (!saved.empty()) out.warnings.push_back("the picture will not be remembered: " + saved);

    if (launching) {
        out.failure = launch_plotter(dir, plotter);
        if (!out.failure.empty()) return out;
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
    const auto how = [&] { return ours ? " (" + how_it_ended(record) + ")" : std::string(); };

    const bool read = wait_for(timeout_ms, [&] { return consumed(params_path, written) || ended(); }) &&
                      consumed(params_path, written);
    if (!read) {
        if (ended())
            out.failure = "the plotter ended" + how() + " before it read the picture; see " + path_in(dir, log_name);
        else if ((running = find_plotter(dir)) != 0)
            out.failure = "the plotter (pid " + std::to_string(running) + ") has not read the picture within " +
                          seconds_text(timeout_ms) + "; it may still be drawing, and will read " + params_path +
                          " when it is done";
        else
            out.failure = "no plotter seems to be running in " + dir + ": nothing read the picture within " +
                          seconds_text(timeout_ms) + "; it is left in " + params_path +
                          " for the next plotter started there (zquiver-ctl start)" + last_run_hint(dir);
        return out;
    }

    const bool begun = wait_for(timeout_ms, [&] { return eps_renewed(eps_before, identity_of(eps_path)) || ended(); });
    // A plotter that dies right after reading (say, when it cannot reopen its window) flushes
    // the old EPS file as it exits, which looks like a renewal; its end is seen a moment later.
    wait_for(exit_grace_ms, ended);
    if (ended()) {
        out.failure = "the plotter read the picture, then ended" + how() + "; see " + path_in(dir, log_name);
        return out;
    }
    if (launching)
        out.notes.push_back("started the plotter in " + dir + " (pid " + std::to_string(read_run_record(dir).pid) +
                            ", messages in " + log_name + ")");
    if (!begun) out.notes.push_back("the plotter read the picture but has not begun to draw it yet");
    return out;
}

Handover stop_plotter(const std::string& dir, int32_t timeout_ms) {
    Handover out;
    const pid_t running = find_plotter(dir);
    const std::string params_path = path_in(dir, params_file_name);
    out.failure = write_atomically(params_path, "0\n");
    if (!out.failure.empty()) return out;
    const FileIdentity written = identity_of(params_path);

    if (!wait_for(timeout_ms, [&] { return consumed(params_path, written); })) {
        if (running != 0 && process_alive(running)) {
            out.failure = "the plotter (pid " + std::to_string(running) + ") has not read the stop request within " +
                          seconds_text(timeout_ms) + "; it may still be drawing, and will stop when it reads it";
            return out;
        }
        // Left there, the request would stop the next plotter started in the directory at once.
        if (!consumed(params_path, written)) unlink(params_path.c_str());
        out.failure = "no plotter seems to be running in " + dir + last_run_hint(dir);
        return out;
    }

    const std::string eps_path = path_in(dir, eps_file_name);
    if (running == 0) {
        out.notes.push_back("the plotter read the stop request; its picture is " + eps_path);
        return out;
    }
    // Ours has a watcher that records how it ended; any other we can only see go away.
    RunRecord record;
    const bool ours = read_run_record(dir).pid == running;
    const bool gone = wait_for(timeout_ms, [&] {
        if (!ours) return !process_alive(running);
        record = read_run_record(dir);
        return record.ended;
    });
    if (!gone)
        out.failure = "the plotter (pid " + std::to_string(running) + ") read the stop request but has not ended within " +
                      seconds_text(timeout_ms);
    else if (ours && (record.signal != 0 || record.exit_status != 0))
        out.failure = "the plotter stopped with " + how_it_ended(record) + "; see " + path_in(dir, log_name);
    else
        out.notes.push_back("the plotter stopped" + std::string(ours ? " (exit status 0)" : "") + "; its picture is " +
                            eps_path);
    return out;
}
