// The panel's model: what its controls mean, without a window.
//
// The controls hold a picture: choices as numbers, typed values as text. compose_controls
// turns them into the parameter set the plotter is sent, through the front-end's own readers
// and its check, so a value the panel refuses is one zquiver-ctl refuses, with the same words.
// The live sending is a small state machine driven by a clock the caller passes in
// (live_step), so its timing is tested without waiting. Nothing here touches a file, a
// process or a widget; start reading at compose_controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/param_file.h"

// The controls that hold a value of the picture; a refused value marks one of them.
enum class Control { none, function, coef_a, coef_b, shift, power_n, representation, sampling, step, dot_radius, view, axes, height };

// What the controls show: the choices as numbers, the typed values as the person typed them.
struct ControlValues {
    int32_t function_id = 0;
    std::string coef_a, coef_b, shift;      // complex numbers: "0.16", "1+2i", "-0.5i"
    int32_t power_n = 0;
    int32_t representation = 0;
    int32_t sampling_mode = 0;
    std::string grid_step, dot_radius;      // plane units
    std::string x_min, x_max, y_min, y_max; // the view's edges, plane units
    std::string axis_x, axis_y;             // where the axes cross, plane units
    int32_t window_height = 0;              // pixels
};

// The controls that show `p`, each real in the shortest spelling that reads back to its bits.
ControlValues controls_of(const ParamSet& p);

struct Composed {
    ParamSet picture{};          // the picture the controls describe; meaningful when sendable
    std::string problem;         // "" or the message zquiver-ctl gives for the value at fault
    Control at = Control::none;  // the control holding that value
    bool over_limit = false;     // the only problem: more glyphs than the limit, or a window larger than
                                 // the screen; drawable when confirmed
    bool sendable() const { return problem.empty(); }
};

// The picture `c` describes on top of `base` (which gives the window's placement), checked
// as zquiver-ctl checks it, on a screen of `screen_width` x `screen_height` pixels (0: not
// known); `force` accepts a sampling over the glyph limit and a window the screen cannot show
// whole. keep_running is 1.
Composed compose_controls(const ControlValues& c, const ParamSet& base, bool force, int screen_width = 0,
                          int screen_height = 0);

// The control an option name in a message stands for: "--view: ..." marks the view.
Control control_of_message(const std::string& message);

// What the lists show: the formula of catalogue function 1..11, the presets' names and what
// each one shows (index 0 .. preset_total() - 1). nullptr out of range.
const char* function_label(int32_t function_id);
int preset_total();
const char* preset_label(int index);
const char* preset_lesson(int index);

// Which coefficients the chosen function takes besides A (the front-end's own rule).
struct CoefficientUse {
    bool coef_b = false, shift = false, power_n = false;
};
CoefficientUse coefficients_used(int32_t function_id);

// ---------------------------------------------------------------------------------------------
// Sliders. A slider moves over positions; these say which value a position stands for.

struct SliderRange {
    double min = 0, max = 1, step = 0;  // positions; step 0 is continuous
};

// The real and imaginary parts of A, B and S.
constexpr SliderRange coefficient_slider{-3.0, 3.0, 0.01};

// The text of a complex number with its real or imaginary part set to `value` (a slider's
// position), the other part kept from `text`, or 0 when `text` does not read.
std::string with_part(const std::string& text, bool imaginary, double value);

// The grid step moves on a logarithmic scale (position = log10 of the step), from a
// hundredth of the view's mean side (about 10,000 glyphs on a grid) to half of it.
SliderRange step_slider(const ParamSet& p);
double step_position(float step);
float step_at(double position);  // rounded to two significant digits

// The dot radius, from 0 to a sixteenth of the view's mean side.
SliderRange dot_slider(const ParamSet& p);
float dot_at(double position);  // rounded to two significant digits

// The window height in pixels, and n.
constexpr SliderRange height_spinner{100, 2000, 20};
constexpr SliderRange power_spinner{-9, 9, 1};

// ---------------------------------------------------------------------------------------------
// The view buttons. Each returns `p` with a new view; the step and the dot radius follow the
// zoom, so the picture keeps its number of glyphs and its look.

ParamSet zoomed(const ParamSet& p, float factor);  // factor 0.5: zoom in by 2 about the centre
ParamSet panned(const ParamSet& p, int right, int up);  // by a quarter of the view per unit
ParamSet with_preset_view(const ParamSet& p, const std::string& preset);  // the preset's view and axes

// The preset's picture over `p` (the window stays), as zquiver-ctl plot --preset composes it.
ParamSet with_preset(const ParamSet& p, const std::string& preset);

// ---------------------------------------------------------------------------------------------
// Live sending. The plotter draws glyph by glyph and reads the next file only when it has
// finished; it deletes the file it read by name. So the panel never writes while its previous
// file is still there ("in flight"): a file renamed over an unread one could be deleted unread
// by a plotter that had just opened the old one. While a file is in flight, changes only mark
// the picture pending; the newest pending picture goes out as soon as the file is taken. The
// plotter never has more than one picture waiting behind the one it draws, and a drag costs at
// most one file per drawing, and at most one per min_send_gap_ms.

constexpr int64_t min_send_gap_ms = 50;  // between two live sends, milliseconds

struct LiveState {
    bool pending = false;      // the controls hold a picture not sent yet
    bool urgent = false;       // Draw was pressed: no waiting for the gap
    bool sent_any = false;     // last_sent_ms is meaningful
    int64_t last_sent_ms = 0;  // when the last file was written, by the caller's clock
};

// A control moved (with live drawing on), or Draw was pressed (urgent).
void note_change(LiveState& s, bool urgent);

// At `now_ms`, with `in_flight` telling whether the last file written is still there: true
// when the caller must write the picture now.
bool live_step(LiveState& s, int64_t now_ms, bool in_flight);

// ---------------------------------------------------------------------------------------------
// Status texts

// "A/(z^n - B): 529 glyphs, Polya field of unit length on a grid of step 0.2" and the like.
std::string status_drawing(const ParamSet& p);

// The mathematics beside the picture: the explain library's table of the zeros, poles,
// residues and predicted loop integrals of `p`'s function in its view, a line each: the table
// zquiver-ctl explain prints, less its first line (the function, which the status line shows).
std::vector<std::string> explanation_lines(const ParamSet& p);

// ---------------------------------------------------------------------------------------------
// Placement: the panel to the left of the plot window, tops aligned, inside the screen.

struct Placement {
    int x = 0, y = 0;
};
Placement panel_placement(const ParamSet& p, int panel_width, int panel_height, int screen_width, int screen_height);
