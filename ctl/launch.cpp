// Processes; see launch.h. Nothing here goes through a shell: every program is started with
// fork and exec and an argument vector, so no file or directory name is ever interpreted.
#include "ctl/launch.h"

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

#include "ctl/files.h"

namespace {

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

std::string plotter_path(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    if (const char* env = std::getenv("ZQUIVER_PLOTTER"); env != nullptr && env[0] != '\0') return env;
    const std::string self = proc_link(getpid(), "exe");
    const std::size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/zquiver";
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

int run_program(const std::vector<std::string>& args, std::string& why) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        why = std::string("cannot create a pipe: ") + std::strerror(errno);
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("cannot start a process: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        execvp(argv[0], argv.data());
        const int error = errno;
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int exec_error = 0;
    ssize_t n;
    while ((n = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {}
    close(report[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = std::string("cannot wait for ") + args[0] + ": " + std::strerror(errno);
            return -1;
        }
    if (n == static_cast<ssize_t>(sizeof exec_error)) {
        why = "cannot run " + args[0] + ": " + std::strerror(exec_error);
        return -1;
    }
    if (WIFSIGNALED(status)) {
        why = args[0] + " was killed by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}
