// The panel's window: FLTK widgets at the places panel/layout.h gives, and nothing else.
//
// The view shows what it is told (show_controls, show_status, ...) and reports what the
// person does as an Action to the one handler the program installs; it reads the controls
// back as ControlValues. A slider writes its value into its text field before it reports, so
// the text fields always hold the picture the controls describe. No file, no plotter here.
#pragma once

#include <string>
#include <vector>

#include "panel/model.h"

enum class Action {
    controls_changed,  // a control moved
    text_entered,      // Enter in a text field: take it and draw at once
    draw,              // the Draw button, or Enter elsewhere
    draw_anyway,       // draw a picture over the glyph limit
    live_toggled,
    zoom_in, zoom_out, pan_left, pan_right, pan_up, pan_down, reset_view,
    preset,            // detail: the index into presets
    reset_picture,
    start, stop, export_picture, quit,
};

using ActionHandler = void (*)(Action action, int detail);

// Creates the window and its widgets (not shown yet). `dir` goes into the title.
void build_panel(ActionHandler handler, const std::string& dir);
void show_panel(int x, int y, int argc, char** argv);

ControlValues read_controls();
bool live_on();

// Sets every control to `c`, and the sliders as show_sliders does.
void show_controls(const ControlValues& c, const ParamSet& p);

// Sets the sliders to the values of `p` (the picture in force) and their ranges to its view.
void show_sliders(const ParamSet& p);

// Greys out the coefficients the function does not take.
void show_coefficients(CoefficientUse use);

enum class StatusKind { info, problem };
void show_status(const std::string& text, StatusKind kind);

// Marks the control holding a refused value (Control::none: marks nothing).
void mark_control(Control at);

// Stop only while a plotter runs; Draw anyway only for a picture over the glyph limit.
void show_plotter(bool running, bool over_limit);

// The table beside the picture: one line per row.
void show_explain(const std::vector<std::string>& lines);

// Asks for the file to export to; "" when the person cancels.
std::string choose_export_file(const std::string& suggestion);
