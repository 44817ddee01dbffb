// Pictures: composition, the check before sending, and the picture told back.
//
// check_picture asks the plotter's own rules (render/geometry.h, render/sampling.h) about
// everything the plotter refuses (an empty view, a window it cannot open, loop bounds beyond
// 32 bits), and names the option of the value they blame. It adds what only a person needs to
// hear about: names out of range, axes that are not numbers, a negative dot radius, and a
// sampling too dense to watch being drawn.
#include "front/picture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "front/names.h"
#include "front/numbers.h"
#include "front/presets.h"
#include "render/geometry.h"
#include "render/rules.h"
#include "render/sampling.h"

namespace {

// The option that sets each field, by the field's place in ParamSet.
struct FieldOption {
    std::size_t offset;
    const char* option;
};
constexpr FieldOption field_options[] = {
    {offsetof(ParamSet, function_id), "--function"},
    {offsetof(ParamSet, coef_a.re), "--coef-a"},
    {offsetof(ParamSet, coef_a.im), "--coef-a"},
    {offsetof(ParamSet, coef_b.re), "--coef-b"},
    {offsetof(ParamSet, coef_b.im), "--coef-b"},
    {offsetof(ParamSet, shift.re), "--shift"},
    {offsetof(ParamSet, shift.im), "--shift"},
    {offsetof(ParamSet, power_n), "--power"},
    {offsetof(ParamSet, x_min), "--view"},
    {offsetof(ParamSet, x_max), "--view"},
    {offsetof(ParamSet, y_min), "--view"},
    {offsetof(ParamSet, y_max), "--view"},
    {offsetof(ParamSet, axis_x), "--axes"},
    {offsetof(ParamSet, axis_y), "--axes"},
    {offsetof(ParamSet, sampling_mode), "--sampling"},
    {offsetof(ParamSet, representation), "--representation"},
    {offsetof(ParamSet, grid_step), "--step"},
    {offsetof(ParamSet, dot_radius), "--dot-radius"},
    {offsetof(ParamSet, screen_left), "--screen-left"},
    {offsetof(ParamSet, screen_width), "--screen-width"},
    {offsetof(ParamSet, window_top), "--top"},
    {offsetof(ParamSet, window_height), "--height"},
};
static_assert(std::size(field_options) == param_count - 1, "an option for every field but keep_running");

std::string printf_text(const char* format, double a, double b = 0, double c = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string with_commas(double count) {
    if (!std::isfinite(count) || count >= 1e15) return "more than 10^15";
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", count);
    std::string text;
    const std::size_t n = std::strlen(digits);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

// "17 s", "4 minutes", "69 hours".
std::string duration_text(double seconds) {
    if (seconds < 120) return printf_text("%.0f s", seconds);
    if (seconds < 7200) return printf_text("%.0f minutes", seconds / 60);
    return printf_text("%.0f hours", seconds / 3600);
}

// A refusal of the plotter's rules, told as the option that sets the value it blames.
std::string told(const Refusal& refusal) {
    const char* option = option_of_field(refusal.field);
    return option[0] != '\0' ? option + std::string(": ") + refusal.why : refusal.why;
}

// The coefficients the picture's function reads, with their values: A always, then B, S and
// n as the function uses them.
struct Coefficient {
    const char* letter;
    std::string value;
    std::size_t offset;  // of its field in ParamSet
};

std::vector<Coefficient> coefficients_of(const ParamSet& p) {
    const int32_t f = p.function_id;
    std::vector<Coefficient> out = {{"A", format_complex(p.coef_a), offsetof(ParamSet, coef_a)}};
    if (uses_coef_b(f)) out.push_back({"B", format_complex(p.coef_b), offsetof(ParamSet, coef_b)});
    if (uses_shift(f)) out.push_back({"S", format_complex(p.shift), offsetof(ParamSet, shift)});
    if (uses_power(f)) out.push_back({"n", std::to_string(p.power_n), offsetof(ParamSet, power_n)});
    return out;
}

// How many values the option that starts at field `offset` sets: 4 for the view, 2 for the
// axes and the complex coefficients, else 1.
std::size_t option_group_size(std::size_t offset) {
    if (offset == offsetof(ParamSet, x_min)) return 4;
    if (offset == offsetof(ParamSet, axis_x) || offset == offsetof(ParamSet, coef_a) ||
        offset == offsetof(ParamSet, coef_b) || offset == offsetof(ParamSet, shift))
        return 2;
    return 1;
}

// The options for the picture fields of `p` but the function, each one `wanted` accepts (it is
// given the offset of the option's first field): "-A 0.16 -B 1 --view -2,2,-2,2 -r unit-polya ...".
// Coefficients the function does not read are left out.
std::string options_text(const ParamSet& p, const std::function<bool(std::size_t)>& wanted) {
    std::string text;
    const auto add = [&](std::size_t offset, const std::string& option) {
        if (wanted(offset)) text += (text.empty() ? "" : " ") + option;
    };
    for (const Coefficient& c : coefficients_of(p)) add(c.offset, std::string("-") + c.letter + " " + c.value);
    add(offsetof(ParamSet, x_min), "--view " + format_real(p.x_min) + "," + format_real(p.x_max) + "," +
                                       format_real(p.y_min) + "," + format_real(p.y_max));
    add(offsetof(ParamSet, axis_x), "--axes " + format_real(p.axis_x) + "," + format_real(p.axis_y));
    const char* r = representation_name(p.representation);
    const char* s = sampling_name(p.sampling_mode);
    add(offsetof(ParamSet, representation), "-r " + (r != nullptr ? std::string(r) : std::to_string(p.representation)));
    add(offsetof(ParamSet, sampling_mode), "-s " + (s != nullptr ? std::string(s) : std::to_string(p.sampling_mode)));
    add(offsetof(ParamSet, grid_step), "-g " + format_real(p.grid_step));
    add(offsetof(ParamSet, dot_radius), "-d " + format_real(p.dot_radius));
    return text;
}

}  // namespace

void give(PlotOptions& o, std::size_t offset, int32_t value) {
    const std::size_t i = field_index(offset);
    if (i == param_count) return;
    set_param_int(o.values, i, value);
    o.given[i] = true;
}

void give(PlotOptions& o, std::size_t offset, float value) {
    const std::size_t i = field_index(offset);
    if (i == param_count) return;
    set_param_real(o.values, i, value);
    o.given[i] = true;
}

void give(PlotOptions& o, std::size_t offset, ComplexParam value) {
    give(o, offset, value.re);
    give(o, offset + sizeof(float), value.im);
}

const char* option_of_field(std::size_t index) {
    for (const FieldOption& f : field_options)
        if (index < param_count && param_fields[index].offset == f.offset) return f.option;
    return "";
}

ParamSet compose_picture(const ParamSet& base, const PlotOptions& options) {
    ParamSet p = base;
    if (const Preset* preset = find_preset(options.preset))
        for (std::size_t i = 0; i < param_count; ++i)
            if (is_picture_field(i)) set_param_int(p, i, param_int(preset->picture, i));
    for (std::size_t i = 0; i < param_count; ++i)
        if (options.given[i]) set_param_int(p, i, param_int(options.values, i));  // the bits, whatever the kind
    p.keep_running = 1;
    return p;
}

std::string check_picture(const ParamSet& p, bool force) {
    if (function_name(p.function_id) == nullptr)
        return printf_text("--function: %.0f is not a function of the catalogue (1..11)", p.function_id);
    if (representation_name(p.representation) == nullptr)
        return printf_text("--representation: %.0f is not a representation (0..5)", p.representation);
    if (sampling_name(p.sampling_mode) == nullptr)
        return printf_text("--sampling: %.0f is not a sampling (0..3)", p.sampling_mode);

    PlotGeometry geometry{};
    const Refusal unusable = derive_geometry(p, geometry);
    if (!unusable.why.empty()) return told(unusable);
    if (!std::isfinite(p.axis_x) || !std::isfinite(p.axis_y)) return "--axes: a value is not a finite number";
    if (!(std::isfinite(p.dot_radius) && p.dot_radius >= 0.0f))
        return printf_text("--dot-radius: %g is not a number of 0 or more", p.dot_radius);
    const Refusal uncountable = sampling_problem(p);
    if (!uncountable.why.empty()) return told(uncountable);

    const double glyphs = sample_count(p);
    if (!force && glyphs > max_glyphs)
        return "--step: " + std::string(sampling_name(p.sampling_mode)) + " sampling would draw " +
               (p.sampling_mode == 2 ? "up to " : "") + with_commas(glyphs) +
               " glyphs, more than 200,000, which takes minutes; use a larger --step or a smaller --view, or --force";
    if (!force && geometry.flow_max_steps > max_flow_steps)
        return "--step: a flow line (button 3) could take " + with_commas(geometry.flow_max_steps) +
               " steps each way, about " + duration_text(geometry.flow_max_steps * flow_step_seconds) +
               " at the 58 us a step takes in the window (its step is --step/100, and it may go round a loop as "
               "long as 2 pi times the view's mean side); more than " + with_commas(max_flow_steps) +
               " is refused: use a larger --step or a smaller --view, or --force";
    return "";
}

std::string kept_from_memory(const ParamSet& base, const PlotOptions& options) {
    const ParamSet p = compose_picture(base, options);
    if (!options.preset.empty() || !options.given[field_index(offsetof(ParamSet, function_id))] ||
        p.function_id == base.function_id)
        return "";
    const ParamSet fresh = default_picture();
    // A group (a complex number, the view, the axes) is kept when any of its values is.
    const auto kept = [&](std::size_t offset, std::size_t values) {
        for (std::size_t k = 0; k < values; ++k) {
            const std::size_t i = field_index(offset + k * sizeof(float));
            if (!options.given[i] && param_int(p, i) != param_int(fresh, i)) return true;
        }
        return false;
    };
    return options_text(p, [&](std::size_t offset) { return kept(offset, option_group_size(offset)); });
}

std::string options_for(const ParamSet& p) {
    const char* f = function_name(p.function_id);
    const std::string function = "--function " + (f != nullptr ? std::string(f) : std::to_string(p.function_id));
    // Axes through the origin are the default and go without saying.
    return function + " " + options_text(p, [&](std::size_t offset) {
               return offset != offsetof(ParamSet, axis_x) || p.axis_x != 0.0f || p.axis_y != 0.0f;
           });
}

std::string describe_function(const ParamSet& p) {
    const char* formula = function_formula(p.function_id);
    std::string text = "f(z) = " + std::string(formula != nullptr ? formula : "0");
    for (const Coefficient& c : coefficients_of(p)) text += std::string(", ") + c.letter + " = " + c.value;
    return text;
}

std::string describe_picture(const ParamSet& p) {
    std::string text = describe_function(p) + "; view " + format_real(p.x_min) + ".." + format_real(p.x_max) + " x " + format_real(p.y_min) + ".." +
            format_real(p.y_max);
    const char* r = representation_name(p.representation);
    text += "; " + std::string(r != nullptr ? r : "?");
    switch (p.sampling_mode) {
        case 1: text += " on a grid of step " + format_real(p.grid_step); break;
        case 2: text += " on rings " + format_real(p.grid_step) + " apart"; break;
        case 3: text += " at random points"; break;
        default: text += ", no sampling (axes only)"; break;
    }
    if (p.sampling_mode >= 1 && p.sampling_mode <= 3)
        text += " (" + std::string(p.sampling_mode == 2 ? "up to " : "") + with_commas(sample_count(p)) + " points)";
    return text;
}
