// How long a change made in zquiver-panel takes to become a finished picture in the plotter.
//
// The benchmark starts the real panel in a temporary directory (the panel starts the real
// plotter there, which draws the default picture), then changes the grid step in the panel
// the way a person does: a click into the step field, the new value typed, Enter. It times
// from the Enter key to the moment the plotter's EPS file holds the whole new picture: 441
// glyphs for a step of 0.21 and the default picture's 529 for 0.2, in turn, so the old
// picture can never pass for the new one. The key events go through XTest; the EPS file is
// read every half millisecond. Along the way inotify stamps the two steps in between: the
// panel's file appearing (renamed into place) and the plotter deleting it (taken).
//
// Needs an X display:
//   scripts/with-xvfb.sh build/bench/bench_panel [--rounds N]
// The panel and the plotter are those of the build tree this benchmark was built in.
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "panel/layout.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto eps_poll = std::chrono::microseconds(500);
constexpr auto picture_timeout = std::chrono::seconds(20);

Display* x = nullptr;
pid_t panel = -1;
std::string work_dir;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_panel: %s\n", what.c_str());
    if (panel > 0) kill(panel, SIGTERM);
    std::exit(EXIT_FAILURE);
}

double ms_since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The build tree this benchmark lives in.
std::string build_tree() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "build";
    path[n] = '\0';
    std::string self = path;
    self.erase(self.rfind('/'));  // .../bench
    self.erase(self.rfind('/'));
    return self;
}

// The glyphs in the EPS file so far: filled triangles (arrow heads) and filled circles (dots),
// complete lines only.
int glyphs_drawn() {
    std::ifstream f(work_dir + "/zquiver.eps", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int count = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at >= 3 && (text.compare(at - 3, 3, " FT") == 0 || text.compare(at - 3, 3, " FA") == 0)) ++count;
    return count;
}

// The panel's window, found by its title among the root's children (Xvfb has no window manager).
bool find_panel(int& left, int& top) {
    const std::string title = std::string(layout::title) + ": " + work_dir;
    Window root_return, parent_return, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(x, DefaultRootWindow(x), &root_return, &parent_return, &children, &count)) return false;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) && name != nullptr && title == name) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) {
                left = a.x;
                top = a.y;
                found = true;
            }
        }
        if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
    return found;
}

void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), down, CurrentTime);
    XSync(x, False);
}

void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
}

void click(int screen_x, int screen_y) {
    XTestFakeMotionEvent(x, DefaultScreen(x), screen_x, screen_y, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

// Stamps of the parameter file's arrival and deletion, read from inotify as they come.
struct Watch {
    int fd = -1;
    Clock::time_point written{}, taken{};
    bool seen_written = false, seen_taken = false;

    void poll() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            const Clock::time_point now = Clock::now();
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && std::strcmp(e->name, "zquiver-params.tmp") == 0) {
                    if ((e->mask & IN_MOVED_TO) && !seen_written) {
                        written = now;
                        seen_written = true;
                    }
                    if ((e->mask & IN_DELETE) && seen_written && !seen_taken) {
                        taken = now;
                        seen_taken = true;
                    }
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(p * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("  %-36s median %6.1f ms   95th percentile %6.1f ms   (min %.1f, max %.1f)\n", what,
                percentile(ms, 0.5), percentile(ms, 0.95), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 30;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::atoi(argv[2]);
    else if (argc != 1) fail(std::string("usage: ") + argv[0] + " [--rounds N]");
    if (rounds < 2) fail("--rounds needs a number of 2 or more");
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        fail(std::string("needs an X display; run it as scripts/with-xvfb.sh ") + argv[0]);
    x = XOpenDisplay(nullptr);
    if (x == nullptr) fail("cannot open the display");

    const std::string binary = build_tree() + "/zquiver-panel";
    if (access(binary.c_str(), X_OK) != 0) fail(binary + " is not an executable; build zquiver-panel");
    char dir[] = "/tmp/zq-bench-panel-XXXXXX";
    if (mkdtemp(dir) == nullptr) fail("cannot make a working directory");
    char full[PATH_MAX];
    if (realpath(dir, full) == nullptr) fail("cannot resolve the working directory");
    work_dir = full;

    panel = fork();
    if (panel < 0) fail("cannot fork");
    if (panel == 0) {
        const int log = open((work_dir + "/panel.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execl(binary.c_str(), binary.c_str(), "-C", work_dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    int left = 0, top = 0;
    const Clock::time_point opened = Clock::now();
    while (!find_panel(left, top) || glyphs_drawn() != 529) {
        if (Clock::now() - opened > picture_timeout) fail("the panel did not show the default picture");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    Watch watch;
    watch.fd = inotify_init1(IN_NONBLOCK);
    if (watch.fd < 0 || inotify_add_watch(watch.fd, work_dir.c_str(), IN_MOVED_TO | IN_DELETE) < 0)
        fail("cannot watch the working directory");

    std::vector<double> total, to_file, to_taken, drawing;
    const layout::Box field = layout::step_text;
    for (int i = 0; i < rounds; ++i) {
        const bool coarser = i % 2 == 0;  // 0.21 first, then back to 0.2
        const int expected = coarser ? 441 : 529;
        click(left + field.centre_x(), top + field.centre_y());
        key(XK_Control_L, true);
        tap(XK_a);
        key(XK_Control_L, false);
        for (KeySym sym : coarser ? std::vector<KeySym>{XK_0, XK_period, XK_2, XK_1} : std::vector<KeySym>{XK_0, XK_period, XK_2})
            tap(sym);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the typing is not timed
        watch.poll();
        watch.seen_written = watch.seen_taken = false;

        const Clock::time_point enter = Clock::now();
        tap(XK_Return);
        Clock::time_point done;
        for (;;) {
            watch.poll();
            done = Clock::now();
            if (watch.seen_taken && glyphs_drawn() == expected) break;
            if (done - enter > picture_timeout) fail("a picture was not finished within 20 s");
            std::this_thread::sleep_for(eps_poll);
        }
        total.push_back(ms_since(enter, done));
        to_file.push_back(ms_since(enter, watch.written));
        to_taken.push_back(ms_since(watch.written, watch.taken));
        drawing.push_back(ms_since(watch.taken, done));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    std::printf("zquiver-panel: a change of the grid step (Enter) to the finished picture, default picture "
                "(441 and 529 glyphs in turn), %d rounds\n",
                rounds);
    report("Enter to finished picture", total);
    report("  Enter to file written (panel)", to_file);
    report("  written to taken (plotter's poll)", to_taken);
    report("  taken to finished (drawing)", drawing);

    // Ctrl+Q over the panel: it stops the plotter it started, then ends.
    XTestFakeMotionEvent(x, DefaultScreen(x), left + layout::status.centre_x(), top + layout::status.centre_y(),
                         CurrentTime);
    key(XK_Control_L, true);
    tap(XK_q);
    key(XK_Control_L, false);
    int status = 0;
    const Clock::time_point quit = Clock::now();
    while (waitpid(panel, &status, WNOHANG) == 0) {
        if (Clock::now() - quit > std::chrono::seconds(15)) fail("the panel did not quit");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    panel = -1;
    for (const char* name : {"zquiver.eps", "zquiver.log", "panel.log", ".zquiver-ctl-state", ".zquiver-ctl.pid"})
        std::remove((work_dir + "/" + name).c_str());
    rmdir(work_dir.c_str());
    const bool median_met = percentile(total, 0.5) <= 200;
    std::printf("target: median <= 200 ms: %s\n", median_met ? "met" : "missed");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
