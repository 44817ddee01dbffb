// How fast the running plotter picks up a new parameter file, and what it costs while idle.
//
// The benchmark starts the real plotter in a private working directory, then writes a
// parameter file that draws the axes only, 50 times, the way a front-end should: the whole
// file under a temporary name, then a rename to "zquiver-params.tmp". The time from the rename
// to the file's deletion (the plotter's only acknowledgement) is the pick-up latency; the
// deletion is watched every 100 microseconds. The writes are spaced 20 to 30 ms apart at random,
// so they fall at every phase of the plotter's 10 ms poll. Then the plotter is left alone for
// 10 s and its CPU time is read from /proc, before a stop file ends it.
//
// Needs an X display:
//   scripts/with-xvfb.sh build/bench/bench_pickup [path/to/zquiver]
// The plotter defaults to the zquiver of the build tree this benchmark was built in.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "run/param_file.h"
#include "run/params.h"
#include "run/state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int writes = 50;
constexpr auto deletion_poll = std::chrono::microseconds(100);
constexpr auto pickup_timeout = std::chrono::seconds(5);
constexpr int idle_seconds = 10;
constexpr const char* staging_name = "zquiver-params.tmp.new";  // never the name the plotter opens

std::string work_dir;  // the plotter's working directory
pid_t plotter = -1;    // the plotter we started, or -1

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_pickup: %s\n", what);
    if (plotter > 0) {
        kill(plotter, SIGTERM);
        waitpid(plotter, nullptr, 0);
    }
    std::exit(EXIT_FAILURE);
}

std::string in_work_dir(const char* name) { return work_dir + "/" + name; }

// Axes only, in a 400-pixel window in the top-right corner of a 1920-pixel screen.
ParamSet axes_only() {
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = 1;
    p.coef_a = {1.0f, 0.0f};
    p.power_n = 1;
    p.x_min = -2.0f;
    p.x_max = 2.0f;
    p.y_min = -2.0f;
    p.y_max = 2.0f;
    p.sampling_mode = 0;
    p.grid_step = 0.25f;
    p.dot_radius = 0.05f;
    p.screen_left = 0;
    p.screen_width = 1920;
    p.window_top = 0;
    p.window_height = 400;
    return p;
}

// Writes the whole file under the staging name; the caller renames it into place.
void stage(const std::string& text) {
    const std::string path = in_work_dir(staging_name);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) fail("cannot write the staging file");
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written) fail("cannot write the staging file");
}

void publish() {
    if (std::rename(in_work_dir(staging_name).c_str(), in_work_dir(params_file_name).c_str()) != 0)
        fail("cannot rename the staging file into place");
}

bool params_file_present() { return access(in_work_dir(params_file_name).c_str(), F_OK) == 0; }

bool plotter_running() {
    int status = 0;
    if (waitpid(plotter, &status, WNOHANG) == 0) return true;
    plotter = -1;
    return false;
}

// Seconds from `start` until the parameter file is gone, watched every 100 us; negative when it
// outlives the time-out or the plotter ends first.
double wait_for_deletion(Clock::time_point start) {
    for (;;) {
        if (!params_file_present()) return std::chrono::duration<double>(Clock::now() - start).count();
        if (Clock::now() - start > pickup_timeout || !plotter_running()) return -1;
        std::this_thread::sleep_for(deletion_poll);
    }
}

void start_plotter(const std::string& binary) {
    plotter = fork();
    if (plotter < 0) fail("cannot fork");
    if (plotter == 0) {
        if (chdir(work_dir.c_str()) != 0) _exit(127);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        std::fprintf(stderr, "bench_pickup: cannot run %s: %s\n", binary.c_str(), std::strerror(errno));
        _exit(127);
    }
}

// CPU time of a process so far: from /proc/<pid>/stat (utime + stime, clock ticks) and, where the
// kernel keeps it, /proc/<pid>/schedstat (nanoseconds on a CPU), which resolves far finer.
struct CpuTime {
    double stat_seconds = -1;
    double sched_seconds = -1;
};

CpuTime cpu_time_of(pid_t pid) {
    CpuTime t;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (std::getline(stat, line)) {
        // The command name may hold blanks; the fields after it start past the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int n = 3; n <= 15 && rest >> field; ++n) {
            if (n == 14) utime = std::stoull(field);
            if (n == 15) stime = std::stoull(field);
        }
        t.stat_seconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long on_cpu_ns = 0;
    if (sched >> on_cpu_ns) t.sched_seconds = double(on_cpu_ns) * 1e-9;
    return t;
}

// The zquiver next to the bench/ directory this benchmark was built into.
std::string default_plotter() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "build/zquiver";
    path[n] = '\0';
    std::string self = path;
    self.erase(self.rfind('/'));  // .../bench
    self.erase(self.rfind('/'));  // the build tree
    return self + "/zquiver";
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least p of the values at or below it.
    const size_t rank = static_cast<size_t>(std::ceil(p * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

void remove_work_dir() {
    for (const char* name : {params_file_name, staging_name, "zquiver.eps"}) std::remove(in_work_dir(name).c_str());
    if (rmdir(work_dir.c_str()) != 0)
        std::fprintf(stderr, "bench_pickup: %s left behind: %s\n", work_dir.c_str(), std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "bench_pickup: needs an X display; run it as scripts/with-xvfb.sh %s\n", argv[0]);
        return EXIT_FAILURE;
    }
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [path/to/zquiver]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const std::string binary = argc == 2 ? argv[1] : default_plotter();
    if (access(binary.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_pickup: %s is not an executable; build zquiver or name it\n", binary.c_str());
        return EXIT_FAILURE;
    }

    char dir[] = "/tmp/zq-bench-pickup-XXXXXX";
    if (mkdtemp(dir) == nullptr) fail("cannot make a working directory");
    work_dir = dir;

    const std::string axes_file = format_params(axes_only());
    stage(axes_file);
    publish();
    start_plotter(binary);
    // The first file is read at start-up, before the window exists; it is not counted.
    if (wait_for_deletion(Clock::now()) < 0) fail("the plotter did not take its first file");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // window open, first picture drawn

    std::mt19937 spacing_rng(20240521);
    std::uniform_int_distribution<int> spacing_us(20000, 30000);
    std::vector<double> latencies;
    for (int i = 0; i < writes; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(spacing_us(spacing_rng)));
        stage(axes_file);
        const Clock::time_point renamed = Clock::now();
        publish();
        const double latency = wait_for_deletion(renamed);
        if (latency < 0) fail("a parameter file was not picked up within 5 s");
        latencies.push_back(latency);
    }
    benchmark::DoNotOptimize(latencies.data());

    std::this_thread::sleep_for(std::chrono::seconds(1));  // the last redraw is over
    const CpuTime before = cpu_time_of(plotter);
    const Clock::time_point idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const CpuTime after = cpu_time_of(plotter);
    const double idle_wall = std::chrono::duration<double>(Clock::now() - idle_start).count();
    if (!plotter_running()) fail("the plotter ended while idle");

    stage("0\n");
    publish();
    const Clock::time_point stop_sent = Clock::now();
    int status = 0;
    while (waitpid(plotter, &status, WNOHANG) == 0) {
        if (Clock::now() - stop_sent > std::chrono::seconds(5)) {
            std::fprintf(stderr, "bench_pickup: the plotter did not stop; terminating it\n");
            kill(plotter, SIGTERM);
            waitpid(plotter, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plotter = -1;
    remove_work_dir();

    double load[3] = {-1, -1, -1};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    std::printf("machine: %ld cores; load average %.2f %.2f %.2f; DISPLAY %s; plotter %s\n",
                sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2], display, binary.c_str());
    const auto ms = [](double s) { return 1e3 * s; };
    const double median = percentile(latencies, 0.5);
    std::printf("pick-up latency, %d atomic writes (rename to deletion, watched every 100 us):\n", writes);
    std::printf("  median %.2f ms, 95th percentile %.2f ms, min %.2f ms, max %.2f ms (target: median <= 12 ms)\n",
                ms(median), ms(percentile(latencies, 0.95)), ms(percentile(latencies, 0.0)),
                ms(percentile(latencies, 1.0)));
    std::printf("idle CPU over %.1f s: %.3f %% of a core from /proc/<pid>/stat (%.2f s of ticks)", idle_wall,
                100.0 * (after.stat_seconds - before.stat_seconds) / idle_wall, after.stat_seconds - before.stat_seconds);
    if (before.sched_seconds >= 0 && after.sched_seconds >= 0)
        std::printf(", %.3f %% from schedstat", 100.0 * (after.sched_seconds - before.sched_seconds) / idle_wall);
    std::printf(" (target: well under 2 %%)\n");
    if (median > 0.012) std::printf("target missed: median pick-up latency above 12 ms\n");
    const bool stopped_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!stopped_cleanly) std::printf("the plotter did not end with status 0 on the stop file\n");
    return stopped_cleanly ? EXIT_SUCCESS : EXIT_FAILURE;
}
