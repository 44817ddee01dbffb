// What the window needs from the X server beyond what g2 does for it. Linked into the
// program only; the unit tests link stand-ins (tests/support/fake_x_server.cpp).
#pragma once

#include <cstdint>
#include <string>

// Installs Xlib's error handlers for the whole process: outside a window open, an X error the
// plotter cannot go on without ends it with exit_x_error, a lost connection with exit_x_lost,
// each after completing the EPS file. Called once, by main.
void install_x_handlers();

// Connects to the X server, retrying for up to about two seconds, and returns the connection
// (or nullptr). g2 ends the process when it cannot connect, and a loaded X server now and then
// drops a connection made right after another one closed - as when the window is rebuilt - so
// the window is opened only once the server has taken a connection again, and while that one
// is still held.
void* probe_x_server();
void release_x_probe(void* probe);

struct ScreenSize {
    int32_t width;   // pixels
    int32_t height;  // pixels
};

// The size of the screen the window opens on, as the probe's connection reports it.
ScreenSize screen_size(void* probe);

// g2's window open waits, spinning, until the window is first exposed, which never happens to
// a window that the screen does not show. While the open runs, this watch follows the windows
// created on the server through `probe`; should no exposure have ended the open after a
// second, it sends the new window of this size an exposure of its own, and again each second.
void start_exposure_watch(void* probe, int32_t width, int32_t height);
void stop_exposure_watch();

// Between these two calls X errors are collected instead of ending the program.
// window_error syncs the connection of `dev` and returns the first error collected since
// collect_x_errors, described in one line, or an empty string.
void collect_x_errors();
std::string window_error(int dev);
void end_collecting_x_errors();

// g2 copies its off-screen image to the window at every flush; left alone, the server answers
// each copy with an event that nothing reads and that Xlib keeps queued until the window
// closes, so memory would grow with every glyph drawn.
void quiet_window_copies(int dev);

// Takes the window off the screen, and puts it back with its picture, while another window
// is being made to replace it.
void hide_window(int dev);
void show_window(int dev);

// Takes part in the window manager's close protocol: the close button then asks the window to
// close (close_requested) instead of cutting its X connection.
void enable_close_button(int dev);

// True once the window's close button was pressed. Does not wait.
bool close_requested(int dev);
