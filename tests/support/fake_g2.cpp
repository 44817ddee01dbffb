// The recording g2 and the recording sleep; see fake_g2.h.
#include "tests/support/fake_g2.h"

#include <g2.h>
#include <g2_PS.h>
#include <g2_X11.h>

#include <algorithm>
#include <set>

#include "run/sleep.h"

namespace fake_g2 {

// Every recorded call in call order, from every device and from sleep_us; only reset() empties it.
std::vector<G2Call> log;
std::deque<PointerSample> pointer_script;
// Device numbers handed out by an open call and not yet passed to g2_close.
static std::set<int> open_devices;
// The sample g2_query_pointer repeats once the script runs dry; (0, 0) with no buttons until a
// sample is popped.
static PointerSample last_pointer{0, 0, 0};

// Restores all shared state, so the next open call gets device 0 again.
void reset() {
    log.clear();
    pointer_script.clear();
    open_devices.clear();
    last_pointer = {0, 0, 0};
}

// Returns copies in log order; an unknown name gives an empty vector.
std::vector<G2Call> calls(const std::string& name) {
    std::vector<G2Call> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out), [&](const G2Call& c) { return c.name == name; });
    return out;
}

int count(const std::string& name) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const G2Call& c) { return c.name == name; }));
}

// A space goes only between names, so an empty log gives an empty string and one call gives its
// bare name.
std::string names() {
    std::string out;
    for (const G2Call& c : log) out += (out.empty() ? "" : " ") + c.name;
    return out;
}

// Takes the lowest number not in open_devices: with 0 and 2 open, the loop skips 0 and returns 1.
// A null text is logged as an empty string.
static int open_device(const char* name, std::vector<double> args, const char* text) {
    int dev = 0;
    while (open_devices.count(dev)) ++dev;
    open_devices.insert(dev);
    log.push_back({name, dev, std::move(args), text ? text : ""});
    return dev;
}

// Only appends to the log; the device table is left as it is.
static void record(const char* name, int dev, std::vector<double> args = {}, const char* text = nullptr) {
    log.push_back({name, dev, std::move(args), text ? text : ""});
}

}  // namespace fake_g2

using fake_g2::record;

// Sleeps not at all; device -1 marks a call with no device.
void sleep_us(int microseconds) { record("sleep_us", -1, {double(microseconds)}); }

extern "C" {

int g2_open_vd(void) { return fake_g2::open_device("g2_open_vd", {}, nullptr); }

// The icon name and icon data are dropped; args hold width, height, x, y, icon width, icon height,
// and the window name goes to text.
int g2_open_X11X(int width, int height, int x, int y, char* window_name, char* icon_name, char* icon_data,
                 int icon_width, int icon_height) {
    (void)icon_name;
    (void)icon_data;
    return fake_g2::open_device("g2_open_X11X",
                                {double(width), double(height), double(x), double(y), double(icon_width),
                                 double(icon_height)},
                                window_name);
}

int g2_open_EPSF_CLIP(const char* file_name, long width, long height) {
    return fake_g2::open_device("g2_open_EPSF_CLIP", {double(width), double(height)}, file_name);
}

// The virtual device is logged as the device and the attached one as the only argument.
void g2_attach(int vd_dev, int dev) { record("g2_attach", vd_dev, {double(dev)}); }
void g2_detach(int vd_dev, int dev) { record("g2_detach", vd_dev, {double(dev)}); }
// Freeing the number first lets the next open call reuse it.
void g2_close(int dev) {
    fake_g2::open_devices.erase(dev);
    record("g2_close", dev);
}
void g2_set_auto_flush(int dev, int on_off) { record("g2_set_auto_flush", dev, {double(on_off)}); }
void g2_flush(int dev) { record("g2_flush", dev); }
void g2_save(int dev) { record("g2_save", dev); }
void g2_set_coordinate_system(int dev, double x_origin, double y_origin, double x_mul, double y_mul) {
    record("g2_set_coordinate_system", dev, {x_origin, y_origin, x_mul, y_mul});
}
void g2_pen(int dev, int color) { record("g2_pen", dev, {double(color)}); }
void g2_set_font_size(int dev, double size) { record("g2_set_font_size", dev, {size}); }
void g2_set_line_width(int dev, double w) { record("g2_set_line_width", dev, {w}); }
void g2_allocate_basic_colors(int dev) { record("g2_allocate_basic_colors", dev); }
void g2_clear(int dev) { record("g2_clear", dev); }
void g2_set_background(int dev, int color) { record("g2_set_background", dev, {double(color)}); }
void g2_move(int dev, double x, double y) { record("g2_move", dev, {x, y}); }
void g2_plot(int dev, double x, double y) { record("g2_plot", dev, {x, y}); }
void g2_line(int dev, double x1, double y1, double x2, double y2) { record("g2_line", dev, {x1, y1, x2, y2}); }
void g2_line_to(int dev, double x, double y) { record("g2_line_to", dev, {x, y}); }
void g2_filled_triangle(int dev, double x1, double y1, double x2, double y2, double x3, double y3) {
    record("g2_filled_triangle", dev, {x1, y1, x2, y2, x3, y3});
}
void g2_filled_rectangle(int dev, double x1, double y1, double x2, double y2) {
    record("g2_filled_rectangle", dev, {x1, y1, x2, y2});
}
void g2_filled_circle(int dev, double x, double y, double r) { record("g2_filled_circle", dev, {x, y, r}); }
void g2_string(int dev, double x, double y, const char* text) { record("g2_string", dev, {x, y}, text); }

// Each call consumes at most one scripted sample, and the logged arguments are the values handed
// back to the caller.
void g2_query_pointer(int dev, double* x, double* y, unsigned int* button) {
    if (!fake_g2::pointer_script.empty()) {
        fake_g2::last_pointer = fake_g2::pointer_script.front();
        fake_g2::pointer_script.pop_front();
    }
    *x = fake_g2::last_pointer.x;
    *y = fake_g2::last_pointer.y;
    *button = fake_g2::last_pointer.buttons;
    record("g2_query_pointer", dev, {*x, *y, double(*button)});
}

}  // extern "C"
