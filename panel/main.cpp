// zquiver-panel: a window of controls beside the plotter's window, for a lesson without a
// terminal.
//
// The panel is one more front-end: it writes the plotter's parameter file exactly as
// zquiver-ctl does, shares its remembered picture, and starts and stops the plotter the same
// way. Its parts: the model (panel/model.cpp: what the controls mean, the live sending), the
// view (panel/view.cpp: the FLTK widgets) and the session (panel/session.cpp: the files and
// processes). This file ties them together: on_action takes what the person does, tick runs
// every tick_s and takes what the plotter does. Nothing blocks but quitting, which waits a
// while for a plotter the panel started to stop.
#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "front/picture.h"
#include "front/presets.h"
#include "panel/layout.h"
#include "panel/model.h"
#include "panel/session.h"
#include "panel/view.h"

namespace {

constexpr double tick_s = 0.01;          // how often the plotter's answers are looked at
constexpr int64_t look_every_ms = 250;   // how often the process table is searched for the plotter
constexpr int64_t quit_wait_ms = 10000;  // how long quitting waits for a plotter it stops
constexpr int64_t starting_ms = 2000;    // how long a second Start waits for the first one's plotter
// After each answer the directory's lock stays free this long, so that a zquiver-ctl command
// waiting for it (it looks every 10 ms) gets its turn even while a slider is dragged.
constexpr int64_t lock_pause_ms = 25;

// The panel's state; written by on_action and tick.
struct App {
    Session session;
    ParamSet picture{};       // the last drawable picture the controls described
    bool over_limit = false;  // the controls describe a picture over the glyph limit
    LiveState live;
    int screen_width = 0, screen_height = 0;  // the screen the plot window goes on, pixels
    std::string preset = default_preset;  // whose view "Preset view" brings back
    bool stop_wanted = false;             // stop once the picture in flight is taken
    bool stopping = false;                // a stop request has been written
    std::string export_after_stop;        // export there once the plotter has stopped
    bool restart_after_export = false;
    bool keep_status = false;  // the next picture taken does not replace the status line
    bool was_running = false;
    int64_t next_look_ms = 0;
    int64_t starting_until_ms = 0;  // a plotter just started may not be found yet
    int64_t taken_ms = 0;           // when the plotter last took a file of ours
};
App app;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void status(const std::string& text) { show_status(text, StatusKind::info); }
void problem(const std::string& text) { show_status(text, StatusKind::problem); }

// Reads the controls into the picture. Returns true when the picture can be sent.
bool take_controls(bool force) {
    const ControlValues c = read_controls();
    const Composed composed = compose_controls(c, app.picture, force, app.screen_width, app.screen_height);
    show_coefficients(coefficients_used(c.function_id));
    mark_control(composed.at);
    app.over_limit = composed.over_limit;
    show_plotter(app.session.running != 0 || app.session.launched, app.over_limit);
    if (!composed.sendable()) {
        problem(composed.problem + (composed.over_limit ? "\nPress Draw anyway to draw it all the same." : ""));
        return false;
    }
    app.picture = composed.picture;
    show_sliders(app.picture);
    show_explain(explanation_lines(app.picture));
    return true;
}

// Shows `p` in every control; a change of the picture from outside the controls.
void show_picture(const ParamSet& p) {
    app.picture = p;
    show_controls(controls_of(p), p);
    take_controls(false);
}

void want_drawn(bool urgent) {
    if (urgent || live_on()) note_change(app.live, urgent);
}

std::string busy_text() {
    return "another front-end is working in " + app.session.dir + "; the panel tries again in a moment";
}

std::string not_running_text() {
    const std::string ended = how_last_ended(app.session);
    return "No plotter is running in " + app.session.dir +
           (ended.empty() ? std::string() : " (the last one ended with " + ended + "; see " + log_path(app.session) + ")") +
           ". Start draws the picture in a new one.";
}

void start() {
    const pid_t running = look_for_plotter(app.session);
    // The plotter started a moment ago may not have its run record yet.
    if (app.session.launched && app.session.launched_pid == 0 && now_ms() < app.starting_until_ms) return;
    if (running != 0) {
        status("a plotter is already running in " + app.session.dir + " (pid " +
               std::to_string(app.session.running) + ")");
        return;
    }
    app.stopping = app.stop_wanted = false;
    const Sent sent = session_start(app.session, app.picture);
    if (!sent.written) {
        problem(sent.busy ? busy_text() : sent.failure);
        return;
    }
    app.live.pending = false;
    app.next_look_ms = now_ms() + look_every_ms;
    app.starting_until_ms = now_ms() + starting_ms;
    status("starting the plotter in " + app.session.dir);
    show_plotter(true, app.over_limit);
}

void stop() {
    if (app.session.in_flight && !app.session.stop_sent) {
        app.stop_wanted = true;  // a stop renamed over an unread picture could be deleted unread
        status("the plotter stops when it has taken the picture it is given");
        return;
    }
    const Sent sent = session_stop(app.session);
    if (sent.busy) {
        app.stop_wanted = true;
        status(busy_text());
        return;
    }
    if (!sent.written) {
        problem(sent.failure);
        return;
    }
    app.stopping = true;
    status("stopping the plotter (it completes its picture first)");
}

void export_now(const std::string& output) {
    const std::string why = export_to(app.session, output);
    if (why.empty()) status("wrote " + output);
    else problem(why);
}

void export_picture() {
    const std::string output = choose_export_file(app.session.dir + "/picture.png");
    if (output.empty()) return;
    if (app.session.running == 0) {
        export_now(output);
        return;
    }
    // The plotter completes its EPS file only when it stops: stop, export, start again.
    app.export_after_stop = output;
    app.restart_after_export = true;
    stop();
}

// Quits; a plotter this panel started is stopped first (within quit_wait_ms).
void quit() {
    look_for_plotter(app.session);
    if (started_here(app.session)) {
        status("stopping the plotter this panel started");
        const int64_t deadline = now_ms() + quit_wait_ms;
        while (now_ms() < deadline && app.session.in_flight && !app.session.stop_sent && !picture_taken(app.session))
            Fl::wait(tick_s);
        while (now_ms() < deadline && !app.session.stop_sent && session_stop(app.session).busy) Fl::wait(tick_s);
        while (now_ms() < deadline && look_for_plotter(app.session) != 0) Fl::wait(tick_s);
        if (app.session.running != 0)
            std::fprintf(stderr, "zquiver-panel: the plotter (pid %d) has not stopped yet; it stops when it has "
                                 "finished drawing\n",
                         static_cast<int>(app.session.running));
    }
    std::exit(0);
}

void on_action(Action action, int detail) {
    switch (action) {
        case Action::controls_changed:
            if (take_controls(false)) want_drawn(false);
            break;
        case Action::text_entered:
        case Action::draw:
            if (take_controls(false)) want_drawn(true);
            break;
        case Action::draw_anyway:
            if (take_controls(true)) want_drawn(true);
            break;
        case Action::live_toggled:
            if (live_on() && take_controls(false)) want_drawn(false);
            break;
        case Action::zoom_in: show_picture(zoomed(app.picture, 0.5f)); want_drawn(false); break;
        case Action::zoom_out: show_picture(zoomed(app.picture, 2.0f)); want_drawn(false); break;
        case Action::pan_left: show_picture(panned(app.picture, -1, 0)); want_drawn(false); break;
        case Action::pan_right: show_picture(panned(app.picture, 1, 0)); want_drawn(false); break;
        case Action::pan_up: show_picture(panned(app.picture, 0, 1)); want_drawn(false); break;
        case Action::pan_down: show_picture(panned(app.picture, 0, -1)); want_drawn(false); break;
        case Action::reset_view: show_picture(with_preset_view(app.picture, app.preset)); want_drawn(false); break;
        case Action::preset:
            if (preset_label(detail) == nullptr) break;
            app.preset = preset_label(detail);
            show_picture(with_preset(app.picture, app.preset));
            want_drawn(false);
            status(std::string(app.preset) + ": " + preset_lesson(detail));
            break;
        case Action::reset_picture: {
            app.preset = default_preset;
            ParamSet p = default_picture();
            p.screen_width = app.screen_width;
            show_picture(p);
            want_drawn(false);
            break;
        }
        case Action::start: start(); break;
        case Action::stop: stop(); break;
        case Action::export_picture: export_picture(); break;
        case Action::quit: quit(); break;
    }
}

// What the plotter did since the last tick.
void tick(void*) {
    const int64_t now = now_ms();
    Session& s = app.session;

    if (picture_taken(s)) {
        app.taken_ms = now;
        if (s.stop_sent) status("the plotter is stopping");
        else if (!app.keep_status) status(status_drawing(s.sent_picture));
        app.keep_status = false;
    }
    if (app.stop_wanted && !s.in_flight) {
        app.stop_wanted = false;
        stop();
    }
    const std::string refused = new_refusal(s);
    if (!refused.empty()) problem("the plotter did not draw the picture: " + refused);

    if (now >= app.next_look_ms) {
        app.next_look_ms = now + look_every_ms;
        const bool launching = s.launched && s.launched_pid == 0 && s.in_flight;
        const bool running = look_for_plotter(s) != 0 || launching;
        show_plotter(running, app.over_limit);
        if (!running && app.was_running) {
            if (app.stopping) {
                const std::string ended = how_last_ended(s);
                status("the plotter stopped" + (ended.empty() ? std::string() : " with " + ended) +
                       "; its picture is " + s.dir + "/zquiver.eps");
            } else {
                problem(not_running_text());
            }
            app.stopping = false;
            if (!app.export_after_stop.empty()) {
                const std::string output = app.export_after_stop;
                app.export_after_stop.clear();
                const std::string why = export_to(app.session, output);
                if (app.restart_after_export) start();
                app.restart_after_export = false;
                if (why.empty()) status("wrote " + output + "; the plotter was stopped for it and draws again");
                else problem(why);
                app.keep_status = true;
            }
        }
        app.was_running = running;
        ParamSet elsewhere;
        if (state_changed_elsewhere(s, elsewhere)) {
            show_picture(elsewhere);
            status("zquiver-ctl sent another picture: " + describe_picture(elsewhere));
        }
    }

    const bool lock_paused = now - app.taken_ms < lock_pause_ms;
    if (s.running != 0 && !app.stopping && !app.stop_wanted && live_step(app.live, now, s.in_flight || lock_paused)) {
        const Sent sent = session_send(s, app.picture);
        if (sent.busy) note_change(app.live, true);  // again at the next tick
        else if (!sent.written) problem(sent.failure);
    }
    Fl::repeat_timeout(tick_s, tick);
}

const char* usage =
    "Usage: zquiver-panel [-C DIR]\n"
    "Opens a window of controls for the zquiver plotter working in DIR (default: the current directory),\n"
    "starting one there if none runs. It draws the picture zquiver-ctl last sent there, or the default one.\n";

}  // namespace

int main(int argc, char** argv) {
    std::string dir = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if ((arg == "-C" || arg == "--dir") && i + 1 < argc) {
            dir = argv[++i];
            continue;
        }
        std::fprintf(stderr, "zquiver-panel: unknown argument '%s'\n%s", arg.c_str(), usage);
        return 2;
    }
    const std::string opened = open_session(app.session, dir);
    if (!opened.empty()) {
        std::fprintf(stderr, "zquiver-panel: %s\n", opened.c_str());
        return 1;
    }
    // The file chooser reads a bare name against the working directory: let that be the
    // plotter's, where its picture is.
    if (chdir(app.session.dir.c_str()) != 0) std::fprintf(stderr, "zquiver-panel: cannot enter %s\n", app.session.dir.c_str());
    std::string note;
    ParamSet remembered = remembered_picture(app.session, note);
    // The plot window goes on the screen at hand, its right edge 10 pixels inside, as
    // zquiver-ctl places it.
    int sx = 0, sy = 0;
    Fl::screen_xywh(sx, sy, app.screen_width, app.screen_height, 0);
    remembered.screen_width = app.screen_width;

    Fl::scheme("gtk+");
    build_panel(on_action, app.session.dir);
    show_picture(remembered);
    const Placement at = panel_placement(remembered, layout::width, layout::height, app.screen_width, app.screen_height);
    char* show_argv[] = {argv[0], nullptr};
    show_panel(sx + at.x, sy + at.y, 1, show_argv);

    if (app.session.running == 0) {
        start();
    } else {
        app.was_running = true;
        status("a plotter is already running in " + app.session.dir + " (pid " + std::to_string(app.session.running) +
               "); the panel shows the picture last sent there");
    }
    if (!note.empty()) problem(note);
    Fl::add_timeout(tick_s, tick);
    return Fl::run();
}
