// zquiver-ctl: the front-end of the zquiver plotter.
//
// The plotter has no command line; it draws whatever 23 values it finds in
// "zquiver-params.tmp" in its working directory, deletes the file, and stops when the first
// value is 0. This program writes that file for people: options by name (ctl/options.cpp),
// presets and a check of every value before anything is written (ctl/picture.cpp), the file
// written whole and then watched until the plotter has taken it (ctl/files.cpp), the plotter
// started detached (ctl/launch.cpp), and ghostscript run for an export (ctl/export.cpp).
//
// Each command below is one function: run_plot (plot and start), run_stop, run_export and
// list_presets. Exit status: 0 done, 2 usage error, 1 anything else.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ctl/export.h"
#include "ctl/files.h"
#include "ctl/launch.h"
#include "ctl/options.h"
#include "ctl/picture.h"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;
constexpr int32_t exit_grace_ms = 100;  // how long a plotter that has read a picture may take to be seen failing

int fail(const std::string& message) {
    std::fprintf(stderr, "zquiver-ctl: %s\n", message.c_str());
    return exit_failure;
}

std::string seconds_text(int32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

// The directory as an absolute path without links, so that it compares equal to what /proc
// reports as a process's working directory.
bool resolve_dir(const std::string& dir, std::string& out) {
    char full[PATH_MAX];
    struct stat st;
    if (realpath(dir.c_str(), full) == nullptr || stat(full, &st) != 0) {
        fail("cannot use the directory " + dir + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        fail(dir + " is not a directory");
        return false;
    }
    out = full;
    return true;
}

// What the plotter's EPS file looks like, to tell a fresh file from the one an earlier run left.
struct EpsStamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

EpsStamp eps_stamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_ino, st.st_size, st.st_mtim};
}

bool eps_renewed(const EpsStamp& before, const EpsStamp& now) {
    if (!now.exists) return false;
    if (!before.exists) return true;
    return now.inode != before.inode || now.size != before.size || now.modified.tv_sec != before.modified.tv_sec ||
           now.modified.tv_nsec != before.modified.tv_nsec;
}

// How the last plotter started here ended, when it has: a hint for "no plotter is running".
std::string last_run_hint(const std::string& dir) {
    const RunRecord record = read_run_record(dir);
    if (!record.present || !record.ended) return "";
    return " (the last plotter started there ended with " + how_it_ended(record) + "; see " + path_in(dir, log_name) +
           ")";
}

// plot, and start (which first starts a plotter when none works in the directory).
int run_plot(const Invocation& inv, const std::string& dir, bool start) {
    ParamSet base = default_picture();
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
    const ParamSet picture = compose_picture(base, inv.plot);
    const std::string problem = check_picture(picture, inv.plot.force);
    if (!problem.empty()) {
        std::fprintf(stderr, "zquiver-ctl: %s\n", problem.c_str());
        return exit_usage;
    }
    if (inv.plot.dry_run) {
        std::fputs(format_params(picture).c_str(), stdout);
        return exit_ok;
    }

    pid_t running = find_plotter(dir);
    std::string plotter;
    if (start && running == 0) {
        const char* display = std::getenv("DISPLAY");
        // with-xvfb.sh ends its X server, and so the plotter, when its command returns: the
        // whole session has to run inside one call.
        if (display == nullptr || display[0] == '\0')
            return fail("DISPLAY is not set: the plotter draws in an X11 window. Without a desktop, run the whole "
                        "session under one private X server, which ends with it:\n  scripts/with-xvfb.sh sh -c "
                        "'zquiver-ctl -C DIR start ... && zquiver-ctl -C DIR stop && zquiver-ctl -C DIR export "
                        "DIR/picture.png'");
        plotter = plotter_path(inv.plotter);
        if (access(plotter.c_str(), X_OK) != 0)
            return fail("cannot run the plotter " + plotter + ": " + std::strerror(errno) +
                        " (build it with scripts/build.sh, or name it with --plotter or ZQUIVER_PLOTTER)");
    }

    // Every picture the plotter takes renews its EPS file, so the stamp taken before the
    // file is written tells when the new picture has begun.
    const std::string params_path = path_in(dir, params_name);
    const std::string eps_path = path_in(dir, eps_name);
    const EpsStamp eps_before = eps_stamp(eps_path);
    const std::string written = write_atomically(params_path, format_params(picture));
    if (!written.empty()) return fail(written);
    const FileStamp stamp = stamp_of(params_path);
    const std::string saved = save_state(dir, picture);
    if (!saved.empty()) std::fprintf(stderr, "zquiver-ctl: the picture will not be remembered: %s\n", saved.c_str());

    const bool launching = start && running == 0;
    if (launching) {
        const std::string launched = launch_plotter(dir, plotter);
        if (!launched.empty()) return fail(launched);
    } else if (start) {
        std::printf("a plotter is already running in %s (pid %d)\n", dir.c_str(), static_cast<int>(running));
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

    const bool read = wait_for(inv.timeout_ms, [&] { return consumed(params_path, stamp) || ended(); }) &&
                      consumed(params_path, stamp);
    if (!read) {
        if (ended())
            return fail("the plotter ended" + how() + " before it read the picture; see " + path_in(dir, log_name));
        running = find_plotter(dir);
        if (running != 0)
            return fail("the plotter (pid " + std::to_string(running) + ") has not read the picture within " +
                        seconds_text(inv.timeout_ms) + "; it may still be drawing, and will read " + params_path +
                        " when it is done");
        return fail("no plotter seems to be running in " + dir + ": nothing read the picture within " +
                    seconds_text(inv.timeout_ms) + "; it is left in " + params_path +
                    " for the next plotter started there (zquiver-ctl start)" + last_run_hint(dir));
    }

    const bool begun = wait_for(inv.timeout_ms, [&] { return eps_renewed(eps_before, eps_stamp(eps_path)) || ended(); });
    // A plotter that dies right after reading (say, when it cannot reopen its window) flushes
    // the old EPS file as it exits, which looks like a renewal; its end is seen a moment later.
    wait_for(exit_grace_ms, ended);
    if (ended())
        return fail("the plotter read the picture, then ended" + how() + "; see " + path_in(dir, log_name));
    if (launching)
        std::printf("started the plotter in %s (pid %d, messages in %s)\n", dir.c_str(),
                    static_cast<int>(read_run_record(dir).pid), log_name);
    if (!begun) std::printf("the plotter read the picture but has not begun to draw it yet\n");
    std::printf("drawing %s\n", describe_picture(picture).c_str());
    return exit_ok;
}

int run_stop(const Invocation& inv, const std::string& dir) {
    const pid_t running = find_plotter(dir);
    const std::string params_path = path_in(dir, params_name);
    const std::string written = write_atomically(params_path, "0\n");
    if (!written.empty()) return fail(written);
    const FileStamp stamp = stamp_of(params_path);

    if (!wait_for(inv.timeout_ms, [&] { return consumed(params_path, stamp); })) {
        if (running != 0 && process_alive(running))
            return fail("the plotter (pid " + std::to_string(running) + ") has not read the stop request within " +
                        seconds_text(inv.timeout_ms) + "; it may still be drawing, and will stop when it reads it");
        // Left there, the request would stop the next plotter started in the directory at once.
        if (!consumed(params_path, stamp)) unlink(params_path.c_str());
        return fail("no plotter seems to be running in " + dir + last_run_hint(dir));
    }

    const std::string eps_path = path_in(dir, eps_name);
    if (running == 0) {
        std::printf("the plotter read the stop request; its picture is %s\n", eps_path.c_str());
        return exit_ok;
    }
    // Ours has a watcher that records how it ended; any other we can only see go away.
    RunRecord record;
    const bool ours = read_run_record(dir).pid == running;
    const bool gone = wait_for(inv.timeout_ms, [&] {
        if (!ours) return !process_alive(running);
        record = read_run_record(dir);
        return record.ended;
    });
    if (!gone)
        return fail("the plotter (pid " + std::to_string(running) + ") read the stop request but has not ended within " +
                    seconds_text(inv.timeout_ms));
    if (ours && (record.signal != 0 || record.exit_status != 0))
        return fail("the plotter stopped with " + how_it_ended(record) + "; see " + path_in(dir, log_name));
    std::printf("the plotter stopped%s; its picture is %s\n", ours ? " (exit status 0)" : "", eps_path.c_str());
    return exit_ok;
}

int run_export(const Invocation& inv, const std::string& dir) {
    const std::string eps_path = path_in(dir, eps_name);
    switch (eps_state(eps_path)) {
        case EpsState::missing: return fail("there is no picture to export: " + eps_path + " does not exist");
        case EpsState::not_a_file:
            return fail("there is no picture to export: " + eps_path + " is not a regular file");
        case EpsState::unfinished: {
            const pid_t running = find_plotter(dir);
            return fail(eps_path + " is not finished yet (it has no %%EOF): the plotter completes it when it " +
                        (running != 0 ? "stops; run 'zquiver-ctl stop' first" : "stops, and this one did not"));
        }
        case EpsState::finished: break;
    }
    ExportRequest request;
    request.eps_path = eps_path;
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
    if (!resolve_dir(inv.dir, dir)) return exit_failure;
    switch (inv.command) {
        case Command::start: return run_plot(inv, dir, true);
        case Command::plot: return run_plot(inv, dir, false);
        case Command::stop: return run_stop(inv, dir);
        case Command::export_picture: return run_export(inv, dir);
        default: return exit_usage;
    }
}
