// The three g2 devices: the virtual device plot_vd, which everything meant for both outputs is
// drawn on, and the window and the EPS file attached to it.
#pragma once

constexpr const char* window_name = "COMPLEX PLANE";

// plot_vd, then the window, then the EPS file, all from the current geometry.
void open_devices();
void open_window();
void open_eps();
void reopen_window();
void reopen_eps();

// The device steps of the stop sequence: save the EPS file, detach both, close window, file
// and plot_vd. Does nothing before open_devices.
void close_devices();

// Completes the EPS file on the way out of a fatal error: save, detach, close.
void finish_eps();
