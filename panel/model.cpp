// The panel's model: controls to picture, sliders, view buttons, live sending, status texts.
//
// Everything the front-end library already knows (reading complex numbers and reals, the
// check of a picture, the presets, which coefficients a function takes) is called, not
// repeated; this file adds only what a panel has and a command line has not.
#include "panel/model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "analysis/analysis.h"
#include "analysis/report.h"
#include "front/names.h"
#include "front/numbers.h"
#include "front/picture.h"
#include "front/presets.h"
#include "front/screen.h"

namespace {

// The control that holds each field of the picture, by its place in ParamSet. The panel does
// not show the window's placement; its problems are told at the height.
struct FieldControl {
    // Byte offset of the field inside ParamSet, the same key that param_fields and the offsetof
    // values passed to read_into use, so the three can be matched.
    std::size_t offset;
    Control control;
};
// Several fields share one control: both parts of a complex number mark its box, and the four
// edges mark the view. The placement fields all mark the height.
constexpr FieldControl field_controls[] = {
    {offsetof(ParamSet, function_id), Control::function},
    {offsetof(ParamSet, coef_a.re), Control::coef_a},
    {offsetof(ParamSet, coef_a.im), Control::coef_a},
    {offsetof(ParamSet, coef_b.re), Control::coef_b},
    {offsetof(ParamSet, coef_b.im), Control::coef_b},
    {offsetof(ParamSet, shift.re), Control::shift},
    {offsetof(ParamSet, shift.im), Control::shift},
    {offsetof(ParamSet, power_n), Control::power_n},
    {offsetof(ParamSet, x_min), Control::view},
    {offsetof(ParamSet, x_max), Control::view},
    {offsetof(ParamSet, y_min), Control::view},
    {offsetof(ParamSet, y_max), Control::view},
    {offsetof(ParamSet, axis_x), Control::axes},
    {offsetof(ParamSet, axis_y), Control::axes},
    {offsetof(ParamSet, sampling_mode), Control::sampling},
    {offsetof(ParamSet, representation), Control::representation},
    {offsetof(ParamSet, grid_step), Control::step},
    {offsetof(ParamSet, dot_radius), Control::dot_radius},
    {offsetof(ParamSet, screen_left), Control::height},
    {offsetof(ParamSet, screen_width), Control::height},
    {offsetof(ParamSet, window_top), Control::height},
    {offsetof(ParamSet, window_height), Control::height},
};
// The table must have exactly param_count - 1 entries, so a field added to the picture without a
// control here stops the build.
static_assert(std::size(field_controls) == param_count - 1, "a control for every field but keep_running");

// A linear search over the table. An offset with no entry, such as keep_running's, gives
// Control::none, so the message then marks no control.
Control control_at(std::size_t offset) {
    for (const FieldControl& f : field_controls)
        if (f.offset == offset) return f.control;
    return Control::none;
}

// The option zquiver-ctl names the field at `offset` by ("--view").
std::string option_at(std::size_t offset) {
    // Found through the front-end's own field list, so the name matches zquiver-ctl's messages
    // word for word. No match gives "", and the message then starts with ": ".
    for (std::size_t i = 0; i < param_count; ++i)
        if (param_fields[i].offset == offset) return option_of_field(i);
    return "";
}

// Reads one typed value of the controls into the field at `offset`. False when it does not
// read, with zquiver-ctl's message for it and its control in `out`.
template <typename Value>
bool read_into(std::string (*parse)(const std::string&, Value&), const std::string& text, std::size_t offset,
               Value& value, Composed& out) {
    // The parser returns "" when the text reads, and otherwise the reason it does not.
    const std::string why = parse(text, value);
    if (why.empty()) return true;
    // Built as "option: reason", the same prefix that control_of_message reads back.
    out.problem = option_at(offset) + ": " + why;
    out.at = control_at(offset);
    return false;
}

// The mean side of the view, the scale of the step and the dot sliders; 1 for a view that
// has none (the sliders then still work, and the check names the view).
double mean_side(const ParamSet& p) {
    // Worked in double so that subtracting float edges cannot overflow. For example, x -2..2 and y
    // -1..1 give (4 + 2) / 2 = 3.
    const double side = ((double(p.x_max) - p.x_min) + (double(p.y_max) - p.y_min)) / 2;
    // A zero, reversed or non-finite view falls back to 1.
    return std::isfinite(side) && side > 0 ? side : 1.0;
}

// `value` to two significant digits, so that a slider shows 0.21 rather than 0.2137.
float two_digits(double value) {
    if (!std::isfinite(value) || value == 0) return 0.0f;
    char text[32];
    // "%.2g" keeps two significant digits: 0.2137 gives "0.21", and 1234 gives "1.2e+03".
    std::snprintf(text, sizeof text, "%.2g", value);
    float out = 0;
    // Text that does not read back gives 0 rather than a stale value.
    return parse_real_value(text, out) ? out : 0.0f;
}

}  // namespace

// Choices are copied as numbers, and reals and complexes become text. The window's placement is
// not among the controls, so compose_controls takes it from its base.
ControlValues controls_of(const ParamSet& p) {
    ControlValues c;
    c.function_id = p.function_id;
    c.coef_a = format_complex(p.coef_a);
    c.coef_b = format_complex(p.coef_b);
    c.shift = format_complex(p.shift);
    c.power_n = p.power_n;
    c.representation = p.representation;
    c.sampling_mode = p.sampling_mode;
    c.grid_step = format_real(p.grid_step);
    c.dot_radius = format_real(p.dot_radius);
    c.x_min = format_real(p.x_min);
    c.x_max = format_real(p.x_max);
    c.y_min = format_real(p.y_min);
    c.y_max = format_real(p.y_max);
    c.axis_x = format_real(p.axis_x);
    c.axis_y = format_real(p.axis_y);
    c.window_height = p.window_height;
    return c;
}

Composed compose_controls(const ControlValues& c, const ParamSet& base, bool force, int screen_width,
                          int screen_height) {
    Composed out;
    ParamSet& p = out.picture;
    // Starting from base keeps the fields with no control (screen_left, screen_width, window_top)
    // as they were.
    p = base;
    p.keep_running = 1;
    p.function_id = c.function_id;
    p.power_n = c.power_n;
    p.representation = c.representation;
    p.sampling_mode = c.sampling_mode;
    p.window_height = c.window_height;

    // The && chain stops at the first text that does not read, so out names only the first bad
    // field in this order. Later fields keep base's values, which matters little because the
    // result is not sendable.
    const bool read = read_into(parse_complex, c.coef_a, offsetof(ParamSet, coef_a), p.coef_a, out) &&
                      read_into(parse_complex, c.coef_b, offsetof(ParamSet, coef_b), p.coef_b, out) &&
                      read_into(parse_complex, c.shift, offsetof(ParamSet, shift), p.shift, out) &&
                      read_into(parse_real, c.x_min, offsetof(ParamSet, x_min), p.x_min, out) &&
                      read_into(parse_real, c.x_max, offsetof(ParamSet, x_max), p.x_max, out) &&
                      read_into(parse_real, c.y_min, offsetof(ParamSet, y_min), p.y_min, out) &&
                      read_into(parse_real, c.y_max, offsetof(ParamSet, y_max), p.y_max, out) &&
                      read_into(parse_real, c.axis_x, offsetof(ParamSet, axis_x), p.axis_x, out) &&
                      read_into(parse_real, c.axis_y, offsetof(ParamSet, axis_y), p.axis_y, out) &&
                      read_into(parse_real, c.grid_step, offsetof(ParamSet, grid_step), p.grid_step, out) &&
                      read_into(parse_real, c.dot_radius, offsetof(ParamSet, dot_radius), p.dot_radius, out);
    // problem and at were already set by the failing read_into.
    if (!read) return out;

    out.problem = check_picture(p, force);
    if (!out.problem.empty()) {
        out.at = control_of_message(out.problem);
        // A problem that vanishes once forced is one of the limits force waives, so the panel can
        // ask for confirmation. A problem that stays when forced is a plain error.
        out.over_limit = !force && check_picture(p, true).empty();
        return out;
    }
    // The screen check runs only when both sizes are known and force is off. Any problem it finds
    // is a limit, so over_limit follows it.
    if (screen_width > 0 && screen_height > 0 && !force) {
        out.problem = window_fit_problem(p, {screen_width, screen_height});
        out.at = control_of_message(out.problem);
        out.over_limit = !out.problem.empty();
    }
    return out;
}

// The first table entry whose option, followed by a colon, starts the message wins. A message with
// no option prefix marks Control::none.
Control control_of_message(const std::string& message) {
    for (const FieldControl& f : field_controls) {
        const std::string prefix = option_at(f.offset) + ":";
        if (message.compare(0, prefix.size(), prefix) == 0) return f.control;
    }
    return Control::none;
}

const char* function_label(int32_t function_id) { return function_typeset(function_id); }

int preset_total() { return static_cast<int>(preset_count); }

// Any index outside 0 .. preset_total() - 1 gives nullptr.
const char* preset_label(int index) { return index >= 0 && index < preset_total() ? presets[index].name : nullptr; }

const char* preset_lesson(int index) { return index >= 0 && index < preset_total() ? presets[index].lesson : nullptr; }

CoefficientUse coefficients_used(int32_t function_id) {
    return {uses_coef_b(function_id), uses_shift(function_id), uses_power(function_id)};
}

std::string with_part(const std::string& text, bool imaginary, double value) {
    ComplexParam z{0.0f, 0.0f};
    // Text that does not read resets both parts, so moving the imaginary slider to 0.5 on "abc"
    // gives the number 0.5i. On "1+2i" it keeps the real part 1.
    if (!parse_complex(text, z).empty()) z = {0.0f, 0.0f};
    (imaginary ? z.im : z.re) = static_cast<float>(value);
    return format_complex(z);
}

SliderRange step_slider(const ParamSet& p) {
    const double side = mean_side(p);
    // Positions are log10 of the step. A mean side of 3 gives the range log10(0.03) ≈ -1.52 to
    // log10(1.5) ≈ 0.18, and step 0 makes it continuous.
    return {std::log10(side / 100), std::log10(side / 2), 0};
}

// A step that is not positive or not finite sits at position 0, which stands for a step of 1.
double step_position(float step) { return step > 0 && std::isfinite(step) ? std::log10(double(step)) : 0.0; }

// For example, position -0.68 gives 10^-0.68 ≈ 0.2089, which rounds to 0.21.
float step_at(double position) { return two_digits(std::pow(10.0, position)); }

// A linear range: a mean side of 3 gives 0 to 0.1875.
SliderRange dot_slider(const ParamSet& p) { return {0, mean_side(p) / 16, 0}; }

float dot_at(double position) { return two_digits(position); }

ParamSet zoomed(const ParamSet& p, float factor) {
    ParamSet q = p;
    const float cx = (p.x_min + p.x_max) / 2, cy = (p.y_min + p.y_max) / 2;
    // Half-widths are scaled about the centre, so factor 0.5 turns x -2..2 into -1..1.
    const float hx = (p.x_max - p.x_min) / 2 * factor, hy = (p.y_max - p.y_min) / 2 * factor;
    q.x_min = cx - hx;
    q.x_max = cx + hx;
    q.y_min = cy - hy;
    q.y_max = cy + hy;
    // The step and dot radius scale with the view, so the grid keeps its count of glyphs.
    q.grid_step = p.grid_step * factor;
    q.dot_radius = p.dot_radius * factor;
    return q;
}

ParamSet panned(const ParamSet& p, int right, int up) {
    ParamSet q = p;
    // A quarter of the width per unit: right = 1 moves x -2..2 to -1..3, and negative values move
    // left or down. The step is unchanged.
    const float dx = (p.x_max - p.x_min) / 4 * static_cast<float>(right);
    const float dy = (p.y_max - p.y_min) / 4 * static_cast<float>(up);
    q.x_min = p.x_min + dx;
    q.x_max = p.x_max + dx;
    q.y_min = p.y_min + dy;
    q.y_max = p.y_max + dy;
    return q;
}

ParamSet with_preset_view(const ParamSet& p, const std::string& preset) {
    const Preset* found = find_preset(preset);
    // An unknown name returns p unchanged. For a known preset, only its view and axes are copied;
    // the function and its coefficients stay.
    if (found == nullptr) return p;
    ParamSet q = p;
    q.x_min = found->picture.x_min;
    q.x_max = found->picture.x_max;
    q.y_min = found->picture.y_min;
    q.y_max = found->picture.y_max;
    q.axis_x = found->picture.axis_x;
    q.axis_y = found->picture.axis_y;
    return q;
}

ParamSet with_preset(const ParamSet& p, const std::string& preset) {
    PlotOptions options;
    // An unknown name is passed as "" rather than as itself.
    options.preset = find_preset(preset) != nullptr ? preset : "";
    return compose_picture(p, options);
}

void note_change(LiveState& s, bool urgent) {
    s.pending = true;
    // Urgency sticks until the next send, so a later ordinary change cannot cancel a pressed Draw.
    s.urgent = s.urgent || urgent;
}

bool live_step(LiveState& s, int64_t now_ms, bool in_flight) {
    // Nothing is sent while a file is in flight, even for Draw.
    if (!s.pending || in_flight) return false;
    // The gap applies only after a first send. With a last send at 1000, a change is held at 1030
    // and goes out at 1050, unless it is urgent.
    if (!s.urgent && s.sent_any && now_ms - s.last_sent_ms < min_send_gap_ms) return false;
    // Both flags are cleared and the time is recorded here, so on true the caller must actually
    // write the file.
    s.pending = s.urgent = false;
    s.sent_any = true;
    s.last_sent_ms = now_ms;
    return true;
}

std::string status_drawing(const ParamSet& p) { return "drawing " + describe_picture(p); }

std::vector<std::string> explanation_lines(const ParamSet& p) {
    const std::string table = explanation_table(explain_picture(p));
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each line is cut at '\n'. A final newline adds no empty line, and text after the last
    // newline is kept.
    for (std::size_t end; (end = table.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(table.substr(start, end - start));
    if (start < table.size()) lines.push_back(table.substr(start));
    // The function and its blank line: the status line says it already.
    const std::size_t skip = std::min<std::size_t>(lines.size(), lines.size() > 1 && lines[1].empty() ? 2 : 1);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(skip));
    return lines;
}

Placement panel_placement(const ParamSet& p, int panel_width, int panel_height, int screen_width, int screen_height) {
    // The plot window's left edge, as the plotter places it: its right edge 10 pixels left of
    // screen_left + screen_width, its width following the view's aspect.
    const double aspect = (double(p.x_max) - p.x_min) / (double(p.y_max) - p.y_min);
    // A zero, reversed or non-finite aspect gives width 0.
    const double width = std::isfinite(aspect) && aspect > 0 ? p.window_height * aspect : 0;
    // For example, a 4 x 2 view at height 600 gives width 1200. With screen_left 0 and
    // screen_width 1920, plot_left is 710.
    const double plot_left = double(p.screen_left) + p.screen_width - 10 - width;
    // A 300-pixel panel then sits at x = 400. max(0, ...) keeps the clamp's upper bound at or
    // above 0 when the panel is wider than the screen.
    const double x = std::clamp(plot_left - 10 - panel_width, 0.0, double(std::max(0, screen_width - panel_width)));
    // The panel's top follows window_top, kept so the panel fits on the screen.
    const double y = std::clamp(double(p.window_top), 0.0, double(std::max(0, screen_height - panel_height)));
    return {static_cast<int>(x), static_cast<int>(y)};
}
