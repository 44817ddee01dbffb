// Drawing styles. The window is black and the page white, so the contrast and label styles give
// each device its own pen; the shared colours go through plot_vd to both at once.
#include "render/styles.h"

#include <g2.h>

#include <iterator>

#include "run/state.h"

namespace {

struct Style {
    bool per_device;   // pens set on x11_dev and eps_dev one by one, else once on plot_vd
    int window_pen;    // basic-palette pen on the window (and on the page when shared)
    int eps_pen;       // basic-palette pen on the EPS page
    double eps_width;  // EPS line width, points; 0 is the thinnest line the printer can draw
};

constexpr Style styles[] = {
    {true, 0, 1, 0.0},     // 0 contrast: white / black
    {true, 1, 0, 0.0},     // 1 label text: black / white
    {false, 3, 3, 0.0},    // 2 axes: blue
    {true, 9, 21, 0.5},    // 3 path: cyan / magenta
    {true, 25, 22, 0.5},   // 4 flow line: yellow / orange
    {false, 7, 7, 0.5},    // 5 zero: green
    {false, 19, 19, 0.5},  // 6 non-finite: red
};
static_assert(std::size(styles) == style_non_finite + 1);

}  // namespace

void select_style(StyleCode code) {
    if (code < 0 || code >= static_cast<StyleCode>(std::size(styles))) return;
    const Style& s = styles[code];
    if (s.per_device) {
        g2_pen(x11_dev, s.window_pen);
        g2_pen(eps_dev, s.eps_pen);
    } else {
        g2_pen(plot_vd, s.window_pen);
    }
    g2_set_line_width(eps_dev, s.eps_width);
}

void select_window_style(StyleCode code) {
    if (code < 0 || code >= static_cast<StyleCode>(std::size(styles))) return;
    g2_pen(x11_dev, styles[code].window_pen);
}
