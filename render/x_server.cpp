// The window's own dealings with the X server: the connection probe, the screen size, the
// watch over g2's window open, X errors and the lost connection, and the close protocol.
#include "render/x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <g2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "run/ending.h"
#include "run/sleep.h"

namespace {

constexpr int probe_attempts = 100;
constexpr int probe_interval_us = 20000;
constexpr auto exposure_patience = std::chrono::seconds(1);

// Where g2 0.72 keeps the X11 device's Display, Window and GC among its device handles.
constexpr int display_handle = 0;
constexpr int window_handle = 1;
constexpr int gc_handle = 4;

struct WindowHandles {
    Display* display = nullptr;
    Window window = None;
    GC* gc = nullptr;
};

WindowHandles handles_of(int dev) {
    void* handles[G2_PD_HANDLES_SIZE] = {};
    g2_get_pd_handles(dev, handles);
    WindowHandles h;
    h.display = static_cast<Display*>(handles[display_handle]);
    if (handles[window_handle] != nullptr) h.window = *static_cast<Window*>(handles[window_handle]);
    h.gc = static_cast<GC*>(handles[gc_handle]);
    return h;
}

// The probe's connection while it is held: its errors and its loss concern the probe and the
// exposure watch alone, never the window.
std::atomic<Display*> probe_display{nullptr};

// X errors collected while a window opens (main thread only).
bool collecting = false;
int collected_code = 0;

int on_x_error(Display* d, XErrorEvent* e) {
    if (d == probe_display.load()) return 0;
    if (collecting) {
        if (collected_code == 0) collected_code = e->error_code;
        return 0;
    }
    // No request may be made from here; XGetErrorText only reads Xlib's own tables.
    char text[96];
    XGetErrorText(d, e->error_code, text, sizeof text);
    char why[200];
    std::snprintf(why, sizeof why, "the X server refused a request the window needs: %s (request code %d)", text,
                  e->request_code);
    end_without_window(exit_x_error, why);
}

int on_x_lost(Display* d) {
    if (d == probe_display.load()) return 0;  // the probe's exit handler lets the plotter go on
    end_without_window(exit_x_lost, "the connection to the X server was lost");
}

void go_on_without_probe(Display*, void*) {}

// The close protocol's atoms, the same for every connection to the server.
Atom wm_protocols = None;
Atom wm_delete_window = None;

// One exposure watch at a time, made anew for each window open. Kept on the heap and left
// there should the program end during an open, so that no thread object is destroyed while
// its thread still runs.
struct ExposureWatch {
    std::mutex mutex;
    std::condition_variable wake;
    bool open_returned = false;
    std::thread thread;
};
ExposureWatch* watch = nullptr;

void send_exposure(Display* d, Window window, int32_t width, int32_t height) {
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.display = d;
    event.xexpose.window = window;
    event.xexpose.width = width;
    event.xexpose.height = height;
    XSendEvent(d, window, False, ExposureMask, &event);
    XFlush(d);
}

// Runs on its own thread, on the probe's connection, while the main thread is inside g2's open.
void watch_exposure(ExposureWatch* w, Display* d, int32_t width, int32_t height) {
    Window created = None;
    std::unique_lock lock(w->mutex);
    while (!w->wake.wait_for(lock, exposure_patience, [w] { return w->open_returned; })) {
        lock.unlock();
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            const XCreateWindowEvent& c = event.xcreatewindow;
            if (event.type == CreateNotify && c.parent == DefaultRootWindow(d) && c.width == width &&
                c.height == height)
                created = c.window;
        }
        if (created != None) send_exposure(d, created, width, height);
        lock.lock();
    }
}

}  // namespace

void install_x_handlers() {
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_lost);
}

void* probe_x_server() {
    for (int attempt = 0; attempt < probe_attempts; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XSetIOErrorExitHandler(display, go_on_without_probe, nullptr);
            probe_display = display;
            return display;
        }
        sleep_us(probe_interval_us);
    }
    return nullptr;
}

void release_x_probe(void* probe) {
    if (probe == nullptr) return;
    XCloseDisplay(static_cast<Display*>(probe));
    probe_display = nullptr;
}

ScreenSize screen_size(void* probe) {
    Display* d = static_cast<Display*>(probe);
    return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

void start_exposure_watch(void* probe, int32_t width, int32_t height) {
    Display* d = static_cast<Display*>(probe);
    if (d == nullptr || watch != nullptr) return;
    // Selected before g2 creates its window, so that its creation is reported.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    watch = new ExposureWatch;
    watch->thread = std::thread(watch_exposure, watch, d, width, height);
}

void stop_exposure_watch() {
    if (watch == nullptr) return;
    {
        std::lock_guard lock(watch->mutex);
        watch->open_returned = true;
    }
    watch->wake.notify_one();
    watch->thread.join();
    delete watch;
    watch = nullptr;
}

void collect_x_errors() {
    collecting = true;
    collected_code = 0;
}

std::string window_error(int dev) {
    Display* d = handles_of(dev).display;
    if (d != nullptr) XSync(d, False);
    if (collected_code == 0) return "";
    char text[96] = "";
    if (d != nullptr) XGetErrorText(d, collected_code, text, sizeof text);
    return text;
}

void end_collecting_x_errors() { collecting = false; }

void quiet_window_copies(int dev) {
    const WindowHandles h = handles_of(dev);
    if (h.display == nullptr || h.gc == nullptr) return;
    XSetGraphicsExposures(h.display, *h.gc, False);
}

void hide_window(int dev) {
    const WindowHandles h = handles_of(dev);
    if (h.display == nullptr || h.window == None) return;
    XUnmapWindow(h.display, h.window);
    XFlush(h.display);
}

void show_window(int dev) {
    const WindowHandles h = handles_of(dev);
    if (h.display == nullptr || h.window == None) return;
    XMapRaised(h.display, h.window);
    XFlush(h.display);
}

void enable_close_button(int dev) {
    const WindowHandles h = handles_of(dev);
    if (h.display == nullptr || h.window == None) return;
    wm_protocols = XInternAtom(h.display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(h.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(h.display, h.window, &wm_delete_window, 1);
}

bool close_requested(int dev) {
    const WindowHandles h = handles_of(dev);
    if (h.display == nullptr || h.window == None || wm_delete_window == None) return false;
    XEvent event;
    while (XCheckTypedWindowEvent(h.display, h.window, ClientMessage, &event))
        if (event.xclient.message_type == wm_protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window)
            return true;
    return false;
}
