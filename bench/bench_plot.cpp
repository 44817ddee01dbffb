// How much the plotter adds to the cost of g2 when it draws a dense field.
//
// plot_vd flushes the window and the EPS file after every drawing call, so g2 and the X server
// set the pace of draw_plot. This benchmark measures what is left for the program itself: it
// times draw_plot on a dense grid (about 10,000 and 50,000 glyphs, window 800 pixels high)
// against a bare loop that replays exactly the g2 calls draw_plot made, with their arguments
// computed beforehand, on the same three devices, and prints the ratio of the two.
//
// The replay list comes from draw_plot itself. This file defines the g2 entry points that the
// plotter's objects call; each one records the call, drops it, or hands it on to the real
// library, found with dlsym(RTLD_NEXT). The timed draw_plot therefore pays one extra branch
// per g2 call, which only counts against it. Both runs write an EPS file, and the two files
// are compared byte for byte to show that the replay made the same calls. draw_plot with every
// g2 call dropped gives the program's own time, free of the X server's noise.
//
// Peak memory is taken in fresh processes (`--peak`), one per size and per kind of run:
// ru_maxrss after opening the devices and after one draw_plot, or after one replay whose list
// was built before the first reading.
//
// Both runs use the devices as open_devices() leaves them, so the window's GC sends no event
// for the copy of g2's off-screen pixmap at every flush, and memory should not grow with the
// number of glyphs; the peak readings show whether it does.
//
// Needs an X display: scripts/with-xvfb.sh build/bench/bench_plot [--rounds N]
#include <dlfcn.h>
#include <g2.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "render/devices.h"
#include "render/eps_file.h"
#include "render/geometry.h"
#include "render/plot.h"
#include "render/sampling.h"
#include "run/params.h"
#include "run/state.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The g2 calls draw_plot makes: recorded, dropped or handed on.

enum class Op : uint8_t { pen, line_width, line, triangle, circle, plot, flush };

struct Call {
    Op op;
    int dev;
    double a[6];  // numeric arguments after the device; a pen number is held as a double
};

struct RealG2 {
    decltype(&g2_pen) pen;
    decltype(&g2_set_line_width) line_width;
    decltype(&g2_line) line;
    decltype(&g2_filled_triangle) triangle;
    decltype(&g2_filled_circle) circle;
    decltype(&g2_plot) plot;
    decltype(&g2_flush) flush;
    decltype(&g2_string) string;
};
RealG2 real{};

enum class G2Mode { forward, record, drop };
G2Mode mode = G2Mode::forward;
std::vector<Call> recorded;  // the calls of one draw_plot, in order
bool foreign_call = false;   // a g2 call the replay does not cover was made while recording

template <typename F>
void find_real(F& out, const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "bench_plot: %s not found in g2: %s\n", name, dlerror());
        std::exit(EXIT_FAILURE);
    }
    out = reinterpret_cast<F>(symbol);
}

void find_real_g2() {
    find_real(real.pen, "g2_pen");
    find_real(real.line_width, "g2_set_line_width");
    find_real(real.line, "g2_line");
    find_real(real.triangle, "g2_filled_triangle");
    find_real(real.circle, "g2_filled_circle");
    find_real(real.plot, "g2_plot");
    find_real(real.flush, "g2_flush");
    find_real(real.string, "g2_string");
}

// True when the call is to go on to g2.
bool pass_on(Op op, int dev, std::initializer_list<double> args) {
    if (mode == G2Mode::forward) return true;
    if (mode == G2Mode::record) {
        Call c{op, dev, {}};
        std::copy(args.begin(), args.end(), c.a);
        recorded.push_back(c);
    }
    return false;
}

// The bare loop: the recorded calls and nothing else.
void replay(const std::vector<Call>& calls) {
    for (const Call& c : calls) {
        switch (c.op) {
            case Op::pen: real.pen(c.dev, static_cast<int>(c.a[0])); break;
            case Op::line_width: real.line_width(c.dev, c.a[0]); break;
            case Op::line: real.line(c.dev, c.a[0], c.a[1], c.a[2], c.a[3]); break;
            case Op::triangle: real.triangle(c.dev, c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5]); break;
            case Op::circle: real.circle(c.dev, c.a[0], c.a[1], c.a[2]); break;
            case Op::plot: real.plot(c.dev, c.a[0], c.a[1]); break;
            case Op::flush: real.flush(c.dev); break;
        }
    }
}

}  // namespace

// These definitions take the place of g2's for the plotter's objects (and for g2's own calls
// between its entry points, which then reach the real ones through here in both runs alike).
extern "C" {

void g2_pen(int dev, int color) {
    if (pass_on(Op::pen, dev, {double(color)})) real.pen(dev, color);
}

void g2_set_line_width(int dev, double w) {
    if (pass_on(Op::line_width, dev, {w})) real.line_width(dev, w);
}

void g2_line(int dev, double x1, double y1, double x2, double y2) {
    if (pass_on(Op::line, dev, {x1, y1, x2, y2})) real.line(dev, x1, y1, x2, y2);
}

void g2_filled_triangle(int dev, double x1, double y1, double x2, double y2, double x3, double y3) {
    if (pass_on(Op::triangle, dev, {x1, y1, x2, y2, x3, y3})) real.triangle(dev, x1, y1, x2, y2, x3, y3);
}

void g2_filled_circle(int dev, double x, double y, double r) {
    if (pass_on(Op::circle, dev, {x, y, r})) real.circle(dev, x, y, r);
}

void g2_plot(int dev, double x, double y) {
    if (pass_on(Op::plot, dev, {x, y})) real.plot(dev, x, y);
}

void g2_flush(int dev) {
    if (pass_on(Op::flush, dev, {})) real.flush(dev);
}

// draw_plot writes no text; should it ever, the replay would miss it, so the run says so.
void g2_string(int dev, double x, double y, const char* text) {
    if (mode == G2Mode::forward) return real.string(dev, x, y, text);
    foreign_call = true;
}

}  // extern "C"

namespace {

// ---------------------------------------------------------------------------------------------
// The picture: f(z) = A / (z^2 - 1) over -2..2 x -2..2, unit directions 0.8 grid steps long,
// so every glyph is a shaft and a filled head: two flushing calls per evaluation, the most
// evaluation per g2 call of any arrow field.

constexpr int window_height_px = 800;
constexpr float view_half = 2.0f;

struct Size {
    const char* label;
    float steps_per_half;  // grid_step = view_half / steps_per_half; .5 keeps trunc() off an edge
};
constexpr Size sizes[] = {{"10k", 49.5f}, {"50k", 110.5f}};

ParamSet dense_grid(float steps_per_half) {
    const float s = view_half / steps_per_half;
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = 7;
    p.coef_a = {0.8f * s, 0.0f};
    p.coef_b = {1.0f, 0.0f};
    p.shift = {0.0f, 0.0f};
    p.power_n = 2;
    p.x_min = -view_half;
    p.x_max = view_half;
    p.y_min = -view_half;
    p.y_max = view_half;
    p.axis_x = 0.0f;
    p.axis_y = 0.0f;
    p.sampling_mode = 1;
    p.representation = 3;
    p.grid_step = s;
    p.dot_radius = 0.3f * s;
    p.screen_left = 0;
    p.screen_width = 1920;
    p.window_top = 0;
    p.window_height = window_height_px;
    return p;
}

void use_params(const ParamSet& p) {
    PlotGeometry g;
    std::string problem = derive_geometry(p, g).why;
    if (problem.empty()) problem = sampling_problem(p).why;
    if (!problem.empty()) {
        std::fprintf(stderr, "bench_plot: unusable parameters: %s\n", problem.c_str());
        std::exit(EXIT_FAILURE);
    }
    params = p;
    compute_geometry();
}

void record_draw_plot() {
    recorded.clear();
    mode = G2Mode::record;
    draw_plot();
    mode = G2Mode::forward;
    if (foreign_call) {
        std::fprintf(stderr, "bench_plot: draw_plot made a g2 call the replay does not cover\n");
        std::exit(EXIT_FAILURE);
    }
}

// ---------------------------------------------------------------------------------------------
// Measuring.

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Waits until the X server has carried out everything sent so far: a pointer query is a round
// trip, answered only after the requests before it.
void drain_x_server() {
    double x = 0, y = 0;
    unsigned buttons = 0;
    g2_query_pointer(x11_dev, &x, &y, &buttons);
}

// A blank window and a fresh EPS file, as a re-read leaves them. The finished file is kept
// under `keep_as` so that the two runs can be compared.
void fresh_surfaces(const char* keep_as) {
    g2_clear(plot_vd);
    g2_detach(plot_vd, eps_dev);
    g2_close(eps_dev);
    end_eps_picture();
    if (keep_as != nullptr) std::rename(eps_file_name, keep_as);
    open_eps();
    drain_x_server();
}

struct Timing {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this process, user + system
};

template <typename F>
Timing timed(F&& work) {
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    drain_x_server();
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), cpu_seconds() - cpu0};
}

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A private working directory for "zquiver.eps"; removed at the end.
std::string enter_temp_dir() {
    char dir[] = "/tmp/zq-bench-plot-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        std::fprintf(stderr, "bench_plot: cannot make a working directory: %s\n", std::strerror(errno));
        std::exit(EXIT_FAILURE);
    }
    return dir;
}

void leave_temp_dir(const std::string& dir) {
    for (const char* name : {eps_file_name, "plot.eps", "bare.eps"}) std::remove(name);
    if (chdir("/") != 0 || rmdir(dir.c_str()) != 0)
        std::fprintf(stderr, "bench_plot: %s left behind: %s\n", dir.c_str(), std::strerror(errno));
}

// ---------------------------------------------------------------------------------------------
// Peak memory, each reading in a process of its own.

// Prints "before after" in KiB around one draw_plot, or around one replay of its calls.
int peak_child(float steps_per_half, bool bare) {
    const std::string dir = enter_temp_dir();
    use_params(dense_grid(steps_per_half));
    open_devices();
    if (bare) record_draw_plot();
    drain_x_server();
    const long before = peak_rss_kib();
    if (bare)
        replay(recorded);
    else
        draw_plot();
    drain_x_server();
    const long after = peak_rss_kib();
    close_devices();
    leave_temp_dir(dir);
    std::printf("%ld %ld\n", before, after);
    return EXIT_SUCCESS;
}

struct Peak {
    long before_kib = -1;
    long after_kib = -1;
};

std::string self_path() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return path;
}

Peak measure_peak(float steps_per_half, bool bare) {
    char steps[32];
    std::snprintf(steps, sizeof steps, "%.9g", steps_per_half);
    const std::string command = "'" + self_path() + "' --peak " + steps + (bare ? " bare" : " plot");
    Peak peak;
    std::FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return peak;
    if (std::fscanf(child, "%ld %ld", &peak.before_kib, &peak.after_kib) != 2) peak = {};
    pclose(child);
    return peak;
}

// ---------------------------------------------------------------------------------------------

struct SizeResult {
    const Size* size = nullptr;
    int64_t glyphs = 0;
    size_t calls = 0;
    size_t flushing_calls = 0;  // drawing calls on plot_vd, each flushing both devices
    std::vector<double> ratios_wall;
    double best_plot = 1e30, best_bare = 1e30;  // seconds
    double cpu_plot = 0, cpu_bare = 0;          // medians, seconds
    double own = 0;                             // draw_plot with every g2 call dropped, median, seconds
    bool same_eps = true;
    Peak peak_plot, peak_bare;
};

void run_size(SizeResult& r, int rounds) {
    const ParamSet p = dense_grid(r.size->steps_per_half);
    use_params(p);
    r.glyphs = static_cast<int64_t>(sample_count(p));

    record_draw_plot();
    r.calls = recorded.size();
    r.flushing_calls = static_cast<size_t>(std::count_if(recorded.begin(), recorded.end(), [](const Call& c) {
        return c.dev == plot_vd && c.op != Op::pen && c.op != Op::line_width && c.op != Op::flush;
    }));

    // The program's own work: evaluation, glyph geometry, style selection and the loops.
    std::vector<double> own;
    mode = G2Mode::drop;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        draw_plot();
        benchmark::ClobberMemory();
        own.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    mode = G2Mode::forward;
    r.own = median(own);

    std::vector<double> cpu_plot, cpu_bare;
    fresh_surfaces(nullptr);
    for (int round = 0; round < rounds; ++round) {
        // Alternate the order so that a drift in the machine's load does not favour one side.
        Timing plot{}, bare{};
        for (int leg = 0; leg < 2; ++leg) {
            const bool plot_leg = (leg == 0) == (round % 2 == 0);
            if (plot_leg)
                plot = timed([] { draw_plot(); });
            else
                bare = timed([] { replay(recorded); });
            fresh_surfaces(plot_leg ? "plot.eps" : "bare.eps");
        }
        r.ratios_wall.push_back(plot.wall / bare.wall);
        r.best_plot = std::min(r.best_plot, plot.wall);
        r.best_bare = std::min(r.best_bare, bare.wall);
        cpu_plot.push_back(plot.cpu);
        cpu_bare.push_back(bare.cpu);
        if (slurp("plot.eps") != slurp("bare.eps")) r.same_eps = false;
        std::fprintf(stderr, "  %s round %d: draw_plot %.3f s, bare loop %.3f s, ratio %.4f\n", r.size->label,
                     round + 1, plot.wall, bare.wall, plot.wall / bare.wall);
    }
    r.cpu_plot = median(cpu_plot);
    r.cpu_bare = median(cpu_bare);
}

void print_machine() {
    std::string model = "unknown";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    std::printf("machine: %ld cores, %s; load average %.2f %.2f %.2f; DISPLAY %s\n", sysconf(_SC_NPROCESSORS_ONLN),
                model.c_str(), load[0], load[1], load[2], std::getenv("DISPLAY"));
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "bench_plot: needs an X display; run it as scripts/with-xvfb.sh %s\n", argv[0]);
        return EXIT_FAILURE;
    }
    find_real_g2();
    int rounds = 5;
    float peak_steps = 0;
    bool peak_bare = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--peak" && i + 2 < argc) {
            peak_steps = std::strtof(argv[i + 1], nullptr);
            peak_bare = std::string(argv[i + 2]) == "bare";
            i += 2;
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return EXIT_FAILURE;
        }
    }
    if (peak_steps > 0) return peak_child(peak_steps, peak_bare);

    print_machine();
    std::vector<SizeResult> results;
    for (const Size& size : sizes) {
        SizeResult r;
        r.size = &size;
        results.push_back(r);
    }

    // Peak memory first, in fresh processes, before this one holds any replay list.
    for (SizeResult& r : results) {
        r.peak_plot = measure_peak(r.size->steps_per_half, false);
        r.peak_bare = measure_peak(r.size->steps_per_half, true);
    }

    const std::string dir = enter_temp_dir();
    use_params(dense_grid(sizes[0].steps_per_half));
    open_devices();  // the window and the page are the same size for every grid step
    std::printf("window %d x %d pixels, EPS page %d x %d points, %d rounds per size\n", geometry.window_width,
                geometry.window_height, geometry.window_width, geometry.window_height, rounds);
    for (SizeResult& r : results) run_size(r, rounds);
    close_devices();
    leave_temp_dir(dir);

    bool same_calls = true, on_target = true;
    std::printf("\n%-4s %6s %7s %7s %9s %9s %8s %8s %7s %7s %7s %7s %5s\n", "size", "glyphs", "g2", "flush-", "draw_plot",
                "bare", "own", "us per", "ratio", "ratio", "ratio", "ratio", "same");
    std::printf("%-4s %6s %7s %7s %9s %9s %8s %8s %7s %7s %7s %7s %5s\n", "", "", "calls", "ing", "best s", "best s",
                "ms", "flush", "median", "best", "cpu", "own", "EPS");
    for (const SizeResult& r : results) {
        const double ratio = median(r.ratios_wall);
        same_calls = same_calls && r.same_eps;
        on_target = on_target && ratio <= 1.10;
        std::printf("%-4s %6lld %7zu %7zu %9.3f %9.3f %8.2f %8.1f %7.4f %7.4f %7.4f %7.4f %5s\n", r.size->label,
                    static_cast<long long>(r.glyphs), r.calls, r.flushing_calls, r.best_plot, r.best_bare,
                    1e3 * r.own, 1e6 * r.best_bare / double(r.flushing_calls), ratio, r.best_plot / r.best_bare,
                    r.cpu_plot / r.cpu_bare, (r.best_bare + r.own) / r.best_bare, r.same_eps ? "yes" : "NO");
    }
    std::printf("\npeak memory (ru_maxrss, KiB), each in a fresh process: after opening the devices -> after the run\n");
    for (const SizeResult& r : results)
        std::printf("%-4s draw_plot %6ld -> %6ld (+%ld)    bare loop %6ld -> %6ld (+%ld, replay list built before)\n",
                    r.size->label, r.peak_plot.before_kib, r.peak_plot.after_kib,
                    r.peak_plot.after_kib - r.peak_plot.before_kib, r.peak_bare.before_kib, r.peak_bare.after_kib,
                    r.peak_bare.after_kib - r.peak_bare.before_kib);
    std::printf("\nratio median: median over rounds of draw_plot time / bare loop time (target <= 1.10)\n"
                "ratio best:   best draw_plot time / best bare loop time\n"
                "ratio cpu:    the same for this process's CPU time (user + system), medians\n"
                "ratio own:    (best bare loop + own) / best bare loop, where own is draw_plot with every g2\n"
                "              call dropped: the program's evaluation, geometry and loops alone\n");
    if (!on_target) std::printf("target missed: draw_plot takes more than 1.10 times the bare loop\n");
    // Different EPS files mean the replay did not make draw_plot's calls: the figures are void.
    if (!same_calls) std::printf("INVALID: the two runs wrote different EPS files\n");
    return same_calls ? EXIT_SUCCESS : EXIT_FAILURE;
}
