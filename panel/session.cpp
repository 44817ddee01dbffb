// The panel's link to the plotter, over the front-end library's hand-overs, files and export.
#include "panel/session.h"

#include "front/export.h"
#include "front/files.h"
#include "front/picture.h"
#include "front/presets.h"
#include "front/state.h"

namespace {

constexpr int32_t export_lock_wait_ms = 2000;  // how long an export waits for another front-end

std::string busy_directory(const Session& s) {
    return "another front-end is working in " + s.dir + (lock_holder(s.dir) != 0 ? " (pid " + std::to_string(lock_holder(s.dir)) + ")" : "");
}

std::string state_path(const Session& s) { return path_in(s.dir, state_name); }

// Takes the directory's lock for a hand-over, without waiting: a zquiver-ctl command that
// holds it is done in a moment, and the panel tries again at a later tick.
bool take_directory(Session& s) {
    if (s.lock.fd >= 0) return true;
    return lock_directory(s.dir, 0, s.lock).empty();
}

void let_directory_go(Session& s) { unlock_directory(s.lock); }

// Hands `p` over, starting `plotter` first when it is not empty.
Sent hand_over(Session& s, const ParamSet& p, const std::string& plotter) {
    Sent sent;
    if (!take_directory(s)) {
        sent.busy = true;
        return sent;
    }
    const Handover handover = hand_over_picture(s.dir, p, plotter, s.delivery);
    s.state = identity_of(state_path(s));  // ours: not a change made elsewhere
    if (!handover.failure.empty()) {
        let_directory_go(s);
        sent.failure = handover.failure;
        return sent;
    }
    s.in_flight = true;
    s.stop_sent = false;
    s.sent_picture = p;
    sent.written = true;
    return sent;
}

}  // namespace

std::string open_session(Session& s, const std::string& dir) {
    const std::string unusable = resolve_dir(dir, s.dir);
    if (!unusable.empty()) return unusable;
    s.log_read = log_end(s.dir);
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

Sent session_send(Session& s, const ParamSet& p) { return hand_over(s, p, ""); }

Sent session_start(Session& s, const ParamSet& p) {
    const Sent sent = hand_over(s, p, plotter_path(""));
    if (!sent.written) return sent;
    s.launched = s.delivery.launched;
    s.launched_pid = 0;
    s.running = 0;
    return sent;
}

Sent session_stop(Session& s) {
    Sent sent;
    if (!take_directory(s)) {
        sent.busy = true;
        return sent;
    }
    Delivery stop;
    stop.params_path = path_in(s.dir, params_file_name);
    stop.running = find_plotter(s.dir);
    stop.ours = stop.running != 0 && read_run_record(s.dir).pid == stop.running;
    sent.failure = write_stop_request(s.dir, stop.written);
    if (!sent.failure.empty()) {
        let_directory_go(s);
        return sent;
    }
    s.delivery = stop;
    s.in_flight = true;
    s.stop_sent = true;
    sent.written = true;
    return sent;
}

bool picture_taken(Session& s) {
    if (!s.in_flight || !consumed(s.delivery.params_path, s.delivery.written)) return false;
    s.in_flight = false;
    let_directory_go(s);
    return true;
}

pid_t look_for_plotter(Session& s) {
    if (s.launched) {
        // The watcher writes the run record a moment after the launch, and records the end;
        // until then the plotter it started counts as running, even before its exec.
        const RunRecord record = read_run_record(s.dir);
        if (!record.present && s.launched_pid == 0) return s.running = 0;
        if (record.present && s.launched_pid == 0) s.launched_pid = record.pid;
        if (record.present && record.pid == s.launched_pid && !record.ended) return s.running = s.launched_pid;
    }
    s.running = find_plotter(s.dir);
    // The plotter the file in flight went to has ended without it: a picture or a stop request
    // left there would be acted on by the next plotter started here.
    RunRecord record;
    if (s.in_flight && s.running == 0 && plotter_ended(s.dir, s.delivery, record)) {
        take_back(s.delivery.params_path, s.delivery.written);
        s.in_flight = false;
        let_directory_go(s);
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
    const off_t end = log_end(s.dir);
    if (end == s.log_read) return "";
    if (end < s.log_read) s.log_read = 0;  // the log was started anew
    std::string refusal;
    for (const std::string& message : plotter_messages(s.dir, s.log_read))
        if (const std::string reason = refusal_in(message); !reason.empty()) refusal = reason;
    s.log_read = end;
    return refusal;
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

std::string export_to(Session& s, const std::string& output) {
    // The lock is free: the plotter has stopped for the export, and nothing is in flight.
    if (s.lock.fd < 0 && !lock_directory(s.dir, export_lock_wait_ms, s.lock).empty()) return busy_directory(s);
    ExportRequest request;
    request.eps_path = path_in(s.dir, eps_file_name);
    request.output = output;
    const std::string why = export_picture(request);
    let_directory_go(s);
    return why;
}

std::string log_path(const Session& s) { return path_in(s.dir, log_name); }
