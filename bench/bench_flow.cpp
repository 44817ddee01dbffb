// Cost of tracing one flow line of 10,000 steps, in two parts.
//
//   scripts/build.sh && scripts/with-xvfb.sh build/bench/bench_flow
//
// The line is the orbit of w = i z through (1, 0), over -2..2 x -2..2 with steps of 0.0005: a
// full turn would take about 12,566 steps, so a pass neither leaves the view nor comes back to
// its start, and the step limit, set to 10,000, ends it. Code 42 traces that one forward pass;
// code 23 adds the midpoint evaluation and the integral, and, since the pass ends far from its
// start, a backward pass of another 10,000 steps.
//
// BM_flow_own_work: the program's own work. flow_line runs unchanged against a g2 virtual
//   device with nothing attached, standing for plot_vd, the window and the EPS file at once:
//   every line of the tracer runs (style selection, field evaluation, the Heun step, the tests
//   that end a pass) and every g2 call is made, but g2 hands it to no device. What is left of
//   the drawing is g2's dispatch of a call to an empty device list, a few nanoseconds, which
//   the figure keeps rather than hiding behind a stand-in of ours. No display needed.
//
// BM_flow_with_devices: the whole cost as the program pays it: the window and the EPS file
//   opened by open_devices(), as the program opens them, attached to plot_vd, whose automatic
//   flushing copies g2's off-screen pixmap to the window after every line. Needs DISPLAY (run it
//   under scripts/with-xvfb.sh); without one it is skipped. The EPS file goes to a temporary
//   directory that is removed at the end.
//
// Both report `steps_per_s` and the time of one iteration, that is of one 10,000-step pass for
// code 42: the own work on this process's CPU time, which a loaded machine does not inflate,
// the whole cost on the wall clock. The own work of a pass must stay well under the 50 ms
// between the repeated lines of flow_follow.
#include <g2.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "render/devices.h"
#include "render/geometry.h"
#include "run/monitor.h"
#include "run/params.h"
#include "run/state.h"
#include "tools/tools.h"

namespace {

constexpr int32_t pass_steps = 10000;

// w = i z on -2..2 x -2..2, a 500 x 500 window, steps of 0.0005, no field sampled.
void set_up_orbit() {
    params = {};
    params.keep_running = 1;
    params.function_id = 1;
    params.coef_a = {0, 1};
    params.power_n = 1;
    params.x_min = params.y_min = -2;
    params.x_max = params.y_max = 2;
    params.sampling_mode = 0;
    params.grid_step = 0.05f;  // flow_step 0.0005
    params.dot_radius = 0.05f;
    params.screen_width = 1280;
    params.window_height = 500;
    compute_geometry();
    geometry.flow_max_steps = pass_steps;
    pointer = {1.0f, 0.0f, 1024};
}

int64_t steps_per_run(ActionCode code) { return code == action_flow_integral ? 2 * pass_steps : pass_steps; }

void BM_flow_own_work(benchmark::State& state) {
    const auto code = static_cast<ActionCode>(state.range(0));
    set_up_orbit();
    const int empty = g2_open_vd();
    plot_vd = x11_dev = eps_dev = empty;
    for (auto _ : state) {
        flow_line(code);
        benchmark::DoNotOptimize(flow_integral_value);
    }
    g2_close(empty);
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps_per_run(code) * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_flow_own_work)->ArgName("code")->Arg(action_flow_forward)->Arg(action_flow_integral)->Unit(benchmark::kMillisecond);

void BM_flow_with_devices(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display: run under scripts/with-xvfb.sh");
        return;
    }
    const auto code = static_cast<ActionCode>(state.range(0));
    char pattern[] = "/tmp/zquiver-bench-flow-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    set_up_orbit();
    open_devices();
    g2_flush(plot_vd);
    for (auto _ : state) {
        flow_line(code);
        benchmark::DoNotOptimize(flow_integral_value);
    }
    close_devices();

    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps_per_run(code) * state.iterations()), benchmark::Counter::kIsRate);
}
// A few passes are enough: each takes a third of a second or more, and every one adds 10,000
// lines to the EPS file.
// Timed and rated on the wall clock: most of the cost is the X server's, outside this process.
BENCHMARK(BM_flow_with_devices)
    ->ArgName("code")
    ->Arg(action_flow_forward)
    ->Arg(action_flow_integral)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
