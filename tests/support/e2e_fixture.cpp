// End-to-end test support; see e2e_fixture.h.
#include "tests/support/e2e_fixture.h"

// GoogleTest before Xlib: Xlib's macros would break GoogleTest's own declarations.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef ZQ_BINARY
#error "ZQ_BINARY must name the zquiver binary under test"
#endif

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Interval between checks in reap and wait_until.
constexpr auto poll_step = std::chrono::milliseconds(3);

// ---------------------------------------------------------------------------------------------
// Child processes

// Every child is killed when this test program dies, however it dies, so a crashed or
// timed-out test leaves no X server or plotter behind.
void die_with_parent(pid_t parent, int signal_number) {
    // The kernel sends signal_number to this child when the parent dies.
    prctl(PR_SET_PDEATHSIG, signal_number);
    // If the parent died between fork and prctl, no signal will come; getppid then no longer
    // returns it, and the child exits at once.
    if (getppid() != parent) _exit(127);
}

// Closes every descriptor from 3 up, so only standard input, output and error reach the exec'd
// program.
void close_inherited_descriptors() { close_range(3, ~0U, 0); }

// The 0644 mode only matters when flags include O_CREAT. A failed open ends the child with 127,
// the status a failed exec gives as well.
void redirect(int target, const char* path, int flags) {
    const int fd = open(path, flags, 0644);
    if (fd < 0) _exit(127);
    // When open already returned the target number, there is nothing to move.
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

// Waits for `pid` to end within the time-out; returns its status as exit code or 128 + signal,
// or -1 if it is still running.
int reap(pid_t pid, double timeout_s) {
    // Polls with WNOHANG every poll_step instead of blocking, so the wait can time out; a time-out
    // of 0 makes a single check.
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            // Neither an exit nor a signal: returned as -1, like a child still running.
            return -1;
        }
        // r == 0 means the child still runs. An interrupted call is retried; any other error
        // returns -1.
        if (r < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(poll_step);
    }
}

// ---------------------------------------------------------------------------------------------
// The private X server

struct XServer {
    // -1 while no server process is known.
    pid_t pid = -1;
    // ":N" once Xvfb has reported its number; empty if the start failed.
    std::string name;
    // The test program's own connection, used for window queries, screen capture and injected
    // input.
    Display* display = nullptr;
    // Set by record_x_error, read and cleared by take_x_error.
    int last_error = 0;
    // Counted lazily, only when windows_created drains the event queue.
    int windows_created = 0;  // CreateNotify events seen on the root window
    // Set on the first attempt, even a failed one, so later calls do not retry until
    // use_screen_size or kill_x_server resets the state.
    bool tried = false;
    std::string screen = "1920x1200x24";  // Xvfb's -screen 0
};

// The one server shared by every test in the process.
XServer server;

// Xvfb needs about 250 MiB of address space of its own.
constexpr rlim_t x_server_address_space = rlim_t{1280} << 20;

// Returning normally keeps Xlib's default handler, which would end the process, from running. The
// error code waits in server.last_error for the code that sent the request.
int record_x_error(Display*, XErrorEvent* event) {
    server.last_error = event->error_code;
    return 0;
}

// The display closes first, then the server gets SIGTERM and 5 s to end before SIGKILL. Both steps
// are skipped once their state is cleared, so further calls do nothing.
void stop_x_server() {
    if (server.display != nullptr) {
        XCloseDisplay(server.display);
        server.display = nullptr;
    }
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        if (reap(server.pid, 5.0) < 0) {
            kill(server.pid, SIGKILL);
            reap(server.pid, 5.0);
        }
        server.pid = -1;
    }
}

// Xvfb picks a free display number itself and writes it to the pipe once it accepts
// connections, so test programs started side by side cannot race for the same number.
void start_x_server() {
    // Set before any step can fail, so a failed start is not repeated by every later display_name
    // call.
    server.tried = true;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of every other child started later.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return;
    }
    if (pid == 0) {
        die_with_parent(parent, SIGTERM);
        if (dup2(fds[1], 3) != 3) _exit(127);  // dup2 drops close-on-exec from the copy
        // Descriptor 3, the pipe's write end, stays open; everything above it is closed.
        close_range(4, ~0U, 0);
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, "/dev/null", O_WRONLY);
        redirect(2, "/dev/null", O_WRONLY);
        // A window the server cannot allocate must be refused, not take gigabytes of the shared
        // machine: with the address space bounded, an oversized pixmap fails with BadAlloc.
        const rlimit memory{x_server_address_space, x_server_address_space};
        setrlimit(RLIMIT_AS, &memory);
        // -displayfd 3 makes Xvfb write its display number and a newline to descriptor 3 once it
        // accepts connections. -noreset keeps the server from resetting when its last client
        // disconnects.
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", server.screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only if execlp failed.
        _exit(127);
    }
    // With the parent's write end closed, the read sees end of file if Xvfb exits without writing.
    close(fds[1]);
    server.pid = pid;
    // stop_x_server runs at exit to end the server. A repeat registration after a restart only
    // repeats its checks.
    std::atexit(stop_x_server);

    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // One byte per read until the newline, within 30 s; the 100 ms poll keeps the deadline checked
    // even while the pipe stays silent.
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    // No digits came before end of file or the deadline.
    if (number.empty()) {
        ADD_FAILURE() << "Xvfb did not report a display number (is it installed?)";
        return;
    }
    server.name = ":" + number;
    server.display = XOpenDisplay(server.name.c_str());
    if (server.display == nullptr) {
        ADD_FAILURE() << "cannot connect to Xvfb on " << server.name;
        return;
    }
    XSetErrorHandler(record_x_error);
    // Makes the server report a CreateNotify for every window created on the root, which
    // windows_created counts.
    XSelectInput(server.display, DefaultRootWindow(server.display), SubstructureNotifyMask);
    int event_base, error_base, major, minor;
    // The pointer and key injection below needs XTest.
    if (!XTestQueryExtension(server.display, &event_base, &error_base, &major, &minor))
        ADD_FAILURE() << "Xvfb on " << server.name << " has no XTest extension";
}

// ---------------------------------------------------------------------------------------------
// Plotters still running, killed at exit should a test end without its destructor running.

std::vector<pid_t> live_plotters;

// Registered with atexit by launch: kills and reaps any plotter still listed when the test program
// exits.
void kill_live_plotters() {
    for (pid_t pid : live_plotters) {
        kill(pid, SIGKILL);
        reap(pid, 5.0);
    }
    live_plotters.clear();
}

// Called once a plotter has been reaped, so the exit handler never signals a process id that may
// have been reused.
void forget_plotter(pid_t pid) { std::erase(live_plotters, pid); }

std::string stderr_path(const Plotter& zq) { return zq.root + "/stderr.txt"; }

// ---------------------------------------------------------------------------------------------
// Screen capture

bool grab(Window window, int left, int top, int width, int height, Screenshot& out) {
    Display* d = x_display();
    // x_display starts the server if needed; an empty rectangle gives no screenshot.
    if (d == nullptr || width <= 0 || height <= 0) return false;
    // Clears any older error, so only an error from this request counts.
    take_x_error();
    XImage* image = XGetImage(d, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    // Waits for the server, so any error from XGetImage has reached record_x_error before the
    // check below.
    XSync(d, False);
    if (image == nullptr || take_x_error() != 0) {
        if (image != nullptr) XDestroyImage(image);
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    // Row-major copy keeping the 24 RGB bits; in a 10-pixel-wide capture, column 3 of row 2 lands
    // at index 23.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.pixels[static_cast<std::size_t>(row) * width + column] =
                static_cast<uint32_t>(XGetPixel(image, column, row) & 0xffffff);
    XDestroyImage(image);
    return true;
}

// ---------------------------------------------------------------------------------------------
// EPS text

bool parse_number(const std::string& token, float& out) {
    // The whole token must convert: "1.5x" stops at "x" and fails. errno must stay 0, so strtof
    // reporting ERANGE fails too.
    if (token.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtof(token.c_str(), &end);
    return end == token.c_str() + token.size() && errno == 0;
}

// Parses `count` numbers from tokens[first ...]; false unless all are numbers.
bool numbers_at(const std::vector<std::string>& tokens, std::size_t first, std::size_t count,
                std::vector<float>& out) {
    // Out of range fails before parsing. A failure part way leaves `out` holding the numbers read
    // so far.
    if (first + count > tokens.size()) return false;
    out.clear();
    for (std::size_t i = first; i < first + count; ++i) {
        float v;
        if (!parse_number(tokens[i], v)) return false;
        out.push_back(v);
    }
    return true;
}

std::vector<std::string> split_words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// "(text) x y S", with \( \) \\ escapes inside the parentheses.
bool parse_text_line(const std::string& line, EpsShape& shape) {
    // Text runs up to the first unescaped ')', and a backslash makes the next character literal:
    // "(a\)b) 3 4 S" gives text "a)b" at 3 4. Exactly two numbers and S must follow.
    if (line.empty() || line[0] != '(') return false;
    std::string text;
    std::size_t i = 1;
    for (; i < line.size() && line[i] != ')'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        text += line[i];
    }
    // No closing parenthesis on the line.
    if (i >= line.size()) return false;
    const std::vector<std::string> rest = split_words(line.substr(i + 1));
    std::vector<float> xy;
    if (rest.size() != 3 || rest[2] != "S" || !numbers_at(rest, 0, 2, xy)) return false;
    shape.kind = EpsKind::text;
    shape.numbers = xy;
    shape.text = text;
    return true;
}

}  // namespace

// The condition is checked before the deadline, so even a time-out of 0 gives one check; it
// returns as soon as the condition holds.
bool wait_until(const std::function<bool()>& condition, double timeout_s) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_step);
    }
}

// ---------------------------------------------------------------------------------------------
// The private X server

const std::string& display_name() {
    // The server starts lazily, at the first call needing it.
    if (!server.tried) start_x_server();
    return server.name;
}

Display* x_display() {
    // Called only to start the server when needed.
    display_name();
    return server.display;
}

// The same size keeps the running server. Any other size stops it and resets its state, so the
// next x_display starts a new server with that screen.
void use_screen_size(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    if (screen == server.screen) return;
    if (server.tried) stop_x_server();
    server = XServer{};
    server.screen = screen;
}

int take_x_error() {
    const int e = server.last_error;
    server.last_error = 0;
    return e;
}

// Resetting also clears `tried` and restores the default screen, so the next use starts a fresh
// 1920 x 1200 server.
void kill_x_server() {
    stop_x_server();
    server = XServer{};
}

// ---------------------------------------------------------------------------------------------
// Parameter sets

ParamSet default_params() {
    // A valid set with a 4 x 4 view; every field not set here stays 0.
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = 1;
    p.coef_a = {1.0f, 0.0f};
    p.coef_b = {0.0f, 0.0f};
    p.shift = {0.0f, 0.0f};
    p.power_n = 1;
    p.x_min = -2.0f;
    p.x_max = 2.0f;
    p.y_min = -2.0f;
    p.y_max = 2.0f;
    p.axis_x = 0.0f;
    p.axis_y = 0.0f;
    p.sampling_mode = 1;
    p.representation = 0;
    p.grid_step = 0.5f;
    p.dot_radius = 0.05f;
    p.screen_left = 0;
    p.screen_width = 1280;
    p.window_top = 0;
    p.window_height = 400;
    return p;
}

// A file whose only value is 0, which ends the program.
std::string stop_text() { return "0\n"; }

// ---------------------------------------------------------------------------------------------
// The program under test

Plotter::~Plotter() {
    // The process is killed first. Its files stay when keep_files is set or the running test has
    // failed, and their place is printed; otherwise the tree is removed and errors are ignored.
    kill_plotter(*this);
    if (root.empty()) return;
    if (keep_files || ::testing::Test::HasFailure()) {
        std::fprintf(stderr, "e2e: kept the plotter's files in %s\n", root.c_str());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

namespace {

// Starts `argv` (argv[0] a path) in zq.dir, with standard output and error going to fresh
// files in zq.root.
bool launch(Plotter& zq, const std::vector<std::string>& argv) {
    // The paths and the display name are computed before the fork, which also starts the X server
    // if needed, so the child only has to redirect and exec.
    const std::string err = stderr_path(zq), out = zq.root + "/stdout.txt";
    const std::string display = display_name();

    // The exit handler is registered once per process, at the first launch.
    static bool registered = false;
    if (!registered) {
        std::atexit(kill_live_plotters);
        registered = true;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // SIGKILL, so a plotter cannot outlive a crashed test program.
        die_with_parent(parent, SIGKILL);
        // The program's relative files, the parameter file and the EPS file, land in zq.dir.
        if (chdir(zq.dir.c_str()) != 0) _exit(127);
        redirect(0, "/dev/null", O_RDONLY);
        // O_TRUNC gives each launch, a restart included, fresh output files.
        redirect(1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        // After the redirections, so descriptors 0 to 2 survive and the pipe or log descriptors of
        // other children do not.
        close_inherited_descriptors();
        setenv("DISPLAY", display.c_str(), 1);
        // g2 and Xlib keep their allocations until exit; a sanitizer build would otherwise
        // report them as leaks and turn a clean stop into a failure.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        std::vector<char*> args;
        // execv takes non-const pointers. The strings live on until the exec replaces the process
        // or the child exits.
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    zq.pid = pid;
    zq.exited = false;
    zq.exit_status = -1;
    live_plotters.push_back(pid);
    return true;
}

}  // namespace

bool start_plotter(Plotter& zq) { return start_program(zq, {ZQ_BINARY}); }

bool start_program(Plotter& zq, const std::vector<std::string>& argv) {
    // Releases buttons and keys a previous test may have left held, so the new program does not
    // start with them down.
    if (x_display() == nullptr || argv.empty()) return false;
    reset_input();

    // mkdtemp fills in the XXXXXX in place, through the string's writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return false;
    }
    zq.root = pattern;
    // The program's working directory is a subdirectory, so stdout.txt and stderr.txt in root
    // never mix with its own files.
    zq.dir = zq.root + "/work";
    if (mkdir(zq.dir.c_str(), 0755) != 0) {
        ADD_FAILURE() << "mkdir " << zq.dir << ": " << std::strerror(errno);
        return false;
    }
    // An optional hook runs before the launch, for example to place files in zq.dir; its failure
    // cancels the start.
    if (zq.prepare && !zq.prepare(zq)) return false;
    return launch(zq, argv);
}

// Reuses zq.root and zq.dir, so files from the previous run are still there; only allowed once
// that run has ended.
bool restart_plotter(Plotter& zq) {
    if (!zq.exited) {
        ADD_FAILURE() << "restart_plotter: the program still runs";
        return false;
    }
    return launch(zq, {ZQ_BINARY});
}

std::string work_path(const Plotter& zq, const std::string& name) { return zq.dir + "/" + name; }
std::string params_path(const Plotter& zq) { return work_path(zq, "zquiver-params.tmp"); }
std::string eps_path(const Plotter& zq) { return work_path(zq, "zquiver.eps"); }

bool write_params_text(const Plotter& zq, const std::string& text) {
    // The text is written under another name and then renamed into place. A rename within one
    // directory replaces the target in one step, so the program never sees a part-written
    // parameter file.
    const std::string temp = work_path(zq, ".params.partial");
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f.good()) {
            ADD_FAILURE() << "cannot write " << temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), params_path(zq).c_str()) != 0) {
        ADD_FAILURE() << "rename to " << params_path(zq) << ": " << std::strerror(errno);
        return false;
    }
    return true;
}

bool write_params(const Plotter& zq, const ParamSet& p) { return write_params_text(zq, format_params(p)); }

// Succeeds only if the file disappears while the program still runs. The condition also ends the
// wait when the program exits, so the two failures get separate messages.
bool wait_consumed(Plotter& zq, double timeout_s) {
    const std::string path = params_path(zq);
    bool ended = false;
    const bool gone = wait_until(
        [&] {
            if (!file_exists(path)) return true;
            ended = !is_running(zq);
            return ended;
        },
        timeout_s);
    if (gone && !ended) return true;
    if (ended)
        ADD_FAILURE() << "the program ended (status " << zq.exit_status << ") without consuming the parameter file; "
                      << "stderr: " << stderr_text(zq);
    else
        ADD_FAILURE() << "the parameter file was not consumed within " << timeout_s << " s";
    return false;
}

bool send_params(Plotter& zq, const ParamSet& p) { return write_params(zq, p) && wait_consumed(zq); }
bool send_text(Plotter& zq, const std::string& text) { return write_params_text(zq, text) && wait_consumed(zq); }

// reap with a time-out of 0 is one non-blocking check. On exit the status is recorded and the
// process dropped from live_plotters, and later calls return false without asking again.
bool is_running(Plotter& zq) {
    if (zq.pid <= 0 || zq.exited) return false;
    const int status = reap(zq.pid, 0.0);
    if (status < 0) return true;
    zq.exited = true;
    zq.exit_status = status;
    forget_plotter(zq.pid);
    return false;
}

bool wait_exit(Plotter& zq, double timeout_s) {
    if (wait_until([&] { return !is_running(zq); }, timeout_s)) return zq.exited;
    ADD_FAILURE() << "the program did not end within " << timeout_s << " s";
    return false;
}

// Waits for the program to end, not for the stop file to disappear.
bool stop_plotter(Plotter& zq) { return write_params_text(zq, stop_text()) && wait_exit(zq); }

// Nothing is done if the program already ended. exit_status is 128 + 9 after a reaped SIGKILL, or
// -1 if it was not reaped within 10 s.
void kill_plotter(Plotter& zq) {
    if (!is_running(zq)) return;
    kill(zq.pid, SIGKILL);
    const int status = reap(zq.pid, 10.0);
    zq.exited = true;
    zq.exit_status = status;
    forget_plotter(zq.pid);
}

std::string stderr_text(const Plotter& zq) { return read_file(stderr_path(zq)); }

// getline drops each newline; a last line without one is still returned.
std::vector<std::string> stderr_lines(const Plotter& zq) {
    std::vector<std::string> lines;
    std::istringstream in(stderr_text(zq));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// lstat does not follow links, so a dangling symbolic link counts as existing.
bool file_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    return text.str();
}

// Standard output and error both go to one temporary file, read back when the command ends. The
// result is the exit status, 128 + signal, 127 when exec fails, or -1 on a time-out, after which
// the command is killed.
int run_command(const std::vector<std::string>& argv, std::string& output, double timeout_s) {
    output.clear();
    if (argv.empty()) return -1;
    std::string log = (std::filesystem::temp_directory_path() / "zq-e2e-cmd-XXXXXX").string();
    const int log_fd = mkstemp(log.data());
    if (log_fd < 0) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(log_fd);
        unlink(log.c_str());
        return -1;
    }
    if (pid == 0) {
        die_with_parent(parent, SIGKILL);
        redirect(0, "/dev/null", O_RDONLY);
        // After both dup2 calls, log_fd itself is closed by close_inherited_descriptors, since it
        // is above 2.
        dup2(log_fd, 1);
        dup2(log_fd, 2);
        close_inherited_descriptors();
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(log_fd);
    int status = reap(pid, timeout_s);
    if (status < 0) {
        kill(pid, SIGKILL);
        reap(pid, 5.0);
    }
    // Read even after a time-out, so partial output is still returned.
    output = read_file(log);
    unlink(log.c_str());
    return status;
}

// ---------------------------------------------------------------------------------------------
// The window

std::vector<WindowInfo> find_windows(const std::string& title) {
    // Only direct children of the root that carry the exact title and are viewable are returned;
    // their x and y are relative to the root, so they are screen positions.
    std::vector<WindowInfo> found;
    Display* d = x_display();
    if (d == nullptr) return found;
    Window root_return, parent_return;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        // A window can vanish between the listing and these requests; the recorded error
        // then just skips it.
        char* name = nullptr;
        // XFetchName returns nonzero on success.
        const bool named = XFetchName(d, children[i], &name) != 0 && name != nullptr;
        const bool match = named && title == name;
        if (name != nullptr) XFree(name);
        if (!match) continue;
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        found.push_back({children[i], a.x, a.y, a.width, a.height});
    }
    if (children != nullptr) XFree(children);
    // Errors from windows that vanished are discarded here, so they cannot make a later grab fail.
    XSync(d, False);
    take_x_error();
    return found;
}

// Exactly one matching window is required; while two exist the wait goes on. An empty `accept`
// takes any window, and the last listing is kept for the failure message.
bool wait_window(WindowInfo& out, const std::function<bool(const WindowInfo&)>& accept, double timeout_s) {
    std::vector<WindowInfo> last;
    const bool ok = wait_until(
        [&] {
            last = find_windows();
            return last.size() == 1 && (!accept || accept(last[0]));
        },
        timeout_s);
    if (ok) {
        out = last[0];
        return true;
    }
    std::ostringstream seen;
    for (const WindowInfo& w : last) seen << " " << w.width << "x" << w.height << "+" << w.x << "+" << w.y;
    ADD_FAILURE() << "no single matching \"COMPLEX PLANE\" window within " << timeout_s << " s; windows seen:"
                  << (last.empty() ? std::string(" none") : seen.str());
    return false;
}

bool wait_window_size(WindowInfo& out, int width, int height, double timeout_s) {
    return wait_window(out, [&](const WindowInfo& w) { return w.width == width && w.height == height; },
                       timeout_s);
}

// Counts all children of the root, mapped or not, from any client; -1 when there is no display or
// the query fails.
int top_level_windows() {
    Display* d = x_display();
    if (d == nullptr) return -1;
    Window root_return, parent_return;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count)) return -1;
    if (children != nullptr) XFree(children);
    return static_cast<int>(count);
}

// Sends the WM_DELETE_WINDOW message a window manager sends when its close button is pressed.
void press_close_button(const WindowInfo& w) {
    Display* d = x_display();
    if (d == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.id;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window.
    XSendEvent(d, w.id, False, NoEventMask, &event);
    XSync(d, False);
}

void kill_window_client(const WindowInfo& w) {
    Display* d = x_display();
    if (d == nullptr) return;
    // Closes the connection of the client that created the window, the way a lost connection to
    // the server looks to that program.
    XKillClient(d, w.id);
    XSync(d, False);
}

// XSync makes the server deliver pending events first. The whole queue is then drained:
// CreateNotify events are counted and all others dropped. The count runs from the server's start.
int windows_created() {
    Display* d = x_display();
    if (d == nullptr) return 0;
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == CreateNotify) ++server.windows_created;
    }
    return server.windows_created;
}

bool take_screenshot(const WindowInfo& w, Screenshot& out) { return grab(w.id, 0, 0, w.width, w.height, out); }

// The rectangle is clipped to the screenshot, with right and bottom exclusive: left -5 becomes 0,
// and right 5000 on a 400-wide shot becomes 400.
int count_colour(const Screenshot& s, uint32_t colour, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, s.width);
    bottom = std::min(bottom, s.height);
    int n = 0;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            if (s.at(column, row) == colour) ++n;
    return n;
}

int count_colour(const Screenshot& s, uint32_t colour) { return count_colour(s, colour, 0, 0, s.width, s.height); }

// Binary P6 format: each 0x00RRGGBB pixel is written as three bytes, red first.
bool save_ppm(const Screenshot& s, const std::string& path) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "P6\n" << s.width << " " << s.height << "\n255\n";
    for (uint32_t p : s.pixels) {
        const char rgb[3] = {char((p >> 16) & 0xff), char((p >> 8) & 0xff), char(p & 0xff)};
        f.write(rgb, 3);
    }
    return f.good();
}

bool wait_screenshot(const WindowInfo& w, Screenshot& out, const std::function<bool(const Screenshot&)>& accept,
                     double timeout_s) {
    return wait_until([&] { return take_screenshot(w, out) && accept(out); }, timeout_s);
}

// ---------------------------------------------------------------------------------------------
// The plane as the window shows it

ViewMapping view_mapping(const ParamSet& p) {
    // The same single-precision steps as the program, so the pixel positions agree exactly.
    ViewMapping m;
    // Width comes from the height and the view's aspect: a 4 x 4 view with window_height 400 gives
    // 400 x 400. A width that is not finite, is negative or reaches 1e9 gives 0, keeping the
    // conversion to int defined.
    const float view_width = p.x_max - p.x_min;
    const float view_height = p.y_max - p.y_min;
    const float aspect = view_width / view_height;
    const float width = static_cast<float>(p.window_height) * aspect;
    m.width = std::isfinite(width) && width >= 0.0f && width < 1e9f ? static_cast<int>(width) : 0;
    m.height = p.window_height;
    const float w = static_cast<float>(m.width), h = static_cast<float>(m.height);
    // With x_min -2, w 400 and a view 4 wide, the origin is 200 and the scale is 100 pixels per
    // unit.
    m.origin_x = -((p.x_min * w) / view_width);
    m.origin_y = -((p.y_min * h) / view_height);
    m.scale_x = w / view_width;
    m.scale_y = h / view_height;
    return m;
}

Pixel plane_pixel(const ViewMapping& m, float x, float y) {
    const double device_x = double(m.origin_x) + double(m.scale_x) * x;
    const double device_y = double(m.origin_y) + double(m.scale_y) * y;
    // Device y grows upwards from the bottom row, so the row is height - 1 - device y. In the 400
    // x 400 mapping, the plane point (0, 0) gives device (200, 200), that is column 200, row 199.
    return {static_cast<int>(std::lround(device_x)), static_cast<int>(std::lround(m.height - 1 - device_y))};
}

// ---------------------------------------------------------------------------------------------
// Pointer and keyboard

namespace {

// Pointer position on the root window and the button and modifier mask, as XQueryPointer reports
// them.
struct PointerPlace {
    int root_x = 0, root_y = 0;
    unsigned mask = 0;
};

// All zeros when there is no display.
PointerPlace query_pointer_place() {
    PointerPlace place;
    Display* d = x_display();
    if (d == nullptr) return place;
    Window root, child;
    int wx, wy;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &place.root_x, &place.root_y, &wx, &wy, &place.mask);
    return place;
}

// XTest input is queued by the server and processed after the request itself, so each
// injection waits until the server's own pointer state shows it.
void settle(const std::function<bool(const PointerPlace&)>& done) {
    // XSync sends the injected request; the server's pointer state is then polled for up to 5 s.
    Display* d = x_display();
    if (d == nullptr) return;
    XSync(d, False);
    if (!wait_until([&] { return done(query_pointer_place()); }, 5.0))
        ADD_FAILURE() << "the X server did not take the injected input";
}

// Button 1 gives Button1Mask and button 3 Button3Mask, since the button masks are consecutive
// bits.
unsigned button_bit(unsigned button) { return Button1Mask << (button - 1); }

// Only Shift and Control have a bit to wait for; other keys give 0, which settle accepts at once.
unsigned modifier_bit(unsigned long keysym) {
    switch (keysym) {
        case XK_Shift_L:
        case XK_Shift_R: return ShiftMask;
        case XK_Control_L:
        case XK_Control_R: return ControlMask;
        default: return 0;
    }
}

void fake_key(unsigned long keysym, bool down) {
    Display* d = x_display();
    if (d == nullptr) return;
    // 0 means the keysym has no key in the server's keymap.
    const KeyCode code = XKeysymToKeycode(d, keysym);
    if (code == 0) {
        ADD_FAILURE() << "no key code for keysym " << keysym;
        return;
    }
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
}

}  // namespace

void move_pointer_on_screen(int x, int y) {
    Display* d = x_display();
    if (d == nullptr) return;
    // Coordinates on the root of the default screen.
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    settle([&](const PointerPlace& p) { return p.root_x == x && p.root_y == y; });
}

// The window's screen position plus the pixel within it.
void move_pointer(const WindowInfo& w, Pixel p) { move_pointer_on_screen(w.x + p.column, w.y + p.row); }

void press_button(unsigned button) {
    Display* d = x_display();
    if (d == nullptr) return;
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    settle([&](const PointerPlace& p) { return (p.mask & button_bit(button)) != 0; });
}

void release_button(unsigned button) {
    Display* d = x_display();
    if (d == nullptr) return;
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    settle([&](const PointerPlace& p) { return (p.mask & button_bit(button)) == 0; });
}

void press_key(unsigned long keysym) {
    fake_key(keysym, true);
    const unsigned bit = modifier_bit(keysym);
    settle([&](const PointerPlace& p) { return bit == 0 || (p.mask & bit) != 0; });
}

void release_key(unsigned long keysym) {
    fake_key(keysym, false);
    const unsigned bit = modifier_bit(keysym);
    settle([&](const PointerPlace& p) { return bit == 0 || (p.mask & bit) == 0; });
}

void toggle_caps_lock() {
    // Caps Lock is pressed and released, and the wait lasts until the lock bit differs from its
    // state before.
    const bool was_on = (pointer_mask() & LockMask) != 0;
    fake_key(XK_Caps_Lock, true);
    fake_key(XK_Caps_Lock, false);
    settle([&](const PointerPlace& p) { return ((p.mask & LockMask) != 0) != was_on; });
}

unsigned pointer_mask() { return query_pointer_place().mask; }

// Buttons 1 to 3, Shift, Control and Caps Lock are released or turned off, then the pointer goes
// to the bottom-right pixel of the screen, (1919, 1199) on the default screen.
void reset_input() {
    Display* d = x_display();
    if (d == nullptr) return;
    const unsigned mask = pointer_mask();
    for (unsigned button = 1; button <= 3; ++button)
        if (mask & button_bit(button)) release_button(button);
    if (mask & ShiftMask) release_key(XK_Shift_L);
    if (mask & ControlMask) release_key(XK_Control_L);
    if (pointer_mask() & LockMask) toggle_caps_lock();
    move_pointer_on_screen(DisplayWidth(d, DefaultScreen(d)) - 1, DisplayHeight(d, DefaultScreen(d)) - 1);
}

bool sync_with_monitor(const WindowInfo& w, const ViewMapping& m) {
    // Four spots, one per quadrant of the window, visited in turn. Each spot lies in another
    // quadrant than the pointer, so both the readout's old text and the new one differ
    // unless the view is a few hundredths of a unit across.
    static int next_spot = 0;
    // Spot 0 lies in the top-left quadrant, 1 top-right, 2 bottom-right and 3 bottom-left. The
    // pointer shares its quadrant with at most one spot, so the search below stops within two
    // steps.
    const int columns[4] = {m.width / 4, 3 * m.width / 4, 3 * m.width / 4, m.width / 4};
    const int rows[4] = {m.height / 4, m.height / 4, 3 * m.height / 4, 3 * m.height / 4};
    for (int pass = 0; pass < 2; ++pass) {
        const PointerPlace now = query_pointer_place();
        const int column = now.root_x - w.x, row = now.root_y - w.y;
        int spot = next_spot;
        for (int k = 0; k < 4; ++k, spot = (spot + 1) % 4)
            if ((column < m.width / 2) != (columns[spot] < m.width / 2) ||
                (row < m.height / 2) != (rows[spot] < m.height / 2))
                break;
        // Static across sessions, so successive calls cycle through the spots.
        next_spot = (spot + 1) % 4;

        // The readout area is the window's top-left readout_width x readout_height pixels, clipped
        // to the window.
        const int width = std::min(readout_width, w.width), height = std::min(readout_height, w.height);
        Screenshot before, after;
        if (!grab(w.id, 0, 0, width, height, before)) {
            ADD_FAILURE() << "cannot read the readout area of the window";
            return false;
        }
        move_pointer(w, {columns[spot], rows[spot]});
        // The readout is sampled before the move; a changed readout means the program handled the
        // motion.
        const bool changed = wait_until([&] {
            return grab(w.id, 0, 0, width, height, after) && after.pixels != before.pixels;
        });
        if (!changed) {
            ADD_FAILURE() << "the coordinate readout did not follow the pointer: the event monitor is not polling";
            return false;
        }
    }
    return true;
}

// The steps run in order and stop at the first failure: the parameter file must be consumed, a
// window of the mapped size must appear, and the readout must follow the pointer.
bool open_session(Session& s, const ParamSet& p) {
    reset_input();
    s.m = view_mapping(p);
    return start_plotter(s.zq) && send_params(s.zq, p) && wait_window_size(s.w, s.m.width, s.m.height) &&
           sync_with_monitor(s.w, s.m);
}

namespace {

// The count from the voluntary_ctxt_switches line of /proc/<pid>/status, or -1 if it cannot be
// read.
long voluntary_switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

}  // namespace

bool wait_for_idle_passes(Plotter& zq, int passes) {
    if (!is_running(zq)) {
        ADD_FAILURE() << "the program is not running (status " << zq.exit_status << ")";
        return false;
    }
    const long start = voluntary_switches(zq.pid);
    if (start < 0) {
        ADD_FAILURE() << "cannot read the program's context switches from /proc";
        return false;
    }
    // The pass under way when this call began may have blocked before it, so one pass more;
    // at most two switches per pass, and one more for good measure.
    const long target = start + 2L * (passes + 1) + 1;
    // Also stops if the program exits, which the check after it reports as a failure.
    const bool ok = wait_until([&] { return !is_running(zq) || voluntary_switches(zq.pid) >= target; });
    if (ok && is_running(zq)) return true;
    ADD_FAILURE() << (is_running(zq) ? "the program stopped polling" : "the program ended while idle")
                  << "; stderr: " << stderr_text(zq);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The EPS file

EpsFile parse_eps(const std::string& text) {
    // `found` is set even for empty text. The colour and line width last set carry over to every
    // shape that follows.
    EpsFile eps;
    eps.found = true;
    EpsColour colour;
    float width = 0;
    bool trailer = false;
    std::string last_line;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        last_line = line;
        EpsShape shape;
        if (parse_text_line(line, shape)) {
            shape.colour = colour;
            shape.line_width = width;
            eps.shapes.push_back(shape);
            continue;
        }
        const std::vector<std::string> t = split_words(line);
        // Never empty, since lines that are blank or hold only spaces and tabs were skipped above.
        const std::string& op = t.back();
        std::vector<float> v;
        // Exactly four numbers must follow the key; they are truncated to int.
        if (t[0] == "%%BoundingBox:" && numbers_at(t, 1, 4, v) && t.size() == 5) {
            eps.has_bounding_box = true;
            for (int i = 0; i < 4; ++i) eps.bounding_box[i] = static_cast<int>(v[i]);
        } else if (t[0] == "%%Page:") {
            ++eps.pages;
        } else if (t[0] == "%%Trailer") {
            trailer = true;
        } else if (op == "setrgbcolor" && t.size() == 4 && numbers_at(t, 0, 3, v)) {
            colour = {v[0], v[1], v[2]};
        } else if (op == "setlinewidth" && t.size() == 2 && numbers_at(t, 0, 1, v)) {
            width = v[0];
        } else if (op == "St" && t.size() == 7 && t[2] == "M" && t[5] == "L") {
            std::vector<float> a, b;
            if (numbers_at(t, 0, 2, a) && numbers_at(t, 3, 2, b)) {
                shape.kind = EpsKind::line;
                shape.numbers = {a[0], a[1], b[0], b[1]};
            }
        } else if (op == "FT" && t.size() == 7 && numbers_at(t, 0, 6, v)) {
            shape.kind = EpsKind::triangle;
            shape.numbers = v;
        } else if (op == "FA" && t.size() == 7 && numbers_at(t, 0, 6, v)) {
            shape.kind = EpsKind::circle;  // "0 360 rx ry cx cy FA"
            // Kept as centre x, centre y and x radius; the y radius is dropped.
            shape.numbers = {v[4], v[5], v[2]};
        } else if (op == "FR" && t.size() == 5 && numbers_at(t, 0, 4, v)) {
            shape.kind = EpsKind::rectangle;
            shape.numbers = v;
        } else if (op == "P" && t.size() == 3 && numbers_at(t, 0, 2, v)) {
            shape.kind = EpsKind::point;
            shape.numbers = v;
        }
        // A line with no recognised shape leaves the numbers empty and adds nothing.
        if (!shape.numbers.empty()) {
            shape.colour = colour;
            shape.line_width = width;
            eps.shapes.push_back(shape);
        }
    }
    // A trailer line must appear and the last non-blank line must be exactly %%EOF, so a file
    // caught half-written is not complete.
    eps.complete = trailer && last_line == "%%EOF";
    return eps;
}

EpsFile read_eps(const std::string& path) {
    // A missing file gives a default EpsFile, without the found flag that parse_eps sets.
    if (!file_exists(path)) return {};
    return parse_eps(read_file(path));
}

// The whole file is read and parsed again at every check.
bool wait_eps(const Plotter& zq, EpsFile& out, const std::function<bool(const EpsFile&)>& accept,
              double timeout_s) {
    return wait_until(
        [&] {
            out = read_eps(eps_path(zq));
            return out.found && accept(out);
        },
        timeout_s);
}

bool wait_eps_size(const Plotter& zq, int width, int height, double timeout_s) {
    EpsFile eps;
    if (wait_eps(
            zq, eps,
            [&](const EpsFile& e) {
                return e.has_bounding_box && e.bounding_box[0] == 0 && e.bounding_box[1] == 0 &&
                       e.bounding_box[2] == width && e.bounding_box[3] == height;
            },
            timeout_s))
        return true;
    ADD_FAILURE() << "no EPS file with the bounding box 0 0 " << width << " " << height << " within " << timeout_s
                  << " s" << (eps.found ? "" : " (no file at all)");
    return false;
}

// Ghostscript's nullpage device renders every page without output. Only status 0 with no output at
// all passes, so any message fails the check.
bool eps_renders(const std::string& path) {
    std::string output;
    const int status = run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", path}, output);
    if (status == 0 && output.empty()) return true;
    ADD_FAILURE() << "ghostscript cannot render " << path << " (status " << status << "): " << output.substr(0, 500);
    return false;
}

bool same_colour(EpsColour a, EpsColour b) {
    // A tolerance of 0.01 per channel absorbs the rounding of colour values written as decimal
    // text.
    return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
}

int count_shapes(const EpsFile& eps, EpsKind kind) {
    int n = 0;
    for (const EpsShape& s : eps.shapes)
        if (s.kind == kind) ++n;
    return n;
}

int count_shapes(const EpsFile& eps, EpsKind kind, EpsColour colour) {
    int n = 0;
    for (const EpsShape& s : eps.shapes)
        if (s.kind == kind && same_colour(s.colour, colour)) ++n;
    return n;
}

}  // namespace e2e
