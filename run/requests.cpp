// Requests from outside, looked for between the points of long work. The stop signal costs a
// load; the parameter file (an open attempt) and the close button (a look at the window's event
// queue) cost a system call each, so they are looked at only every look_interval_ms, which
// keeps the drawing's own cost within a clock read per point.
#include "run/requests.h"

#include <time.h>

#include <cstdint>

#include "render/eps_file.h"
#include "render/x_server.h"
#include "run/ending.h"
#include "run/params.h"
#include "run/state.h"

namespace {

bool window_closing = false;  // the close button was pressed; the request is used up in X
int64_t last_look_ms = INT64_MIN / 2;
int64_t work_began_ms = INT64_MIN / 2;
int grace_ms = file_grace_ms;

int64_t now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

bool waiting() { return stop_signal() != 0 || window_closing || params_handle != nullptr; }

}  // namespace

void work_begins() { work_began_ms = now_ms(); }

bool work_interrupted() {
    if (waiting()) return true;
    const int64_t now = now_ms();
    if (now - last_look_ms < look_interval_ms) return false;
    last_look_ms = now;
    // What g2 wrote meanwhile reaches zquiver.eps at the same pace, so a long drawing keeps
    // the file close behind it and holds little in memory.
    pass_eps_output();
    window_closing = close_requested(x11_dev);
    if (now - work_began_ms >= grace_ms) try_open_params();
    return waiting();
}

void end_if_asked() {
    if (stop_signal() != 0) end_by_signal();
    if (window_closing || close_requested(x11_dev)) end_program(exit_stopped, "");
}

void reset_requests(int grace) {
    window_closing = false;
    last_look_ms = INT64_MIN / 2;
    work_began_ms = INT64_MIN / 2;
    grace_ms = grace;
}
