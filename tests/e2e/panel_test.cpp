// zquiver-panel under this test program's private X server: clicks and keys through XTest
// into the real panel window, at the places panel/layout.h gives, and the real plotter the
// panel starts. Checked from outside: the plotter's EPS file, its run record, the files the
// panel writes (counted with inotify), the windows on the server and exit statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "panel/layout.h"
#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

std::string file_in(const Plotter& panel, const char* name) { return panel.dir + "/" + name; }

// The pid the run record in `dir` names, or 0.
pid_t recorded_plotter(const std::string& dir) {
    std::ifstream record(dir + "/.zquiver-ctl.pid");
    int pid = 0;
    return record >> pid && pid > 0 ? pid : 0;
}

// The run record's third line, "exit N" once the plotter has ended.
std::string how_plotter_ended(const std::string& dir) {
    std::ifstream record(dir + "/.zquiver-ctl.pid");
    std::string line, last;
    for (int i = 0; std::getline(record, line); ++i)
        if (i == 2) last = line;
    return last;
}

// A panel in a fresh directory, with the plotter it starts there killed at the end if the
// test left it running.
struct Panel {
    Plotter process;
    WindowInfo window;

    ~Panel() {
        const pid_t plotter = recorded_plotter(process.dir);
        if (plotter > 0 && how_plotter_ended(process.dir).empty()) kill(plotter, SIGKILL);
    }
};

// Starts the panel for `dir` (default: its own empty working directory) and waits for its window.
bool open_panel(Panel& p, const std::string& dir = "") {
    if (!start_program(p.process, {ZQ_PANEL_BINARY, "-C", dir.empty() ? "." : dir})) return false;
    const std::string title = std::string(layout::title) + ": " + (dir.empty() ? p.process.dir : dir);
    const bool found = wait_until([&] {
        for (const WindowInfo& w : find_windows(title)) {
            p.window = w;
            return w.width == layout::width && w.height == layout::height;
        }
        return false;
    });
    if (!found) ADD_FAILURE() << "no panel window; the panel said: " << stderr_text(p.process);
    return found;
}

void click(const Panel& p, int x, int y) {
    move_pointer_on_screen(p.window.x + x, p.window.y + y);
    press_button(1);
    release_button(1);
}

void click(const Panel& p, const layout::Box& b) { click(p, b.centre_x(), b.centre_y()); }

void key(unsigned long keysym) {
    press_key(keysym);
    release_key(keysym);
}

void ctrl_key(unsigned long keysym) {
    press_key(XK_Control_L);
    key(keysym);
    release_key(XK_Control_L);
}

// Replaces the text of a field with `text` and presses Enter.
void type_into(const Panel& p, const layout::Box& field, const std::string& text) {
    click(p, field);
    ctrl_key(XK_a);  // selects all of it
    for (char c : text) key(c == '.' ? XK_period : c == '-' ? XK_minus : static_cast<unsigned long>(c));
    key(XK_Return);
}

struct Counts {
    int triangles, black_lines, green_dots, red_dots;
};

// Waits until the EPS file holds a whole picture with exactly these shapes.
bool wait_counts(const Panel& p, const Counts& want, EpsFile& eps) {
    return wait_until([&] {
        eps = read_eps(file_in(p.process, "zquiver.eps"));
        return eps.found && count_shapes(eps, EpsKind::triangle, eps_colour::black) == want.triangles &&
               count_shapes(eps, EpsKind::line, eps_colour::black) == want.black_lines &&
               count_shapes(eps, EpsKind::circle, eps_colour::green) == want.green_dots &&
               count_shapes(eps, EpsKind::circle, eps_colour::red) == want.red_dots;
    });
}

std::string counted(const EpsFile& eps) {
    return std::to_string(count_shapes(eps, EpsKind::triangle)) + " triangles, " +
           std::to_string(count_shapes(eps, EpsKind::line, eps_colour::black)) + " black lines, " +
           std::to_string(count_shapes(eps, EpsKind::circle, eps_colour::green)) + " green and " +
           std::to_string(count_shapes(eps, EpsKind::circle, eps_colour::red)) + " red dots";
}

// The default picture: the Polya field of 0.16/(z^2 - 1), unit arrows with filled heads on
// a 23 x 23 grid, the poles at -1 and 1 marked red.
constexpr Counts default_counts{527, 527, 0, 2};

TEST(Panel, StartsThePlotterInAnEmptyDirectoryAndDrawsTheDefaultPicture) {
    Panel p;
    ASSERT_TRUE(open_panel(p));
    WindowInfo plot;
    ASSERT_TRUE(wait_window_size(plot, 600, 600));
    EXPECT_LT(p.window.x + p.window.width, plot.x) << "the panel sits left of the plot window";
    EXPECT_EQ(p.window.y, plot.y) << "their tops aligned";
    EpsFile eps;
    EXPECT_TRUE(wait_counts(p, default_counts, eps)) << counted(eps);
    EXPECT_GT(recorded_plotter(p.process.dir), 0) << "started as zquiver-ctl start does, with a run record";
    EXPECT_TRUE(file_exists(file_in(p.process, ".zquiver-ctl-state"))) << "the picture is remembered";
}

TEST(Panel, ChoosingAFunctionAndTypingADrawsTheirPicture) {
    Panel p;
    ASSERT_TRUE(open_panel(p));
    EpsFile eps;
    ASSERT_TRUE(wait_counts(p, default_counts, eps)) << counted(eps);

    // The first line of the list is A z^n; with n = 2, a zero at the origin (green) and 528
    // unit arrows with filled heads.
    click(p, layout::function_list.x + 30, layout::function_list.y + 10);
    EXPECT_TRUE(wait_counts(p, {528, 528, 1, 0}, eps)) << counted(eps);

    // A = 1: unit arrows as long as Re A, too long for filled heads: three lines each.
    type_into(p, layout::coef_text(0), "1");
    EXPECT_TRUE(wait_counts(p, {0, 3 * 528, 1, 0}, eps)) << counted(eps);
}

// The top of the highlighted line of the function list (the chosen function), in window
// pixels, or -1: the first pixel that is not the list's white, right of every formula.
int chosen_line_top(const Screenshot& shot) {
    const layout::Box list = layout::function_list;
    for (int row = list.y + 3; row < list.y + list.h - 3; ++row)
        if (shot.at(list.x + list.w - 20, row) != rgb::white) return row;
    return -1;
}

TEST(Panel, APictureSentByZquiverCtlShowsUpInThePanel) {
    Panel p;
    ASSERT_TRUE(open_panel(p));
    EpsFile eps;
    ASSERT_TRUE(wait_counts(p, default_counts, eps)) << counted(eps);
    Screenshot shot;
    ASSERT_TRUE(wait_screenshot(p.window, shot, [](const Screenshot& s) { return chosen_line_top(s) > 0; }));
    const int pole_line = chosen_line_top(shot);

    // sqrt(z), drawn by the same plotter; the panel follows and highlights its formula, which
    // stands two lines above A/(z^n - B).
    std::string out;
    ASSERT_EQ(run_command({ZQ_CTL_BINARY, "-C", p.process.dir, "plot", "--preset", "sqrt-cut", "--timeout", "15"}, out), 0)
        << out;
    EXPECT_TRUE(wait_screenshot(p.window, shot, [&](const Screenshot& s) {
        const int top = chosen_line_top(s);
        return top > 0 && top < pole_line;
    })) << "the list still shows the function before";

    // A change in the panel starts from that picture: sqrt(z) as unit arrows as long as A = 1,
    // three lines each, and its zero at the origin; no pole of the picture before.
    type_into(p, layout::coef_text(0), "1");
    EXPECT_TRUE(wait_counts(p, {0, 3 * 528, 1, 0}, eps)) << counted(eps);
}

// Counts the parameter files renamed into the directory and the ones deleted from it.
struct FileWatch {
    int fd = inotify_init1(IN_NONBLOCK);
    int written = 0, taken = 0;

    explicit FileWatch(const std::string& dir) { inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO | IN_DELETE); }
    ~FileWatch() { close(fd); }

    void read_events() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && std::strcmp(e->name, "zquiver-params.tmp") == 0) {
                    if (e->mask & IN_MOVED_TO) ++written;
                    if (e->mask & IN_DELETE) ++taken;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }
};

TEST(Panel, ADraggedSliderSendsFewFilesAndEndsOnItsLastValue) {
    Panel p;
    ASSERT_TRUE(open_panel(p));
    EpsFile eps;
    ASSERT_TRUE(wait_counts(p, default_counts, eps)) << counted(eps);
    FileWatch watch(p.process.dir);

    // Drag the step's slider from the middle of its track to beyond its right end (a step of
    // half the view) over about a second, as a hand would.
    const layout::Box s = layout::step_slider;
    const auto start = std::chrono::steady_clock::now();
    move_pointer_on_screen(p.window.x + s.x + s.w / 2, p.window.y + s.centre_y());
    press_button(1);
    constexpr int moves = 50;
    for (int i = 1; i <= moves; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        move_pointer_on_screen(p.window.x + s.x + s.w / 2 + (s.w / 2 + 40) * i / moves, p.window.y + s.centre_y());
    }
    release_button(1);
    const double dragged_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // A step of 2 over -2..2: a 5 x 5 grid, none of it at a pole.
    EXPECT_TRUE(wait_counts(p, {25, 25, 0, 0}, eps)) << counted(eps);
    EXPECT_TRUE(wait_until([&] {
        watch.read_events();
        return !file_exists(file_in(p.process, "zquiver-params.tmp"));
    }));
    watch.read_events();
    EXPECT_GE(watch.written, 2) << "the picture followed the slider while it moved";
    // At most one file per 50 ms, and one more for the last value.
    EXPECT_LE(watch.written, 2 + static_cast<int>(dragged_ms / 50)) << dragged_ms << " ms";
    EXPECT_EQ(watch.taken, watch.written) << "no file was replaced before the plotter took it";
}

TEST(Panel, StopEndsThePlotterWithStatus0AndACompletePicture) {
    Panel p;
    ASSERT_TRUE(open_panel(p));
    EpsFile eps;
    ASSERT_TRUE(wait_counts(p, default_counts, eps)) << counted(eps);

    click(p, layout::stop);
    EXPECT_TRUE(wait_until([&] { return how_plotter_ended(p.process.dir) == "exit 0"; })) << how_plotter_ended(p.process.dir);
    eps = read_eps(file_in(p.process, "zquiver.eps"));
    EXPECT_TRUE(eps.complete);
    EXPECT_EQ(count_shapes(eps, EpsKind::triangle), default_counts.triangles) << "the whole picture";
    EXPECT_TRUE(wait_until([] { return find_windows().empty(); })) << "the plot window is gone";

    // Start draws the picture again in a new plotter.
    click(p, layout::start);
    WindowInfo plot;
    EXPECT_TRUE(wait_window_size(plot, 600, 600));
    EXPECT_TRUE(wait_until([&] { return how_plotter_ended(p.process.dir).empty(); })) << "a new run record";
    EXPECT_TRUE(wait_counts(p, default_counts, eps)) << counted(eps);
}

TEST(Panel, QuittingStopsThePlotterThePanelStartedAndLeavesOneItFound) {
    Panel p;
    ASSERT_TRUE(open_panel(p));
    EpsFile eps;
    ASSERT_TRUE(wait_counts(p, default_counts, eps)) << counted(eps);
    move_pointer_on_screen(p.window.x + layout::status.centre_x(), p.window.y + layout::status.centre_y());
    ctrl_key(XK_q);
    ASSERT_TRUE(wait_exit(p.process));
    EXPECT_EQ(p.process.exit_status, 0);
    // The watcher records the end a moment after the plotter is gone.
    EXPECT_TRUE(wait_until([&] { return how_plotter_ended(p.process.dir) == "exit 0"; }))
        << "the panel stopped the plotter it started: " << how_plotter_ended(p.process.dir);
    EXPECT_TRUE(read_eps(file_in(p.process, "zquiver.eps")).complete);

    // A plotter zquiver-ctl started, which a second panel finds running.
    std::string out;
    ASSERT_EQ(run_command({"env", "DISPLAY=" + display_name(), "ASAN_OPTIONS=detect_leaks=0", ZQ_CTL_BINARY, "-C",
                           p.process.dir, "start", "--timeout", "15"},
                          out),
              0)
        << out;
    const pid_t found = recorded_plotter(p.process.dir);
    Panel second;
    ASSERT_TRUE(open_panel(second, p.process.dir));
    move_pointer_on_screen(second.window.x + layout::status.centre_x(), second.window.y + layout::status.centre_y());
    ctrl_key(XK_q);
    ASSERT_TRUE(wait_exit(second.process));
    EXPECT_EQ(second.process.exit_status, 0);
    EXPECT_EQ(kill(found, 0), 0) << "the plotter it found still runs";
    EXPECT_EQ(how_plotter_ended(p.process.dir), "");
}

}  // namespace
