// A long run, seen from outside: a few hundred parameter files of every kind (pictures,
// refused sets, identical repeats, changes to the window alone), with presses, drags and traces
// of the mouse between them, and every hundred steps an ending of another kind (a stop file,
// an unreadable file, the close button, a signal, the X connection cut), each followed by a
// restart in the same directory. Each run of the program must end where it started: the same
// open descriptors, one window, resident memory grown by no more than the window rebuilds
// explain; and each ending leaves a complete EPS file. The sequence comes from a fixed seed,
// so every run of the test is the same.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

constexpr int steps = 500;            // a parameter file or a piece of mouse work each, about 3 to 2
constexpr int end_every = 100;        // every so many steps the program is ended and restarted
constexpr long slack_kib = 2048;      // resident memory a run may gain besides its rebuilds
constexpr long per_rebuild_kib = 16;  // and per window rebuild (g2 keeps a little of each)

struct Rng {
    std::mt19937 engine{20240611u};
    int below(int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); }
    template <typename T, std::size_t N>
    T pick(const T (&choices)[N]) {
        return choices[below(static_cast<int>(N))];
    }
};

ParamSet random_picture(Rng& rng) {
    ParamSet p = default_params();
    p.function_id = 1 + rng.below(11);
    p.coef_a = {rng.pick({0.2f, 0.5f, 1.0f}), rng.pick({0.0f, 0.3f})};
    p.coef_b = {rng.pick({0.5f, 1.0f}), rng.pick({0.0f, 0.5f})};
    p.shift = {rng.pick({0.0f, 0.5f}), 0.0f};
    p.power_n = rng.pick({1, 2, 3, -1});
    const float views[][4] = {{-2, 2, -2, 2}, {-1.5f, 1.5f, -1, 1}, {-3, 1, -2, 2}, {0, 2, -1, 1}};
    const auto& v = views[rng.below(4)];
    p.x_min = v[0], p.x_max = v[1], p.y_min = v[2], p.y_max = v[3];
    p.axis_x = rng.pick({0.0f, 0.5f});
    p.sampling_mode = rng.below(4);
    p.representation = rng.below(6);
    p.grid_step = rng.pick({0.4f, 0.5f, 0.8f});
    p.window_height = rng.pick({300, 360, 400});
    p.window_top = rng.pick({0, 40});
    return p;
}

// What a run of the program holds that must not grow.
struct Holdings {
    std::vector<std::string> descriptors;  // what each open descriptor refers to, sorted
    long resident_kib = 0;
    int windows_created = 0;  // on the server, so far
};

Holdings holdings_of(const Plotter& zq) {
    Holdings h;
    const std::string fd_dir = "/proc/" + std::to_string(zq.pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fd_dir)) {
        std::error_code e;
        std::string target = std::filesystem::read_symlink(entry.path(), e).string();
        // g2 opens a connection to the X server for every window it makes, so a socket is
        // told only by its kind.
        if (target.rfind("socket:", 0) == 0) target = "socket";
        h.descriptors.push_back(target);
    }
    std::sort(h.descriptors.begin(), h.descriptors.end());
    std::ifstream status("/proc/" + std::to_string(zq.pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) h.resident_kib = std::stol(line.substr(6));
    h.windows_created = windows_created();
    return h;
}

// The window the program shows for `p`, once it is there. Its left edge is not compared: a
// change of screen_left alone does not move the window until it is rebuilt for another reason.
bool window_of(const ParamSet& p, WindowInfo& w) {
    const ViewMapping m = view_mapping(p);
    return wait_window(w, [&](const WindowInfo& c) {
        return c.width == m.width && c.height == m.height && c.y == p.window_top;
    });
}

// True when the program keeps the window of `shown` for `p`: the same view, width of the
// screen, top and height.
bool same_window(const ParamSet& p, const ParamSet& shown) {
    return p.x_min == shown.x_min && p.x_max == shown.x_max && p.y_min == shown.y_min && p.y_max == shown.y_max &&
           p.screen_width == shown.screen_width && p.window_top == shown.window_top &&
           p.window_height == shown.window_height;
}

// Sends the picture `p`; when the program must rebuild its window for it, waits until the new
// window has been made and is shown (the file is consumed before that, and the old window may
// look just like the new one). `shown` is the set the window in force was made for.
bool show(Plotter& zq, const ParamSet& p, ParamSet& shown, WindowInfo& w) {
    const int created = windows_created();
    if (!send_params(zq, p)) return false;
    if (same_window(p, shown)) return true;
    shown = p;
    return wait_until([&] { return windows_created() > created; }) && window_of(p, w);
}

// A press (or a drag, or a trace) at random points of the view; ends with the monitor polling.
bool mouse_work(Rng& rng, const ParamSet& p, const WindowInfo& w) {
    const ViewMapping m = view_mapping(p);
    auto somewhere = [&] {
        const float fx = 0.15f + 0.7f * static_cast<float>(rng.below(100)) / 100.0f;
        const float fy = 0.15f + 0.7f * static_cast<float>(rng.below(100)) / 100.0f;
        return plane_pixel(m, p.x_min + fx * (p.x_max - p.x_min), p.y_min + fy * (p.y_max - p.y_min));
    };
    const struct {
        unsigned button;
        unsigned long key;  // held with the button; 0 for none
    } presses[] = {{1, 0}, {1, 0}, {2, 0}, {1, XK_Shift_L}, {3, 0}};
    const auto press = rng.pick(presses);
    move_pointer(w, somewhere());
    if (press.key != 0) press_key(press.key);
    press_button(press.button);
    for (int i = 0; i < 3; ++i) move_pointer(w, somewhere());
    release_button(press.button);
    if (press.key != 0) release_key(press.key);
    return sync_with_monitor(w, m);
}

// Brings the program to rest in its monitor: the picture `p` with its axes alone, drawn to the
// end, then the monitor seen polling. The axes are placed where no other picture of the soak
// has them, so that the EPS file shows when this picture is drawn: open (no trailer yet),
// holding these two axes and nothing else.
bool settle(Plotter& zq, const ParamSet& p, ParamSet& shown, WindowInfo& w) {
    ParamSet axes = p;
    axes.sampling_mode = 0;
    axes.axis_x = p.x_min + 0.375f * (p.x_max - p.x_min);
    axes.axis_y = p.y_min + 0.625f * (p.y_max - p.y_min);
    const ViewMapping m = view_mapping(axes);
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1.0f; };
    EpsFile eps;
    return show(zq, axes, shown, w) &&
           wait_eps(zq, eps,
                    [&](const EpsFile& e) {
                        return !e.complete && e.shapes.size() == 2 &&
                               count_shapes(e, EpsKind::line, eps_colour::blue) == 2 &&
                               near(e.shapes[0].numbers[1], 0.625f * m.height) &&
                               near(e.shapes[1].numbers[0], 0.375f * m.width);
                    }) &&
           sync_with_monitor(w, m);
}

// The program's holdings are back where they were after its first picture.
void expect_back_to(const Plotter& zq, const Holdings& start, int windows_before) {
    const Holdings now = holdings_of(zq);
    EXPECT_EQ(now.descriptors, start.descriptors) << "open descriptors";
    EXPECT_EQ(top_level_windows(), windows_before + 1) << "X windows";
    const int rebuilds = now.windows_created - start.windows_created;
    const long grown = now.resident_kib - start.resident_kib;
    std::printf("[ soak     ] pid %d: %d rebuilds, resident memory %+ld KiB\n", zq.pid, rebuilds, grown);
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer's quarantine and shadow make the figure meaningless
    EXPECT_LE(grown, slack_kib + per_rebuild_kib * rebuilds) << "resident memory after " << rebuilds << " rebuilds";
#endif
}

// The ways a run ends in the soak, in turn: all but the loss of the X server itself, which the
// test's other programs share.
struct Ending {
    const char* id;
    void (*end)(Plotter& zq, const WindowInfo& w);
    int status;
    bool says;  // one line on standard error says why
};

const Ending endings[] = {
    {"a stop file", [](Plotter& zq, const WindowInfo&) { write_params_text(zq, stop_text()); }, 0, false},
    {"an unreadable file", [](Plotter& zq, const WindowInfo&) { write_params_text(zq, "1\nx\n"); }, 1, true},
    {"the close button", [](Plotter&, const WindowInfo& w) { press_close_button(w); }, 0, false},
    {"SIGTERM", [](Plotter& zq, const WindowInfo&) { kill(zq.pid, SIGTERM); }, 128 + SIGTERM, true},
    {"its X connection cut", [](Plotter&, const WindowInfo& w) { kill_window_client(w); }, 3, true},
};

TEST(Soak, HundredsOfMixedFilesAndPressesLeaveEachRunWhereItStarted) {
    Rng rng;
    Plotter zq;
    const int windows_before = top_level_windows();
    ASSERT_TRUE(start_plotter(zq));

    ParamSet current = random_picture(rng);
    ParamSet shown{};  // the set the window in force was made for; none yet
    WindowInfo w;
    Holdings start;
    int refused = 0;  // files refused in this run: one line each on stderr
    auto begin_run = [&] {
        refused = 0;
        shown = {};
        return settle(zq, current, shown, w) && ((start = holdings_of(zq)), true);
    };
    ASSERT_TRUE(begin_run());

    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step % end_every == 0) {
            // Every way of ending in turn, each followed by a restart in the same directory.
            const Ending& ending = endings[(step / end_every - 1) % std::size(endings)];
            SCOPED_TRACE(ending.id);
            ASSERT_TRUE(settle(zq, current, shown, w));
            expect_back_to(zq, start, windows_before);
            ASSERT_EQ(stderr_lines(zq).size(), static_cast<std::size_t>(refused)) << stderr_text(zq);
            ending.end(zq, w);
            ASSERT_TRUE(wait_exit(zq));
            EXPECT_EQ(zq.exit_status, ending.status);
            EXPECT_EQ(stderr_lines(zq).size(), static_cast<std::size_t>(refused + (ending.says ? 1 : 0)))
                << stderr_text(zq);
            EXPECT_TRUE(read_eps(eps_path(zq)).complete) << "the EPS file of the run that ended";
            EXPECT_EQ(top_level_windows(), windows_before) << "the window went with the program";
            std::remove(params_path(zq).c_str());  // an unreadable file stays: a front-end removes it
            ASSERT_TRUE(restart_plotter(zq));
            ASSERT_TRUE(begin_run());
            continue;
        }
        switch (rng.below(10)) {
            case 0:
            case 1:
            case 2: {  // a new picture
                current = random_picture(rng);
                ASSERT_TRUE(show(zq, current, shown, w));
                break;
            }
            case 3: {  // a set that cannot be drawn: reported, the picture kept
                ParamSet bad = current;
                switch (rng.below(3)) {
                    case 0: bad.grid_step = 0.0f; break;
                    case 1: bad.x_max = bad.x_min; break;
                    default: bad.window_height = 0; break;
                }
                ASSERT_TRUE(send_params(zq, bad));
                ++refused;
                ASSERT_TRUE(wait_until([&] { return stderr_lines(zq).size() == static_cast<std::size_t>(refused); }));
                break;
            }
            case 4:  // the same picture again
                ASSERT_TRUE(show(zq, current, shown, w));
                break;
            case 5: {  // the window alone: moved sideways (kept) or down (rebuilt)
                if (rng.below(2) == 0)
                    current.screen_left = current.screen_left == 0 ? -20 : 0;
                else
                    current.window_top = current.window_top == 0 ? 40 : 0;
                ASSERT_TRUE(show(zq, current, shown, w));
                break;
            }
            default:  // the mouse
                ASSERT_TRUE(mouse_work(rng, current, w));
                break;
        }
    }

    ASSERT_TRUE(settle(zq, current, shown, w));
    expect_back_to(zq, start, windows_before);
    EXPECT_EQ(stderr_lines(zq).size(), static_cast<std::size_t>(refused)) << stderr_text(zq);
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
    EXPECT_TRUE(read_eps(eps_path(zq)).complete);
    std::string output;
    EXPECT_EQ(run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", eps_path(zq)}, output), 0)
        << output;
    EXPECT_EQ(top_level_windows(), windows_before);
}

}  // namespace
