// The panel's link to the plotter, over the front-end library's files, processes and export.
#include "panel/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ctl/export.h"
#include "ctl/launch.h"
#include "ctl/picture.h"
#include "panel/model.h"

namespace {

long long size_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

bool same_stamp(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode;
}

}  // namespace

std::string open_session(Session& s, const std::string& dir) {
    char full[PATH_MAX];
    struct stat st;
    if (realpath(dir.c_str(), full) == nullptr || stat(full, &st) != 0)
        return "cannot use the directory " + dir + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
    s.dir = full;
    s.log_read = size_of(log_path(s));
    s.state = stamp_of(path_in(s.dir, state_name));
    look_for_plotter(s);
    return "";
}

ParamSet remembered_picture(Session& s, std::string& note) {
    ParamSet p = default_picture();
    std::string why;
    switch (load_state(s.dir, p, why)) {
        case StateLoad::loaded:
            if (check_picture(p, true).empty()) break;
            note = "the remembered picture cannot be drawn; starting from the default picture";
            p = default_picture();
            break;
        case StateLoad::absent: break;
        case StateLoad::unreadable:
            note = "ignoring " + why + "; starting from the default picture";
            p = default_picture();
            break;
    }
    s.state = stamp_of(path_in(s.dir, state_name));
    return p;
}

std::string send_picture(Session& s, const ParamSet& p) {
    const std::string params_path = path_in(s.dir, params_name);
    const std::string written = write_atomically(params_path, format_params(p));
    if (!written.empty()) return written;
    s.sent = stamp_of(params_path);
    s.sent_picture = p;
    s.in_flight = true;
    s.stop_sent = false;
    // Not remembering the picture costs only the next start's starting point.
    if (save_state(s.dir, p).empty()) s.state = stamp_of(path_in(s.dir, state_name));
    return "";
}

bool picture_taken(Session& s) {
    if (!s.in_flight || !consumed(path_in(s.dir, params_name), s.sent)) return false;
    s.in_flight = false;
    return true;
}

std::string start_plotter(Session& s, const ParamSet& p) {
    const std::string plotter = plotter_path("");
    if (access(plotter.c_str(), X_OK) != 0)
        return "cannot run the plotter " + plotter + ": " + std::strerror(errno) +
               " (build it with scripts/build.sh, or name it with ZQUIVER_PLOTTER)";
    const std::string sent = send_picture(s, p);
    if (!sent.empty()) return sent;
    const std::string launched = launch_plotter(s.dir, plotter);
    if (!launched.empty()) return launched;
    s.launched = true;
    s.launched_pid = 0;
    s.running = 0;
    return "";
}

std::string request_stop(Session& s) {
    const std::string params_path = path_in(s.dir, params_name);
    const std::string written = write_atomically(params_path, "0\n");
    if (!written.empty()) return written;
    s.sent = stamp_of(params_path);
    s.in_flight = true;
    s.stop_sent = true;
    return "";
}

pid_t look_for_plotter(Session& s) {
    if (s.launched && s.launched_pid == 0) {
        // The watcher writes the run record a moment after the launch; until then the new
        // plotter is taken as running.
        const RunRecord record = read_run_record(s.dir);
        if (record.present && !record.ended) s.launched_pid = record.pid;
        else return s.running = 0;
    }
    s.running = find_plotter(s.dir);
    return s.running;
}

bool started_here(const Session& s) { return s.launched && s.launched_pid != 0 && s.running == s.launched_pid; }

std::string how_last_ended(const Session& s) {
    const RunRecord record = read_run_record(s.dir);
    if (!record.present || !record.ended) return "";
    return how_it_ended(record);
}

std::string new_refusal(Session& s) {
    const std::string path = log_path(s);
    const long long size = size_of(path);
    if (size < s.log_read) s.log_read = 0;  // the log was started anew
    if (size == s.log_read) return "";
    std::ifstream log(path, std::ios::binary);
    log.seekg(s.log_read);
    const std::string added((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    s.log_read += static_cast<long long>(added.size());
    return refusal_in_log(added);
}

bool state_changed_elsewhere(Session& s, ParamSet& out) {
    const FileStamp now = stamp_of(path_in(s.dir, state_name));
    if (same_stamp(now, s.state)) return false;
    s.state = now;
    std::string why;
    ParamSet p = default_picture();
    if (load_state(s.dir, p, why) != StateLoad::loaded || !check_picture(p, true).empty()) return false;
    out = p;
    return true;
}

std::string export_to(const Session& s, const std::string& output) {
    const std::string eps_path = path_in(s.dir, eps_name);
    switch (eps_state(eps_path)) {
        case EpsState::missing: return "there is no picture to export: " + eps_path + " does not exist";
        case EpsState::not_a_file: return "there is no picture to export: " + eps_path + " is not a regular file";
        case EpsState::unfinished: return eps_path + " is not finished yet: the plotter completes it when it stops";
        case EpsState::finished: break;
    }
    ExportRequest request;
    request.eps_path = eps_path;
    request.output = output;
    return export_picture(request);
}

std::string log_path(const Session& s) { return path_in(s.dir, log_name); }
