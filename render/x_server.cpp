// The X server calls beside g2: the connection probe before a window opens and the
// suppression of the events g2's copies would raise; see x_server.h.
#include "render/x_server.h"

#include <X11/Xlib.h>
#include <g2.h>

#include "run/sleep.h"

namespace {

constexpr int probe_attempts = 100;
constexpr int probe_interval_us = 20000;

// Where g2 0.72 keeps the X11 device's Display and GC among its device handles.
constexpr int display_handle = 0;
constexpr int gc_handle = 4;

}  // namespace

void* probe_x_server() {
    for (int attempt = 0; attempt < probe_attempts; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        sleep_us(probe_interval_us);
    }
    return nullptr;
}

void release_x_probe(void* probe) {
    if (probe != nullptr) XCloseDisplay(static_cast<Display*>(probe));
}

void quiet_window_copies(int dev) {
    void* handles[G2_PD_HANDLES_SIZE] = {};
    g2_get_pd_handles(dev, handles);
    if (handles[display_handle] == nullptr || handles[gc_handle] == nullptr) return;
    XSetGraphicsExposures(static_cast<Display*>(handles[display_handle]), *static_cast<GC*>(handles[gc_handle]),
                          False);
}
