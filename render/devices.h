// The three g2 devices: the virtual device plot_vd, which everything meant for both outputs is
// drawn on, and the window and the EPS file attached to it.
#pragma once

#include <string>

#include "render/geometry.h"

constexpr const char* window_name = "COMPLEX PLANE";

// plot_vd (once), then the window, then the EPS file, all from the current geometry. Returns
// an empty string, or one line saying why the window cannot be made; then no device is
// attached and a later call tries again.
std::string open_devices();
void open_eps();
void reopen_eps();

// Makes the window for `g`, and only then closes the one in force and puts the new one in its
// place. Returns an empty string, or one line saying why the new window cannot be made (wholly
// off the screen, or refused by the X server); the window in force and its picture stay then.
std::string replace_window(const PlotGeometry& g);

// The device steps of the stop sequence: save the EPS file, detach and close it, then the
// window and plot_vd. The file comes first so that it is complete even when the window's X
// connection fails while it closes. Does nothing before open_devices.
void close_devices();

// Completes the EPS file on the way out when the window cannot be spoken to: save, detach,
// close. Does nothing before open_devices.
void finish_eps();

// Ends an action: flushes plot_vd, so the window shows what was drawn, and brings zquiver.eps
// up to date with it.
void flush_plot();
