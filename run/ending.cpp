// The ways out of the plotter. A stop signal is only recorded by its handler: the main loop
// and the long loops notice it within a fraction of a second and end here, outside the
// handler, where completing the EPS file is safe.
#include "run/ending.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "render/devices.h"
#include "render/eps_file.h"
#include "run/files.h"

namespace {

volatile std::sig_atomic_t received_signal = 0;  // written by the signal handler alone

std::atomic<bool> ending{false};  // some way out has begun
ExitStatus ending_status = exit_stopped;
std::thread::id ending_thread;

void record_stop_signal(int number) { received_signal = number; }

// The first caller goes on to end the program. A second call on the same thread comes from
// inside the first (the X connection fails while the window closes, after the EPS file was
// completed) and leaves at once with the status already chosen; a call from another thread
// waits for the first to finish.
void claim_ending(ExitStatus status) {
    bool expected = false;
    if (ending.compare_exchange_strong(expected, true)) {
        ending_status = status;
        ending_thread = std::this_thread::get_id();
        return;
    }
    if (std::this_thread::get_id() == ending_thread) std::_Exit(ending_status);
    for (;;) pause();
}

void say(const char* why) {
    if (why != nullptr && why[0] != '\0') std::fprintf(stderr, "zquiver: %s\n", why);
}

// g2 calls exit() itself when it cannot open the X display (or allocate memory). The EPS file
// is completed all the same, and the exit gets the status of an X server that cannot be reached.
void after_unplanned_exit() {
    if (ending.load()) return;
    claim_ending(exit_x_lost);
    say("the graphics library ended the program: it could not reach the X server, or ran out of memory");
    finish_eps();
    std::_Exit(exit_x_lost);
}

}  // namespace

void prepare_endings() {
    struct sigaction action {};
    action.sa_handler = record_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes go on; the sleeps return early by themselves
    for (int number : {SIGHUP, SIGINT, SIGTERM}) sigaction(number, &action, nullptr);
    // A write to a cut X connection then fails and reaches Xlib's handler of a lost
    // connection, instead of killing the process before the EPS file is completed.
    signal(SIGPIPE, SIG_IGN);
    std::atexit(after_unplanned_exit);
}

int stop_signal() { return received_signal; }

void end_program(ExitStatus status, const char* why) {
    claim_ending(status);
    say(why);
    close_devices();
    // A stop is a success only with the picture saved. Each picture that could not be was
    // reported as it failed; this says that the run ended without one.
    if (status == exit_stopped && !eps_picture_saved()) {
        const std::string unsaved = std::string("stopped, but ") + eps_file_name + " could not be written completely";
        say(unsaved.c_str());
        std::exit(exit_not_saved);
    }
    std::exit(status);
}

void end_without_window(ExitStatus status, const char* why) {
    claim_ending(status);
    say(why);
    finish_eps();
    std::exit(status);
}

void end_by_signal() {
    const int number = stop_signal();
    char why[64];
    const char* name = sigabbrev_np(number);
    std::snprintf(why, sizeof why, "ended by signal %d (SIG%s)", number, name != nullptr ? name : "?");
    end_program(static_cast<ExitStatus>(exit_signal_base + number), why);
}
