// The panel's link to the plotter in its directory: handing over pictures, watching for the
// answers (the file's deletion, the run record, the log), starting, stopping and exporting.
//
// Every step is the front-end library's, the same zquiver-ctl takes (front/plotter.h,
// front/state.h, front/export.h); what is the panel's own is that nothing here waits: the
// program asks again at every tick of its timer.
#pragma once

#include <sys/types.h>

#include <string>

#include "front/lock.h"
#include "front/plotter.h"
#include "run/files.h"
#include "run/param_file.h"

struct Session {
    std::string dir;            // the plotter's directory, absolute and resolved
    DirLock lock;               // held from a hand-over until its answer, as every front-end does
    Delivery delivery;          // the last file handed over
    bool in_flight = false;     // that file has not been taken yet
    bool stop_sent = false;     // that file is a stop request
    ParamSet sent_picture{};    // the last picture handed over
    bool launched = false;      // this panel started a plotter here
    pid_t launched_pid = 0;     // that plotter, once its run record names it
    pid_t running = 0;          // the plotter last seen working here, 0: none
    off_t log_read = 0;         // where the plotter's log had been read to
    FileIdentity state;         // the remembered picture as this panel last wrote or read it
};

// Opens the directory: resolves it, finds a running plotter, skips the log written so far.
// Returns "" or why the directory cannot be used.
std::string open_session(Session& s, const std::string& dir);

// The picture remembered in the directory, or the default one; `note` says why the
// remembered one was not used, when it was not.
ParamSet remembered_picture(Session& s, std::string& note);

// What became of a hand-over: written, put off because another front-end holds the
// directory (try again later), or failed with a message.
struct Sent {
    bool written = false;
    bool busy = false;
    std::string failure;
};

// Hands `p` to the running plotter (and remembers it).
Sent session_send(Session& s, const ParamSet& p);

// Starts a plotter as zquiver-ctl start does and hands it `p`.
Sent session_start(Session& s, const ParamSet& p);

// Asks the plotter to stop (it completes its EPS file).
Sent session_stop(Session& s);

// True once the file in flight has been taken by the plotter; clears in_flight and lets the
// directory go.
bool picture_taken(Session& s);

// Looks for the plotter working here; updates `running` and returns it.
pid_t look_for_plotter(Session& s);

// True when the plotter is one this panel started.
bool started_here(const Session& s);

// How the last plotter started here ended ("exit status 0"), or "" while it runs or if unknown.
std::string how_last_ended(const Session& s);

// The reason of a refusal the plotter has logged since the last call, or "".
std::string new_refusal(Session& s);

// True when someone else (zquiver-ctl) has remembered another picture here since this panel
// last wrote or read it; `out` then holds it.
bool state_changed_elsewhere(Session& s, ParamSet& out);

// Exports the finished picture to `output` (.png or .pdf). Returns "" or why not.
std::string export_to(Session& s, const std::string& output);

// The plotter's log, for messages: "DIR/zquiver.log".
std::string log_path(const Session& s);
