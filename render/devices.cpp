// The three g2 devices. Everything meant for both outputs is drawn once on plot_vd, which
// forwards it to the window and the EPS file; plot_vd keeps g2's auto-flush so the picture
// grows glyph by glyph, while the physical devices flush only when plot_vd does.
#include "render/devices.h"

#include <g2.h>
#include <g2_PS.h>
#include <g2_X11.h>

#include "render/geometry.h"
#include "render/x_server.h"
#include "run/files.h"
#include "run/state.h"

namespace {

// Pen 1 is black and pen 0 white in g2's basic palette.
constexpr int black_pen = 1;
constexpr int white_pen = 0;

void set_up(int dev, int background) {
    g2_allocate_basic_colors(dev);
    g2_set_background(dev, background);
    g2_set_coordinate_system(dev, geometry.origin_x, geometry.origin_y, geometry.scale_x, geometry.scale_y);
    g2_set_auto_flush(dev, 0);
    g2_set_font_size(dev, geometry.label_font_size);
    g2_attach(plot_vd, dev);
}

}  // namespace

void open_devices() {
    plot_vd = g2_open_vd();
    open_window();
    open_eps();
    devices_open = true;
}

void open_window() {
    // g2 takes writable strings. An empty icon of 1x1 keeps g2 from reading a bitmap file.
    char name[] = "COMPLEX PLANE";
    char icon_name[] = "";
    char icon_data[] = "";
    void* probe = probe_x_server();
    x11_dev = g2_open_X11X(geometry.window_width, geometry.window_height, geometry.window_x, geometry.window_y,
                           name, icon_name, icon_data, 1, 1);
    release_x_probe(probe);
    quiet_window_copies(x11_dev);
    set_up(x11_dev, black_pen);
}

void open_eps() {
    eps_dev = g2_open_EPSF_CLIP(eps_file_name, geometry.window_width, geometry.window_height);
    set_up(eps_dev, white_pen);
}

void reopen_window() {
    g2_detach(plot_vd, x11_dev);
    g2_close(x11_dev);
    open_window();
}

void reopen_eps() {
    g2_detach(plot_vd, eps_dev);
    g2_close(eps_dev);
    open_eps();
}

void close_devices() {
    if (!devices_open) return;
    g2_save(eps_dev);
    g2_detach(plot_vd, x11_dev);
    g2_detach(plot_vd, eps_dev);
    g2_close(x11_dev);
    g2_close(eps_dev);
    g2_close(plot_vd);
    devices_open = false;
}

void finish_eps() {
    if (!devices_open) return;
    g2_save(eps_dev);
    g2_detach(plot_vd, eps_dev);
    g2_close(eps_dev);
}
