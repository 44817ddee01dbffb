// The window's dealings with a real X server that the plotter's own runs cannot reach: g2's
// window open waits for an exposure, and the plotter refuses every window the screen would not
// show before it asks g2 for one, so the watch that ends such a wait is tried here directly.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <stdlib.h>

#include "render/x_server.h"
#include "tests/support/e2e_fixture.h"

namespace {

TEST(XServer, ExposureWatchEndsTheWaitOfAWindowNeverShown) {
    const std::string& display = e2e::display_name();
    ASSERT_FALSE(display.empty());
    setenv("DISPLAY", display.c_str(), 1);
    void* probe = probe_x_server();
    ASSERT_NE(probe, nullptr);
    start_exposure_watch(probe, 300, 200);

    // A window made as g2 makes it, but wholly off the screen: the server never exposes it.
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask;
    const Window window = XCreateWindow(d, DefaultRootWindow(d), -5000, -5000, 300, 200, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWEventMask, &attributes);
    XMapRaised(d, window);
    XEvent event;
    const bool exposed = e2e::wait_until([&] { return XCheckWindowEvent(d, window, ExposureMask, &event) != 0; });
    stop_exposure_watch();
    release_x_probe(probe);
    EXPECT_TRUE(exposed) << "the window waits for its exposure for ever";
    XCloseDisplay(d);
}

}  // namespace
