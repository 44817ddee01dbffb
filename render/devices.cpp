// The three g2 devices. Everything meant for both outputs is drawn once on plot_vd, which
// forwards it to the window and the EPS file; plot_vd keeps g2's auto-flush so the picture
// grows glyph by glyph, while the physical devices flush only when plot_vd does.
#include "render/devices.h"

#include <g2.h>
#include <g2_PS.h>
#include <g2_X11.h>

#include "render/eps_file.h"
#include "render/x_server.h"
#include "run/ending.h"
#include "run/files.h"
#include "run/state.h"

namespace {

// Pen 1 is black and pen 0 white in g2's basic palette.
constexpr int black_pen = 1;
constexpr int white_pen = 0;

void set_up(int dev, int background, const PlotGeometry& g) {
    g2_allocate_basic_colors(dev);
    g2_set_background(dev, background);
    g2_set_coordinate_system(dev, g.origin_x, g.origin_y, g.scale_x, g.scale_y);
    g2_set_auto_flush(dev, 0);
    g2_set_font_size(dev, g.label_font_size);
}

// The window for `g`, set up but not attached, or -1 with `why` saying why it cannot be made.
// A window it is to replace (`old`, -1 for none) steps aside while the new one opens, so that
// two never show at once, and comes back should the new one be refused.
int open_window(const PlotGeometry& g, std::string& why, int old) {
    void* probe = probe_x_server();
    if (probe == nullptr) end_program(exit_x_lost, "cannot connect to the X server");
    const ScreenSize screen = screen_size(probe);
    why = visibility_problem(g, screen.width, screen.height).why;
    if (!why.empty()) {
        release_x_probe(probe);
        return -1;
    }
    // g2 takes writable strings. An empty icon of 1x1 keeps g2 from reading a bitmap file.
    char name[] = "COMPLEX PLANE";
    char icon_name[] = "";
    char icon_data[] = "";
    if (old >= 0) hide_window(old);
    collect_x_errors();
    start_exposure_watch(probe, g.window_width, g.window_height);
    const int dev = g2_open_X11X(g.window_width, g.window_height, g.window_x, g.window_y, name, icon_name, icon_data,
                                 1, 1);
    stop_exposure_watch();
    release_x_probe(probe);
    quiet_window_copies(dev);
    enable_close_button(dev);
    set_up(dev, black_pen, g);
    const std::string refused = window_error(dev);
    if (!refused.empty()) {
        g2_close(dev);  // its own errors are collected too
        why = "the X server cannot make a window of " + std::to_string(g.window_width) + " x " +
              std::to_string(g.window_height) + " pixels: " + refused;
        if (old >= 0) {
            show_window(old);
            g2_flush(old);  // its picture again, should the server not have kept it
        }
    }
    end_collecting_x_errors();
    return refused.empty() ? dev : -1;
}

}  // namespace

std::string open_devices() {
    plot_vd = g2_open_vd();
    std::string why;
    const int window = open_window(geometry, why, -1);
    if (window < 0) {
        g2_close(plot_vd);
        return why;
    }
    x11_dev = window;
    g2_attach(plot_vd, x11_dev);
    open_eps();
    devices_open = true;
    return "";
}

void open_eps() {
    // g2 writes into a private file; eps_file.cpp passes it on to zquiver.eps.
    eps_dev = g2_open_EPSF_CLIP(begin_eps_picture(), geometry.window_width, geometry.window_height);
    set_up(eps_dev, white_pen, geometry);
    g2_attach(plot_vd, eps_dev);
}

std::string replace_window(const PlotGeometry& g) {
    std::string why;
    const int window = open_window(g, why, x11_dev);
    if (window < 0) return why;
    g2_detach(plot_vd, x11_dev);
    g2_close(x11_dev);
    x11_dev = window;
    g2_attach(plot_vd, x11_dev);
    return "";
}

void reopen_eps() {
    g2_detach(plot_vd, eps_dev);
    g2_close(eps_dev);
    end_eps_picture();
    open_eps();
}

void close_devices() {
    if (!devices_open) return;
    finish_eps();
    g2_detach(plot_vd, x11_dev);
    g2_close(x11_dev);
    g2_close(plot_vd);
    devices_open = false;
}

void finish_eps() {
    if (!devices_open) return;
    g2_save(eps_dev);
    g2_detach(plot_vd, eps_dev);
    g2_close(eps_dev);
    end_eps_picture();
}

void flush_plot() {
    g2_flush(plot_vd);
    pass_eps_output();
}
