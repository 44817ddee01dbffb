// The panel's link to the plotter, over the front-end library's hand-overs, files and export.
#include "panel/session.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "front/export.h"
#include "front/files.h"
#include "front/picture.h"
#include "front/presets.h"
#include "front/state.h"
#include "panel/model.h"

namespace {

long long size_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

std::string state_path(const Session& s) { return path_in(s.dir, state_name); }

// Hands `p` over, starting `plotter` first when it is not empty.
std::string hand_over(Session& s, const ParamSet& p, const std::string& plotter) {
    const Handover handover = hand_over_picture(s.dir, p, plotter, s.delivery);
    if (!handover.failure.empty()) return handover.failure;
    s.in_flight = true;
    s.stop_sent = false;
    s.sent_picture = p;
    s.state = identity_of(state_path(s));  // ours: not a change made elsewhere
    return "";
}

}  // namespace

std::string open_session(Session& s, const std::string& dir) {
    const std::string unusable = resolve_dir(dir, s.dir);
    if (!unusable.empty()) return unusable;
    s.log_read = size_of(log_path(s));
    s.state = identity_of(state_path(s));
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
    s.state = identity_of(state_path(s));
    return p;
}

std::string session_send(Session& s, const ParamSet& p) { return hand_over(s, p, ""); }

std::string session_start(Session& s, const ParamSet& p) {
    const std::string why = hand_over(s, p, plotter_path(""));
    if (!why.empty()) return why;
    s.launched = s.delivery.launched;
    s.launched_pid = 0;
    s.running = 0;
    return "";
}

std::string session_stop(Session& s) {
    const Handover handover = hand_over_stop(s.dir, s.delivery);
    if (!handover.failure.empty()) return handover.failure;
    s.in_flight = true;
    s.stop_sent = true;
    return "";
}

bool picture_taken(Session& s) {
    if (!s.in_flight || !delivered(s.delivery)) return false;
    s.in_flight = false;
    return true;
}

pid_t look_for_plotter(Session& s) {
    if (s.launched && s.launched_pid == 0) {
        // The watcher writes the run record a moment after the launch.
        const RunRecord record = read_run_record(s.dir);
        if (!record.present || record.ended) return s.running = 0;
        s.launched_pid = record.pid;
    }
    s.running = find_plotter(s.dir);
    // A stop request no plotter will read would stop the next one started here at once.
    if (s.running == 0 && s.in_flight && s.stop_sent) {
        withdraw(s.delivery);
        s.in_flight = false;
    }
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
    const FileIdentity now = identity_of(state_path(s));
    if ((!now.exists && !s.state.exists) || same_file(now, s.state)) return false;
    s.state = now;
    std::string why;
    ParamSet p = default_picture();
    if (load_state(s.dir, p, why) != StateLoad::loaded || !check_picture(p, true).empty()) return false;
    out = p;
    return true;
}

std::string export_to(const Session& s, const std::string& output) {
    ExportRequest request;
    bool unfinished = false;
    const std::string none = finished_picture(s.dir, request.eps_path, unfinished);
    if (!none.empty()) return none;
    request.output = output;
    return export_picture(request);
}

std::string log_path(const Session& s) { return path_in(s.dir, log_name); }
