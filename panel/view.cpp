// The panel's FLTK widgets: built once from panel/layout.h, filled from the model, and
// reporting every change as one Action to the handler the program installed.
//
// Widgets are created in reading order (the left column top to bottom, then the right
// column, then the actions), which is also the order Tab walks them in.
#include "panel/view.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Spinner.H>

#include <cmath>
#include <cstdint>
#include <string>

#include "panel/layout.h"

namespace {

// Every widget the view reads or changes; written once by build_panel.
struct Widgets {
    // Filled in by build_panel, which must run before any other function here: each of them
    // dereferences these pointers without checking them.
    Fl_Double_Window* window = nullptr;
    Fl_Hold_Browser* functions = nullptr;
    Fl_Input* coef_text[3] = {};  // A, B, S
    // Indexed by the same row as coef_text (0 A, 1 B, 2 S); on_coefficient_slider finds its text
    // field from that row.
    Fl_Slider* coef_re[3] = {};
    Fl_Slider* coef_im[3] = {};
    Fl_Spinner* power_n = nullptr;
    Fl_Choice* representation = nullptr;
    Fl_Choice* sampling = nullptr;
    Fl_Input* step_text = nullptr;
    Fl_Slider* step_slider = nullptr;
    Fl_Input* dot_text = nullptr;
    Fl_Slider* dot_slider = nullptr;
    Fl_Input* view[4] = {};  // x_min, x_max, y_min, y_max
    Fl_Input* axes[2] = {};  // x, y
    Fl_Spinner* window_height = nullptr;
    Fl_Menu_Button* presets = nullptr;
    Fl_Check_Button* live = nullptr;
    Fl_Return_Button* draw = nullptr;
    Fl_Button* draw_anyway = nullptr;
    Fl_Button* start = nullptr;
    Fl_Button* stop = nullptr;
    Fl_Box* status = nullptr;
    Fl_Browser* explain = nullptr;
};
// A single file-scope set of widgets, so this view serves one panel window at a time.
Widgets w;
// Stays null until build_panel installs it; report drops every action while it is null.
ActionHandler handler = nullptr;
std::string title;        // the window's title, kept alive for FLTK
// Created on the first request and then only shown and hidden, never deleted, so a second request
// reuses the same window.
Fl_Window* help = nullptr;  // the mouse table, built when first asked for

// Background of the control that mark_control points at; problem_colour is used for the status
// text and for a marked spinner's digits.
const Fl_Color marked_colour = fl_rgb_color(255, 200, 200);
const Fl_Color problem_colour = fl_rgb_color(160, 0, 0);

// Row order A, B, S, the same order as coef_text, coef_re, coef_im and the text arrays in
// read_controls and show_controls.
constexpr const char* coefficient_names[3] = {"A", "B", "S"};

// The representations in the order of their numbers in the file, as the plot shows them.
constexpr const char* representation_labels[] = {
    "w", "conjugate of w (Polya field)", "w with swapped parts", "unit w", "unit conjugate (Polya)",
    "unit swapped",
};
// Keeps the list in step with show_controls, which accepts only representations 0 to 5 as choice
// indices.
static_assert(std::size(representation_labels) == 6, "one label per representation 0..5");

// The samplings as listed: grid, rings, random, none; the file numbers them 1, 2, 3, 0.
constexpr const char* sampling_labels[] = {"square grid", "rings around 0", "random points", "none (axes only)"};
// Maps a listed item to the file's number, for example item 0 (square grid) to 1, item 2 (random
// points) to 3, and item 3 (none) to (3 + 1) % 4 = 0.
int32_t sampling_of_item(int item) { return (item + 1) % 4; }
// The reverse mapping; mode 2 gives item 1, and 0 or any number outside 1 to 3 shows item 3, none.
int item_of_sampling(int32_t mode) { return mode >= 1 && mode <= 3 ? mode - 1 : 3; }

// `detail` is 0 except for presets, where it carries the menu index.
void report(Action action, int detail = 0) {
    if (handler != nullptr) handler(action, detail);
}

// One callback for the widgets that only report; the action is their user data.
void on_action(Fl_Widget*, void* action) { report(static_cast<Action>(reinterpret_cast<intptr_t>(action))); }
// Packs an Action into FLTK's void* user data through intptr_t; on_action unpacks it the same way,
// so the value survives the round trip.
void* action_data(Action action) { return reinterpret_cast<void*>(static_cast<intptr_t>(action)); }

// For widgets whose value is read later by read_controls, so only the fact of a change is
// reported.
void on_changed(Fl_Widget*, void*) { report(Action::controls_changed); }

// Text fields report when left changed, and on Enter, which also draws.
void on_text(Fl_Widget*, void*) {
    // The callback cannot tell why it ran, so it asks FLTK for the current event: a key event with
    // either Enter key is an entry, anything else (such as leaving the field) a plain change.
    const bool enter = Fl::event() == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter);
    report(enter ? Action::text_entered : Action::controls_changed);
}

// A coefficient's slider: user data is 2 * row + (imaginary ? 1 : 0).
void on_coefficient_slider(Fl_Widget* widget, void* data) {
    // Decodes the user data set in build_coefficient_group: for example 3 gives row 3 / 2 = 1 (B)
    // and 3 % 2 = 1, the imaginary part.
    const int which = static_cast<int>(reinterpret_cast<intptr_t>(data));
    Fl_Input* text = w.coef_text[which / 2];
    // Only one part of the field's text is rewritten: with_part gets the current text, which part
    // and the slider's value, and its result replaces the text, so the field and not the slider
    // stays the source read_controls uses.
    text->value(with_part(text->value(), which % 2 == 1, static_cast<Fl_Slider*>(widget)->value()).c_str());
    report(Action::controls_changed);
}

void on_step_slider(Fl_Widget*, void*) {
    // The step slider holds a position, not the step: step_at turns it into a step, and
    // show_sliders sets it back with step_position, written from "0" so the field gets only a real
    // value.
    w.step_text->value(with_part("0", false, step_at(w.step_slider->value())).c_str());
    report(Action::controls_changed);
}

void on_dot_slider(Fl_Widget*, void*) {
    // Unlike the step slider, this slider's value is the radius itself, as show_sliders sets it
    // straight from p.dot_radius.
    w.dot_text->value(with_part("0", false, dot_at(w.dot_slider->value())).c_str());
    report(Action::controls_changed);
}

void on_preset(Fl_Widget* widget, void*) {
    // The index of the chosen item, which is the preset index the menu was filled with in
    // build_picture_group; -1 means nothing was picked and reports nothing.
    const int index = static_cast<Fl_Menu_Button*>(widget)->value();
    if (index >= 0) report(Action::preset, index);
}

// The window's close box and Escape: Escape alone does not close a panel in the middle of a lesson.
void on_close(Fl_Widget*, void*) {
    // FLTK calls a window's callback both for the close box and for Escape, and Escape arrives as
    // a shortcut event; every other close is reported as quit rather than hiding the window here.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    report(Action::quit);
}

// Shown by Fl_Help_View, which renders this HTML subset with its headings and bordered tables.
const char* mouse_help =
    "<h3>The mouse in the plot window</h3>"
    "<table border=1 cellpadding=3>"
    "<tr><th>press</th><th>what it does</th></tr>"
    "<tr><td>button 1</td><td>draws the vector at the pointer</td></tr>"
    "<tr><td>button 1 + Shift / + Control (held)</td><td>paints vectors along the pointer's path, every 50 ms / "
    "500 ms</td></tr>"
    "<tr><td>button 2 (drag)</td><td>draws a path and shows the line integral of the drawn field along it; Shift "
    "still held at the release closes the path</td></tr>"
    "<tr><td>button 3</td><td>traces the flow line through the pointer, forwards and backwards</td></tr>"
    "<tr><td>button 3 + Shift / + Control</td><td>forwards only / backwards only</td></tr>"
    "<tr><td>button 3 + Shift + Control (held)</td><td>keeps tracing flow lines at the pointer</td></tr>"
    "<tr><td>button 2 + Control</td><td>traces a flow line and shows the integral along it</td></tr>"
    "</table>"
    "<p>The pointer's plane coordinates are shown in the window's top-left corner.</p>"
    "<h3>The panel's keys</h3>"
    "<table border=1 cellpadding=3>"
    "<tr><td>Enter</td><td>draws the picture now</td></tr>"
    "<tr><td>Tab, Shift+Tab</td><td>the next or previous control</td></tr>"
    "<tr><td>Up, Down</td><td>the next function in the list; the next value of n or the height</td></tr>"
    "<tr><td>Ctrl+Q</td><td>quits (a plotter the panel started stops with it)</td></tr>"
    "</table>";

void on_help(Fl_Widget*, void*) {
    if (help == nullptr) {
        help = new Fl_Window(560, 420, "zquiver: the mouse in the plot window");
        Fl_Help_View* text = new Fl_Help_View(0, 0, 560, 420);
        text->value(mouse_help);
        // The text follows the window's size when the reader resizes it.
        help->resizable(text);
        help->end();
    }
    help->show();
}

void on_about(Fl_Widget*, void*) {
    // The title applies to the message box that follows.
    fl_message_title("About zquiver-panel");
    fl_message("zquiver-panel: controls for the zquiver plotter of complex functions.\n"
               "It writes the plotter's parameter file as zquiver-ctl does and shares its remembered picture.");
}

// Opens a group that collects every widget created after it until its caller calls end(); a
// missing end() would put the following groups inside this one.
Fl_Group* group(const layout::Box& b, const char* label) {
    Fl_Group* g = new Fl_Group(b.x, b.y, b.w, b.h, label);
    g->box(FL_ENGRAVED_FRAME);
    g->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    g->labelfont(FL_HELVETICA_BOLD);
    return g;
}

Fl_Input* text_field(const layout::Box& b, const char* label, const char* tip) {
    Fl_Input* input = new Fl_Input(b.x, b.y, b.w, b.h, label);
    // ENTER_KEY_ALWAYS makes Enter report even when the text is unchanged, so Enter can draw the
    // same values again.
    input->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY_ALWAYS);
    input->callback(on_text);
    input->tooltip(tip);
    return input;
}

Fl_Slider* slider(const layout::Box& b, const char* label, const char* tip, Fl_Callback* cb, void* data) {
    Fl_Slider* s = new Fl_Slider(b.x, b.y, b.w, b.h, label);
    // Labels such as "re" and "im" sit to the left, outside the slider's box.
    s->type(FL_HOR_NICE_SLIDER);
    s->align(FL_ALIGN_LEFT);
    s->labelsize(12);
    // `data` reaches the callback unchanged; the coefficient sliders use it for their row and
    // part.
    s->callback(cb, data);
    s->tooltip(tip);
    return s;
}

// Returns the button so that the few the view later enables or disables can be kept; the others
// only report.
Fl_Button* button(const layout::Box& b, const char* label, Action action, const char* tip) {
    Fl_Button* button = new Fl_Button(b.x, b.y, b.w, b.h, label);
    button->callback(on_action, action_data(action));
    button->tooltip(tip);
    return button;
}

// The range is set per call, so a slider's bounds can change with the picture, as show_sliders
// does for the step and dot sliders.
void set_range(Fl_Slider* s, const SliderRange& r) {
    s->bounds(r.min, r.max);
    s->step(r.step);
}

// The slider at `value`, held inside its range (a typed value may lie outside it).
void set_slider(Fl_Slider* s, double value) {
    // A value that is not finite leaves the slider where it was; any other is clamped to the
    // bounds before it is set.
    if (!std::isfinite(value)) return;
    s->value(s->clamp(value));
}

void build_function_group() {
    Fl_Group* g = group(layout::function_group, "Function  w = f(z)");
    const layout::Box b = layout::function_list;
    w.functions = new Fl_Hold_Browser(b.x, b.y, b.w, b.h);
    // Browser lines are numbered from 1, so line f is function f; read_controls and show_controls
    // use the line number as the function id.
    for (int32_t f = 1; f <= 11; ++f) w.functions->add(function_label(f));
    // Reports on every change of the selection, including one made with Up and Down.
    w.functions->when(FL_WHEN_CHANGED);
    w.functions->callback(on_changed);
    w.functions->tooltip("The function whose values are drawn as arrows. Up and Down choose the next one.");
    g->end();
}

void build_coefficient_group() {
    Fl_Group* g = group(layout::coefficient_group, "Coefficients");
    const char* text_tips[3] = {
        "A, the outer factor: it scales and turns every arrow; in the unit representations its real part is the "
        "arrows' length. A complex number such as 0.16, 1+2i or -0.5i; Enter draws.",
        "B, the coefficient inside the function (exp(B z), z^n - B, ...): it moves zeros and poles. A complex "
        "number; Enter draws.",
        "S, the shift of the logarithm log(z + S): the branch point sits at -S. A complex number; Enter draws.",
    };
    // Each row's two sliders get user data 2 * row (real) and 2 * row + 1 (imaginary).
    for (int row = 0; row < 3; ++row) {
        w.coef_text[row] = text_field(layout::coef_text(row), coefficient_names[row], text_tips[row]);
        w.coef_text[row]->labelfont(FL_HELVETICA_BOLD);
        w.coef_re[row] = slider(layout::coef_re(row), "re", "Drag to change the real part.", on_coefficient_slider,
                                reinterpret_cast<void*>(static_cast<intptr_t>(2 * row)));
        w.coef_im[row] = slider(layout::coef_im(row), "im", "Drag to change the imaginary part.",
                                on_coefficient_slider, reinterpret_cast<void*>(static_cast<intptr_t>(2 * row + 1)));
        // Both parts of every coefficient share one range.
        set_range(w.coef_re[row], coefficient_slider);
        set_range(w.coef_im[row], coefficient_slider);
    }
    const layout::Box b = layout::power_n;
    w.power_n = new Fl_Spinner(b.x, b.y, b.w, b.h, "n");
    w.power_n->labelfont(FL_HELVETICA_BOLD);
    // Restricts typing to integers, but the spinner's value stays a double; read_controls rounds
    // and clamps it.
    w.power_n->type(FL_INT_INPUT);
    w.power_n->range(power_spinner.min, power_spinner.max);
    w.power_n->step(power_spinner.step);
    w.power_n->callback(on_changed);
    w.power_n->tooltip("n, the exponent of z^n: the number of zeros or poles around the origin (negative n turns "
                       "zeros into poles).");
    g->end();
}

void build_drawing_group() {
    Fl_Group* g = group(layout::drawing_group, "Arrows");
    layout::Box b = layout::representation;
    w.representation = new Fl_Choice(b.x, b.y, b.w, b.h, "Draw");
    // Item index equals the representation number, so read_controls takes the choice's value as it
    // is.
    for (const char* label : representation_labels) w.representation->add(label, 0, nullptr, nullptr, 0);
    w.representation->callback(on_changed);
    w.representation->tooltip("What each arrow shows: w itself, its conjugate (the Polya field, whose flux and "
                              "circulation give the integrals of f), or w with its parts swapped; 'unit' draws "
                              "only the direction, with length Re A.");
    b = layout::sampling;
    w.sampling = new Fl_Choice(b.x, b.y, b.w, b.h, "Where");
    // Listed in a different order from the file's numbers; sampling_of_item and item_of_sampling
    // convert between them.
    for (const char* label : sampling_labels) w.sampling->add(label, 0, nullptr, nullptr, 0);
    w.sampling->callback(on_changed);
    w.sampling->tooltip("Where arrows are drawn: on a square grid, on rings around the origin, at random points, "
                        "or nowhere (the axes alone, for tracing flow lines with the mouse).");
    w.step_text = text_field(layout::step_text, "Step",
                             "The distance between arrows, in plane units (the flow lines' step is a hundredth of "
                             "it). Enter draws.");
    // No bounds are set here: show_sliders sets them from each picture through step_slider(p).
    w.step_slider = slider(layout::step_slider, nullptr,
                           "Drag for a finer or coarser sampling (a logarithmic scale, from a hundredth to a half "
                           "of the view).",
                           on_step_slider, nullptr);
    w.dot_text = text_field(layout::dot_text, "Dots",
                            "The radius of the dots that mark zeros (green) and poles (red), in plane units.");
    w.dot_slider = slider(layout::dot_slider, nullptr, "Drag to change the size of the dots at zeros and poles.",
                          on_dot_slider, nullptr);
    g->end();
}

void build_view_group() {
    Fl_Group* g = group(layout::view_group, "View");
    const layout::Box boxes[4] = {layout::x_min, layout::x_max, layout::y_min, layout::y_max};
    const char* labels[4] = {"x from", "to", "y from", "to"};
    const char* tips[4] = {"The left edge of the view, in plane units.", "The right edge of the view.",
                           "The bottom edge of the view.", "The top edge of the view."};
    // Index 0 to 3 is x_min, x_max, y_min, y_max, the order read_controls and show_controls use.
    for (int i = 0; i < 4; ++i) w.view[i] = text_field(boxes[i], labels[i], tips[i]);
    // The zoom and pan buttons are not kept: they only report their action, and the handler
    // changes the view fields.
    button(layout::zoom_in, "Zoom in", Action::zoom_in,
           "Halves the view about its centre; the step and the dots shrink with it, so the number of arrows stays.");
    button(layout::zoom_out, "Zoom out", Action::zoom_out, "Doubles the view about its centre, step and dots too.");
    button(layout::reset_view, "Preset view", Action::reset_view,
           "Back to the view and axes of the last preset chosen (the default picture's at first).");
    // FLTK draws "@" labels as symbols; "@8->" and "@2->" turn the arrow to point up and down.
    button(layout::pan_left, "@<-", Action::pan_left, "Moves the view a quarter of its width to the left.");
    button(layout::pan_right, "@->", Action::pan_right, "Moves the view a quarter of its width to the right.");
    button(layout::pan_up, "@8->", Action::pan_up, "Moves the view a quarter of its height up.");
    button(layout::pan_down, "@2->", Action::pan_down, "Moves the view a quarter of its height down.");
    w.axes[0] = text_field(layout::axis_x, "axes at x", "Where the vertical axis is drawn, in plane units.");
    w.axes[1] = text_field(layout::axis_y, "y", "Where the horizontal axis is drawn, in plane units.");
    g->end();
}

void build_window_group() {
    Fl_Group* g = group(layout::window_group, "Plot window");
    const layout::Box b = layout::window_height;
    w.window_height = new Fl_Spinner(b.x, b.y, b.w, b.h, "Height");
    w.window_height->type(FL_INT_INPUT);
    w.window_height->range(height_spinner.min, height_spinner.max);
    w.window_height->step(height_spinner.step);
    w.window_height->callback(on_changed);
    w.window_height->tooltip("The plot window's height in pixels; its width follows the view's shape.");
    g->end();
}

void build_picture_group() {
    Fl_Group* g = group(layout::picture_group, "Pictures");
    const layout::Box b = layout::presets;
    w.presets = new Fl_Menu_Button(b.x, b.y, b.w, b.h, "Presets");
    // Item i is preset i, the index on_preset reports.
    for (int i = 0; i < preset_total(); ++i) w.presets->add(preset_label(i), 0, nullptr, nullptr, 0);
    w.presets->callback(on_preset);
    w.presets->tooltip("Named pictures for a lesson: a pole, a zero of order 3, a source, a vortex, a dipole, "
                       "branch cuts, an essential singularity. The window keeps its size.");
    button(layout::reset_picture, "Default picture", Action::reset_picture,
           "Back to the default picture: the Polya field of 0.16/(z^2 - 1), a source and a sink.");
    g->end();
}

void build_actions() {
    layout::Box b = layout::live;
    w.live = new Fl_Check_Button(b.x, b.y, b.w, b.h, "Live");
    // Live starts on, so changes are drawn from the first moment.
    w.live->value(1);
    w.live->callback(on_action, action_data(Action::live_toggled));
    w.live->tooltip("When on, every change is drawn as the controls move; when off, only Draw (or Enter) draws.");
    b = layout::draw;
    // A return button also answers the Enter key as its shortcut.
    w.draw = new Fl_Return_Button(b.x, b.y, b.w, b.h, "Draw");
    w.draw->callback(on_action, action_data(Action::draw));
    w.draw->tooltip("Sends the picture to the plotter now (Enter).");
    w.draw_anyway = button(layout::draw_anyway, "Draw anyway", Action::draw_anyway,
                           "Draws a picture with more than 200,000 arrows, which takes minutes.");
    // Starts disabled; show_plotter enables it only while the picture is over the limit.
    w.draw_anyway->deactivate();
    w.start = button(layout::start, "Start", Action::start,
                     "Starts a plotter in this directory, if none runs there, and draws the picture.");
    w.stop = button(layout::stop, "Stop", Action::stop,
                    "Stops the plotter: its window closes and zquiver.eps is completed.");
    button(layout::export_picture, "Export...", Action::export_picture,
           "Saves the picture as PNG or PDF. The plotter completes its picture when it stops, so a running "
           "plotter is stopped for the export and started again.");
    b = layout::status;
    w.status = new Fl_Box(b.x, b.y, b.w, b.h);
    w.status->box(FL_DOWN_BOX);
    // The text wraps inside the box from its top-left corner; show_status sets it.
    w.status->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    w.status->labelsize(13);
    w.status->tooltip("What the plotter did with the last picture, or why a value cannot be drawn.");
}

void build_explain_group() {
    Fl_Group* g = group(layout::explain_group, "The mathematics of f");
    const layout::Box b = layout::explain;
    w.explain = new Fl_Browser(b.x, b.y, b.w, b.h);
    // A fixed-width font keeps the columns of the explanation's lines aligned.
    w.explain->textfont(FL_COURIER);
    w.explain->textsize(13);
    w.explain->tooltip("The zeros, poles and residues of f in the view, and what a loop around each gives.");
    g->end();
}

// Each submenu ends with a null item and a last null item ends the whole menu; Ctrl+E, Ctrl+Q and
// F1 work from anywhere in the window.
Fl_Menu_Item menu_items[] = {
    {"&File", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Export...", FL_CTRL + 'e', on_action, action_data(Action::export_picture), 0, 0, 0, 0, 0},
    {"&Start the plotter", 0, on_action, action_data(Action::start), 0, 0, 0, 0, 0},
    {"S&top the plotter", 0, on_action, action_data(Action::stop), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Quit", FL_CTRL + 'q', on_action, action_data(Action::quit), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Help", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Mouse and keys", FL_F + 1, on_help, nullptr, 0, 0, 0, 0, 0},
    {"&About", 0, on_about, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

}  // namespace

// Must run once, before show_panel and the other functions; the window begins collecting every
// widget created until its end().
void build_panel(ActionHandler on_action_handler, const std::string& dir) {
    handler = on_action_handler;
    title = std::string(layout::title) + ": " + dir;
    w.window = new Fl_Double_Window(layout::width, layout::height);
    w.window->label(title.c_str());
    // Replaces FLTK's default hiding, so closing goes through the handler as quit.
    w.window->callback(on_close);
    const layout::Box m = layout::menu_bar;
    Fl_Menu_Bar* menu = new Fl_Menu_Bar(m.x, m.y, m.w, m.h);
    menu->menu(menu_items);
    build_function_group();
    build_coefficient_group();
    build_drawing_group();
    build_view_group();
    build_window_group();
    build_picture_group();
    build_actions();
    build_explain_group();
    w.window->end();
}

void show_panel(int x, int y, int argc, char** argv) {
    // The position is set before show so the window appears there.
    w.window->position(x, y);
    w.window->show(argc, argv);
}

ControlValues read_controls() {
    ControlValues c;
    // A hold browser's value is 0 when no line is selected; that, or any value below 1, gives
    // function id 0.
    c.function_id = w.functions->value() >= 1 ? w.functions->value() : 0;
    std::string* texts[3] = {&c.coef_a, &c.coef_b, &c.shift};
    for (int row = 0; row < 3; ++row) *texts[row] = w.coef_text[row]->value();
    // Spinners hold a double that their own text field may have made anything; only whole
    // numbers inside the range reach the picture.
    const auto whole = [](Fl_Spinner* s) {
        // For example a typed 2.5 within range gives 3 (lround rounds halves away from zero), a
        // value above the maximum gives the maximum, and NaN or infinity gives the minimum.
        const double v = s->value();
        return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::fmin(std::fmax(v, s->minimum()), s->maximum())))
                                : static_cast<int32_t>(s->minimum());
    };
    c.power_n = whole(w.power_n);
    c.window_height = whole(w.window_height);
    c.representation = w.representation->value();
    // The choice's item is turned into the file's numbering here.
    c.sampling_mode = sampling_of_item(w.sampling->value());
    c.grid_step = w.step_text->value();
    c.dot_radius = w.dot_text->value();
    c.x_min = w.view[0]->value();
    c.x_max = w.view[1]->value();
    c.y_min = w.view[2]->value();
    c.y_max = w.view[3]->value();
    c.axis_x = w.axes[0]->value();
    c.axis_y = w.axes[1]->value();
    return c;
}

bool live_on() { return w.live->value() != 0; }

void show_controls(const ControlValues& c, const ParamSet& p) {
    // Only a valid id that differs from the current line is selected, so the list does not jump;
    // middleline scrolls only when that line is out of sight.
    if (c.function_id >= 1 && c.function_id <= 11 && w.functions->value() != c.function_id) {
        w.functions->value(c.function_id);
        if (!w.functions->displayed(c.function_id)) w.functions->middleline(c.function_id);
    }
    const std::string* texts[3] = {&c.coef_a, &c.coef_b, &c.shift};
    for (int row = 0; row < 3; ++row) w.coef_text[row]->value(texts[row]->c_str());
    // Set without checking the range; read_controls clamps whatever the spinner holds when it is
    // read.
    w.power_n->value(c.power_n);
    w.window_height->value(c.window_height);
    // A representation outside 0 to 5 leaves the choice as it was.
    if (c.representation >= 0 && c.representation <= 5) w.representation->value(c.representation);
    w.sampling->value(item_of_sampling(c.sampling_mode));
    w.step_text->value(c.grid_step.c_str());
    w.dot_text->value(c.dot_radius.c_str());
    const std::string* edges[4] = {&c.x_min, &c.x_max, &c.y_min, &c.y_max};
    for (int i = 0; i < 4; ++i) w.view[i]->value(edges[i]->c_str());
    w.axes[0]->value(c.axis_x.c_str());
    w.axes[1]->value(c.axis_y.c_str());
    // The sliders follow the parsed picture rather than the texts, which may not be numbers.
    show_sliders(p);
}

// Sets each slider from the picture, not from the text fields; the step and dot ranges are
// recomputed first because they depend on p.
void show_sliders(const ParamSet& p) {
    const ComplexParam values[3] = {p.coef_a, p.coef_b, p.shift};
    for (int row = 0; row < 3; ++row) {
        set_slider(w.coef_re[row], values[row].re);
        set_slider(w.coef_im[row], values[row].im);
    }
    set_range(w.step_slider, step_slider(p));
    // step_position turns the step into a slider position, the reverse of step_at in
    // on_step_slider.
    set_slider(w.step_slider, step_position(p.grid_step));
    set_range(w.dot_slider, dot_slider(p));
    set_slider(w.dot_slider, p.dot_radius);
}

void show_coefficients(CoefficientUse use) {
    // A is always in use; B, S and n follow what the current function uses.
    const bool used[3] = {true, use.coef_b, use.shift};
    for (int row = 0; row < 3; ++row) {
        Fl_Widget* parts[3] = {w.coef_text[row], w.coef_re[row], w.coef_im[row]};
        for (Fl_Widget* part : parts) {
            if (used[row]) part->activate();
            else part->deactivate();
        }
    }
    if (use.power_n) w.power_n->activate();
    else w.power_n->deactivate();
}

void show_status(const std::string& text, StatusKind kind) {
    // The label is copied, so `text` need not outlive the call.
    w.status->copy_label(text.c_str());
    w.status->labelcolor(kind == StatusKind::problem ? problem_colour : FL_FOREGROUND_COLOR);
    w.status->redraw();
}

void mark_control(Control at) {
    // Unused widget slots stay null and are skipped below.
    const struct {
        Control control;
        Fl_Widget* widgets[4];
    } marks[] = {
        {Control::function, {w.functions}},      {Control::coef_a, {w.coef_text[0]}},
        {Control::coef_b, {w.coef_text[1]}},     {Control::shift, {w.coef_text[2]}},
        {Control::representation, {w.representation}},
        {Control::sampling, {w.sampling}},       {Control::step, {w.step_text}},
        {Control::dot_radius, {w.dot_text}},     {Control::view, {w.view[0], w.view[1], w.view[2], w.view[3]}},
        {Control::axes, {w.axes[0], w.axes[1]}},
    };
    // Every listed widget is repainted, so calling with a control that is not listed, or with
    // power_n or height, clears every background mark.
    for (const auto& mark : marks)
        for (Fl_Widget* widget : mark.widgets) {
            if (widget == nullptr) continue;
            // Lists and choices keep the background they were built with; text fields are white.
            const Fl_Color plain = widget == w.representation || widget == w.sampling ? FL_BACKGROUND_COLOR
                                                                                        : FL_BACKGROUND2_COLOR;
            widget->color(mark.control == at ? marked_colour : plain);
            widget->redraw();
        }
    // A spinner shows its mark in its digits.
    w.power_n->textcolor(at == Control::power_n ? problem_colour : FL_FOREGROUND_COLOR);
    w.window_height->textcolor(at == Control::height ? problem_colour : FL_FOREGROUND_COLOR);
    w.power_n->redraw();
    w.window_height->redraw();
}

void show_plotter(bool running, bool over_limit) {
    // Start stays usable: the process table is searched only now and then, and Start itself
    // looks again before it starts anything.
    if (running) w.stop->activate();
    else w.stop->deactivate();
    // Draw anyway is usable only while the picture exceeds the limit.
    if (over_limit) w.draw_anyway->activate();
    else w.draw_anyway->deactivate();
}

void show_explain(const std::vector<std::string>& lines) {
    // The list is replaced as a whole on each call.
    w.explain->clear();
    for (const std::string& line : lines) w.explain->add(line.c_str());
}

std::string choose_export_file(const std::string& suggestion) {
    // CREATE lets the user name a file that does not exist yet; the pattern lists only .png and
    // .pdf files.
    Fl_File_Chooser chooser(suggestion.c_str(), "PNG or PDF (*.{png,pdf})", Fl_File_Chooser::CREATE,
                            "Export the picture as PNG or PDF");
    chooser.preview(0);
    chooser.show();
    while (chooser.shown()) Fl::wait();
    const char* chosen = chooser.value();
    // The chooser's value is null on cancel, which comes back as "".
    return chosen != nullptr ? chosen : "";
}
