// zquiver-ctl: the front-end of the zquiver plotter.
//
// The plotter has no command line; it draws whatever 23 values it finds in
// "zquiver-params.tmp" in its working directory, deletes the file, and stops when the first
// value is 0. This program writes that file for people: options by name (ctl/options.cpp,
// ctl/help.cpp), and then the front-end library front/ does the rest: presets and a check of
// every value before anything is written (front/presets, front/picture), the file written
// whole and watched until the plotter has taken it, the plotter started detached
// (front/plotter), and ghostscript run for an export (front/export). explain hands the same
// picture to the mathematics of analysis/ instead of the plotter. Every command that works in
// the directory holds its lock (front/lock) from start to end.
//
// Each command below is one function: run_plot (plot and start), run_explain, run_export and
// list_presets; stop is the library's. Exit status: 0 done, 2 usage error or a picture the
// plotter cannot draw, 1 anything else; never 0 after a failure.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/analysis.h"
#include "analysis/report.h"
#include "ctl/help.h"
#include "ctl/options.h"
#include "front/export.h"
#include "front/files.h"
#include "front/lock.h"
#include "front/picture.h"
#include "front/plotter.h"
#include "front/presets.h"
#include "front/screen.h"
#include "front/state.h"
#include "render/rules.h"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "zquiver-ctl: %s\n", message.c_str());
    return exit_failure;
}

// Prints what a hand-over told: its warnings, its notes, and its failure if any. A picture the
// plotter refused is the caller's to change, like one refused here.
int report(const Handover& handover) {
    for (const std::string& line : handover.warnings) std::fprintf(stderr, "zquiver-ctl: %s\n", line.c_str());
    for (const std::string& line : handover.notes) std::printf("%s\n", line.c_str());
    if (handover.failure.empty()) return exit_ok;
    fail(handover.failure);
    return handover.refused ? exit_usage : exit_failure;
}

// How long a command waits for another one in the same directory: that one waits up to twice
// its time-out for the plotter, and a start a moment more.
int32_t lock_wait_ms(int32_t timeout_ms) { return 2 * timeout_ms + 1000; }

// The picture the command line asks for in `dir`: the options over a preset over `base`, the
// remembered picture (unless --reset) or the default. plot and explain both read it here.
ParamSet resolve_picture(const Invocation& inv, const std::string& dir, ParamSet& base) {
    base = default_picture();
    if (!inv.plot.reset) {
        std::string why;
        switch (load_state(dir, base, why)) {
            case StateLoad::loaded:
            case StateLoad::absent: break;
            case StateLoad::unreadable:
                std::fprintf(stderr, "zquiver-ctl: ignoring %s; starting from the default picture\n", why.c_str());
                base = default_picture();
                break;
        }
    }
    return compose_picture(base, inv.plot);
}

// plot, and start (which first starts a plotter when none works in the directory).
int run_plot(const Invocation& inv, const std::string& dir, bool start) {
    ParamSet base;
    ParamSet picture = resolve_picture(inv, dir, base);
    // The window is placed on the screen of the display at hand, unless told otherwise.
    ScreenSize screen;
    const bool screen_known = query_screen(std::getenv("DISPLAY"), screen).empty();
    if (screen_known && !inv.plot.given[field_index(offsetof(ParamSet, screen_width))])
        picture.screen_width = screen.width;
    const std::string problem = check_picture(picture, inv.plot.force);
    if (!problem.empty()) {
        std::fprintf(stderr, "zquiver-ctl: %s\n", problem.c_str());
        return exit_usage;
    }
    const std::string unfit = screen_known ? window_fit_problem(picture, screen) : "";
    if (!unfit.empty() && !inv.plot.force) {
        std::fprintf(stderr, "zquiver-ctl: %s; --force draws it all the same\n", unfit.c_str());
        return exit_usage;
    }
    if (!unfit.empty()) std::fprintf(stderr, "zquiver-ctl: warning: %s\n", unfit.c_str());
    // A new function drawn on a view, a step or coefficients chosen for another is a surprise
    // unless it is said.
    const std::string kept = kept_from_memory(base, inv.plot);
    if (!kept.empty())
        std::fprintf(inv.plot.dry_run ? stderr : stdout,
                     "kept from the last picture in %s: %s (give them to change them, or --reset to start from the "
                     "default picture)\n",
                     dir.c_str(), kept.c_str());
    if (inv.plot.dry_run) {
        std::fputs(format_params(picture).c_str(), stdout);
        return exit_ok;
    }

    std::string plotter;
    if (start) {
        plotter = plotter_path(inv.plotter);
        if (find_plotter(dir) == 0) {
            const char* display = std::getenv("DISPLAY");
            // with-xvfb.sh ends its X server, and so the plotter, when its command returns: the
            // whole session has to run inside one call.
            if (display == nullptr || display[0] == '\0')
                return fail("DISPLAY is not set: the plotter draws in an X11 window. Without a desktop, run the whole "
                            "session under one private X server, which ends with it:\n  scripts/with-xvfb.sh sh -c "
                            "'zquiver-ctl -C DIR start ... && zquiver-ctl -C DIR stop && zquiver-ctl -C DIR export "
                            "DIR/picture.png'");
            if (access(plotter.c_str(), X_OK) != 0) {
                const std::string why = std::strerror(errno);
                const char* env = std::getenv("ZQUIVER_PLOTTER");
                const bool looked = inv.plotter.empty() && (env == nullptr || env[0] == '\0');
                return fail("cannot run the plotter " + plotter + ": " + why +
                            (looked ? " (there is none beside zquiver-ctl nor on the PATH: build it with "
                                      "scripts/build.sh, or name it with --plotter or ZQUIVER_PLOTTER)"
                                    : ""));
            }
        }
    }
    Handover handover = send_picture(dir, picture, plotter, inv.timeout_ms);
    if (handover.no_plotter)
        handover.failure += "; 'zquiver-ctl -C " + dir + " start' starts one and draws this picture";
    const int status = report(handover);
    if (status == exit_ok) std::printf("drawing %s\n", describe_picture(picture).c_str());
    return status;
}

// explain: the special points of the picture plot would send, worked out here; nothing is
// sent and nothing is remembered. A picture the plotter would refuse is refused the same way,
// except for a sampling too dense to watch, which changes nothing in the mathematics.
int run_explain(const Invocation& inv, const std::string& dir) {
    ParamSet base;
    const ParamSet picture = resolve_picture(inv, dir, base);
    const std::string problem = check_picture(picture, true);
    if (!problem.empty()) {
        std::fprintf(stderr, "zquiver-ctl: %s\n", problem.c_str());
        return exit_usage;
    }
    Explanation e = explain_picture(picture, static_cast<std::size_t>(inv.limit));
    e.function = inv.json ? describe_function(picture) : describe_picture(picture);
    std::fputs((inv.json ? explanation_json(e) : explanation_table(e)).c_str(), stdout);
    return exit_ok;
}

int run_export(const Invocation& inv, const std::string& dir) {
    ExportRequest request;
    request.eps_path = path_in(dir, eps_file_name);
    request.output = inv.output;
    request.dpi = inv.dpi;
    const std::string failure = export_picture(request);
    if (!failure.empty()) return fail(failure);
    std::printf("wrote %s\n", inv.output.c_str());
    return exit_ok;
}

int list_presets() {
    std::printf("Presets, for 'zquiver-ctl plot --preset NAME' (the window keeps its size):\n");
    for (const Preset& preset : presets) {
        std::printf("\n  %-12s %s\n", preset.name, preset.lesson);
        std::printf("  %-12s %s\n", "", options_for(preset.picture).c_str());
    }
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv) {
    Invocation inv;
    const std::string usage = parse_command_line(argc, argv, inv);
    if (!usage.empty()) {
        const char* command = command_name(inv.command);
        std::fprintf(stderr, "zquiver-ctl: %s\nTry 'zquiver-ctl%s%s --help' for more information.\n", usage.c_str(),
                     command[0] != '\0' && inv.command != Command::help ? " " : "",
                     inv.command != Command::help ? command : "");
        return exit_usage;
    }
    switch (inv.command) {
        case Command::help: std::fputs(help_text(inv.help_topic).c_str(), stdout); return exit_ok;
        case Command::presets: return list_presets();
        default: break;
    }
    std::string dir;
    const std::string unusable = resolve_dir(inv.dir, dir);
    if (!unusable.empty()) return fail(unusable);
    DirLock lock;
    const std::string busy = lock_directory(dir, lock_wait_ms(inv.timeout_ms), lock);
    if (!busy.empty()) return fail(busy);
    int status = exit_usage;
    switch (inv.command) {
        case Command::start: status = run_plot(inv, dir, true); break;
        case Command::plot: status = run_plot(inv, dir, false); break;
        case Command::stop: status = report(stop_plotter(dir, inv.timeout_ms)); break;
        case Command::export_picture: status = run_export(inv, dir); break;
        case Command::explain: status = run_explain(inv, dir); break;
        default: break;
    }
    unlock_directory(lock);
    return status;
}
