// The unit tests have no X server: the window's extra set-up does nothing here, and the screen,
// the X errors and the close button are what the test sets in fake_x_server.
#include "tests/support/fake_x_server.h"

#include "render/x_server.h"

namespace fake_x_server {

ScreenSize screen{1920, 1200};
std::string window_error;
bool close_requested = false;

void reset() {
    screen = {1920, 1200};
    window_error.clear();
    close_requested = false;
}

}  // namespace fake_x_server

void install_x_handlers() {}
void* probe_x_server() { return &fake_x_server::screen; }
void release_x_probe(void*) {}
ScreenSize screen_size(void*) { return fake_x_server::screen; }
void start_exposure_watch(void*, int32_t, int32_t) {}
void stop_exposure_watch() {}
void collect_x_errors() {}
std::string window_error(int) { return fake_x_server::window_error; }
void end_collecting_x_errors() {}
void quiet_window_copies(int) {}
void hide_window(int) {}
void show_window(int) {}
void enable_close_button(int) {}
bool close_requested(int) { return fake_x_server::close_requested; }
