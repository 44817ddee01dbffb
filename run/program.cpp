// The main program's actions: start-up, the re-read and the dispatch of action codes.
#include "run/program.h"

#include <g2.h>

#include "field/field.h"
#include "render/devices.h"
#include "render/geometry.h"
#include "render/glyphs.h"
#include "render/plot.h"
#include "render/styles.h"
#include "run/params.h"
#include "run/requests.h"
#include "run/state.h"

namespace {

// The values the open window was built from. The window is rebuilt only when one of them
// changes, so a redraw of the same view clears the window instead of making it flicker.
// screen_left is left out on purpose: moving the window alone is not worth rebuilding it.
struct WindowBasis {
    float x_min, x_max, y_min, y_max;
    int32_t screen_width, window_top, window_height;
};
WindowBasis window_basis{};

WindowBasis basis_of(const ParamSet& p) {
    return {p.x_min, p.x_max, p.y_min, p.y_max, p.screen_width, p.window_top, p.window_height};
}

// Exact comparison as numbers: NaN differs from everything, 0.0 equals -0.0.
bool same_basis(const WindowBasis& a, const WindowBasis& b) {
    return a.x_min == b.x_min && a.x_max == b.x_max && a.y_min == b.y_min && a.y_max == b.y_max &&
           a.screen_width == b.screen_width && a.window_top == b.window_top && a.window_height == b.window_height;
}

// False while the picture in force was cut short by a request from outside; a file that then
// turns out unusable has it drawn again whole, so that it is left as it was meant to be.
bool picture_whole = true;

void draw_picture() {
    work_begins();
    picture_whole = draw_plot();
}

void redraw_if_cut_short() {
    if (picture_whole) return;
    g2_clear(plot_vd);
    reopen_eps();
    draw_picture();
}

}  // namespace

void start_up() {
    for (;;) {
        wait_to_open();
        ParamSet next;
        if (!read_params(next)) continue;
        put_in_force(next);  // nothing is drawn yet; should its window fail, the next file replaces it
        const std::string why = open_devices();
        if (why.empty()) break;
        report_unusable(why);
    }
    window_basis = basis_of(params);
    draw_picture();
}

void reread() {
    ParamSet next;
    // An unusable file, or one whose window cannot be made, leaves the picture as it is.
    if (!read_params(next)) {
        redraw_if_cut_short();
        return;
    }
    const WindowBasis basis = basis_of(next);
    if (same_basis(basis, window_basis)) {
        g2_clear(plot_vd);
    } else {
        PlotGeometry next_geometry;
        derive_geometry(next, next_geometry);
        const std::string why = replace_window(next_geometry);
        if (!why.empty()) {
            report_unusable(why);
            redraw_if_cut_short();
            return;
        }
        window_basis = basis;
    }
    put_in_force(next);
    reopen_eps();
    draw_picture();
}

void vector_at_pointer() {
    select_style(style_contrast);
    const FieldSample sample = eval_field(pointer.x, pointer.y);
    draw_glyph(pointer.x, pointer.y, sample);
    flush_plot();
}

void carry_out(ActionCode code) {
    work_begins();
    for (const Action& a : actions)
        if (a.code == code) {
            a.carry_out(code);
            return;
        }
}
