// Pictures: the presets, the default, composition and the check before sending.
//
// check_picture repeats the plotter's own arithmetic, in single precision and in the same
// order, for everything the plotter refuses (an empty view, a window it cannot open, loop
// bounds beyond 32 bits), and adds what only a person needs to hear about: names out of
// range, a negative dot radius, and a sampling too dense to watch being drawn.
#include "ctl/picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Passing this constant rather than the exact 2π keeps every ring count and flow-line bound
// rounded the way the plotter rounds them.
constexpr float two_pi = 6.2831855f;  // 2*pi in single precision, as the plotter uses it
constexpr int32_t max_window_side = 32767;  // pixels: the largest window X11 can make

// One preset's picture in the order of the presets table's brace lists: function, A, B, S, n,
// view, sampling, representation, step, dot radius.
struct PresetPicture {
    int32_t function_id;
    ComplexParam a, b, s;
    int32_t n;
    float view[4];  // x_min, x_max, y_min, y_max
    int32_t sampling_mode;
    int32_t representation;
    float step;
    float dot_radius;
};

// Every preset draws unit arrows (or, for the source, arrows that shrink like 1/|z|) a little
// shorter than the sample spacing, so that neighbours do not overlap.
ParamSet preset_params(const PresetPicture& q) {
    // Value-initialised, so the window and screen fields stay 0; default_picture fills them and
    // compose_picture never copies them from a preset.
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = q.function_id;
    p.coef_a = q.a;
    p.coef_b = q.b;
    p.shift = q.s;
    p.power_n = q.n;
    p.x_min = q.view[0];
    p.x_max = q.view[1];
    p.y_min = q.view[2];
    p.y_max = q.view[3];
    // Presets always put the axes through the origin, which is also the value options_for leaves
    // out.
    p.axis_x = 0.0f;
    p.axis_y = 0.0f;
    p.sampling_mode = q.sampling_mode;
    p.representation = q.representation;
    p.grid_step = q.step;
    p.dot_radius = q.dot_radius;
    return p;
}

constexpr ComplexParam none{0.0f, 0.0f};

// True for the fields a preset sets, found by their place in ParamSet.
bool is_picture_field(std::size_t index) {
    // Relies on ParamSet keeping the preset's fields in one run from function_id to dot_radius; a
    // field added inside that run would be overwritten by every --preset.
    const std::size_t offset = param_fields[index].offset;
    return offset >= offsetof(ParamSet, function_id) && offset <= offsetof(ParamSet, dot_radius);
}

// Every argument travels as a double, so the int32_t fields the callers pass (function_id,
// window_height, screen_left) are converted and printed with %.0f; longer text is cut to 255
// characters by snprintf.
std::string printf_text(const char* format, double a, double b = 0, double c = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// trunc(value) +- 1 stays inside 32 bits: the plotter's condition on every loop bound.
bool index_fits(float value) { return std::isfinite(value) && value > -2147483647.0f && value < 2147483646.0f; }

// The plotter's truncation of a loop bound; only for values index_fits accepted.
int64_t trunc_index(float value) { return static_cast<int32_t>(value); }

// The plotter's own limit on the points of one drawing: every count must fit in 32 bits.
// Returns "" or the reason, naming --step.
std::string sampling_beyond_32_bits(const ParamSet& p) {
    const float s = p.grid_step;
    const double max_points = 2147483647.0;
    switch (p.sampling_mode) {
        case 1: {
            // Each loop bound is an edge divided by the step, truncated by the plotter; NaN or
            // infinity fails index_fits and is reported as a step too small.
            const float bounds[] = {p.x_min / s, p.x_max / s, p.y_min / s, p.y_max / s};
            for (float b : bounds)
                if (!index_fits(b)) return printf_text("--step: %g is too small: the grid would need more than 2^31 points", s);
            // The int64_t results keep the difference plus 3 from overflowing. Worked example:
            // view -2..2 with step 0.25 gives bounds -8 and 8, so 8 - (-8) + 3 = 19 columns, 19
            // rows, 361 points.
            const double columns = double(trunc_index(bounds[1]) - trunc_index(bounds[0]) + 3);
            const double rows = double(trunc_index(bounds[3]) - trunc_index(bounds[2]) + 3);
            if (columns * rows > max_points) return printf_text("--step: %g is too small: the grid would need more than 2^31 points", s);
            return "";
        }
        case 2: {
            // The rings reach the view's farthest corner.
            const float ax = std::max(std::fabs(p.x_min), std::fabs(p.x_max));
            const float ay = std::max(std::fabs(p.y_min), std::fabs(p.y_max));
            // Squaring can overflow to infinity for edges near the float limit, which the next
            // test reports against --view rather than --step.
            const float radius = std::sqrt(ax * ax + ay * ay);
            if (!std::isfinite(radius))
                return "--view: the view's corners lie too far from the origin for rings in 32-bit reals";
            // For view -2..2 and step 0.25: radius 2.828, rings 11.31, so last_ring is 12,
            // last_radius 3.0 and last_steps about 75.4.
            const float rings = radius / s;
            if (!index_fits(rings)) return printf_text("--step: %g is too small: the rings would need more than 2^31 points", s);
            // The last ring has the most points, counted as the plotter counts them; with a huge
            // step its radius times 2 pi leaves the 32-bit reals even when there are few rings.
            const int64_t last_ring = trunc_index(rings) + 1;
            const float last_radius = static_cast<float>(last_ring) * s;
            const float last_steps = (last_radius * two_pi) / s;
            // The plotter refuses when either count is beyond 32 bits; the message follows the cause.
            const double k = double(last_ring);
            // k + 1 rings of at most 2πk + 1 points each average at most πk + 1, which 1 + 3.2k
            // bounds from above; for k = 12 this is 13 × 39.4, about 512.
            if ((k + 1) * (1.0 + 3.2 * k) > max_points)  // the plotter's bound: ring k has about 2 pi k + 1 points
                return printf_text("--step: %g is too small: the rings would need more than 2^31 points", s);
            if (!index_fits(last_steps))
                return printf_text("--step: %g is too large for rings: the point count of the last ring does not fit "
                                   "in 32 bits",
                                   s);
            return "";
        }
        case 3: {
            // Example: a 4 by 4 view with step 0.25 gives w = h = 16 and 16 × 16 × 2 = 512 random
            // points.
            const float w = (p.x_max - p.x_min) / s, h = (p.y_max - p.y_min) / s;
            if (!index_fits(w) || !index_fits(h) ||
                double(trunc_index(w)) * double(trunc_index(h)) * 2 > max_points)
                return printf_text("--step: %g is too small: random sampling would need more than 2^31 points", s);
            return "";
        }
        default: return "";
    }
}

// Groups the digits of a whole count by threes, e.g. 1234567 becomes "1,234,567": a comma goes
// before each digit whose remaining length is a multiple of 3. Counts of 10^15 and more, or not
// finite, become a phrase, which also keeps the digits within the 32-byte buffer.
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

}  // namespace

// Looked up by name through find_preset; the order here is the order the presets are listed in.
const Preset presets[preset_count] = {
    {"two-poles", "the Polya field of 1/(z^2 - 1): a source at 1 and a sink at -1, like two opposite charges (the "
                  "default picture)",
     preset_params({7, {0.16f, 0}, {1, 0}, none, 2, {-2, 2, -2, 2}, 1, 4, 0.2f, 0.05f})},
    {"pole", "1/z: around a simple pole the arrows turn once, against the way you go round",
     preset_params({7, {0.16f, 0}, none, none, 1, {-2, 2, -2, 2}, 1, 3, 0.2f, 0.05f})},
    {"triple-zero", "z^3: around a zero of order 3 the arrows turn three times, the way you go round",
     preset_params({1, {0.16f, 0}, none, none, 3, {-2, 2, -2, 2}, 1, 3, 0.2f, 0.05f})},
    {"source", "the Polya field of 0.08/z is a source: arrows point away from 0 and shrink like 1/|z|",
     preset_params({7, {0.08f, 0}, none, none, 1, {-2, 2, -2, 2}, 2, 1, 0.25f, 0.04f})},
    {"vortex", "swapping the parts of 1/z gives a vortex: the arrows circle around 0",
     preset_params({7, {0.16f, 0}, none, none, 1, {-2, 2, -2, 2}, 2, 5, 0.25f, 0.04f})},
    {"dipole", "the Polya field of 1/z^2 is a dipole: out of 0 to the right, back in from the left",
     preset_params({1, {0.16f, 0}, none, none, -2, {-2, 2, -2, 2}, 1, 4, 0.2f, 0.05f})},
    {"sqrt-cut", "sqrt(z) on its principal branch: the arrows jump across the cut along the negative real axis",
     preset_params({5, {0.16f, 0}, none, none, 1, {-2, 2, -2, 2}, 1, 3, 0.2f, 0.05f})},
    {"log-branch", "log(z): a branch point at 0 (a dot: log 0 is not finite) and a cut along the negative real axis",
     preset_params({6, {0.16f, 0}, none, none, 1, {-2, 2, -2, 2}, 1, 3, 0.2f, 0.05f})},
    {"essential", "exp(1/z): near an essential singularity the directions spin ever faster",
     preset_params({10, {0.03f, 0}, {1, 0}, none, 1, {-0.6f, 0.6f, -0.6f, 0.6f}, 1, 3, 0.04f, 0.01f})},
};

// A linear, case-sensitive match on the name; nullptr when nothing matches, which apply_option
// turns into a usage error and compose_picture into "no preset".
const Preset* find_preset(const std::string& name) {
    for (const Preset& preset : presets)
        if (name == preset.name) return &preset;
    return nullptr;
}

ParamSet default_picture() {
    // Dereferenced without a check: default_preset must name an entry of presets.
    ParamSet p = find_preset(default_preset)->picture;
    p.keep_running = 1;
    p.screen_left = 0;
    // The window's x is screen_left + screen_width - 10 - window width; with height 600 and a
    // square view the window is 600 wide and sits at x = 670.
    p.screen_width = 1280;  // with screen_left 0: the window's right edge at x = 1270
    p.window_top = 40;
    p.window_height = 600;
    return p;
}

ParamSet compose_picture(const ParamSet& base, const PlotOptions& options) {
    ParamSet p = base;
    // The preset is laid over base first and the options given on the line after it, so -f sin
    // --preset pole still draws sin whatever the order on the line.
    if (const Preset* preset = find_preset(options.preset))
        for (std::size_t i = 0; i < param_count; ++i)
            if (is_picture_field(i)) set_param_int(p, i, param_int(preset->picture, i));
    for (std::size_t i = 0; i < param_count; ++i)
        if (options.given[i]) set_param_int(p, i, param_int(options.values, i));  // the bits, whatever the kind
    // Forced on whatever base or the options held.
    p.keep_running = 1;
    return p;
}

// The same counts as sampling_beyond_32_bits, in double so that large counts do not wrap; used
// both to refuse dense pictures and to report the count in describe_picture.
double glyph_estimate(const ParamSet& p) {
    const float s = p.grid_step;
    switch (p.sampling_mode) {
        case 1: {
            const double columns = std::trunc(double(p.x_max / s)) - std::trunc(double(p.x_min / s)) + 3;
            const double rows = std::trunc(double(p.y_max / s)) - std::trunc(double(p.y_min / s)) + 3;
            return columns * rows;
        }
        case 2: {
            const float ax = std::max(std::fabs(p.x_min), std::fabs(p.x_max));
            const float ay = std::max(std::fabs(p.y_min), std::fabs(p.y_max));
            const double last_ring = std::trunc(double(std::sqrt(ax * ax + ay * ay) / s)) + 1;
            // The negated test also catches NaN; beyond 100000 rings the per-ring loop is skipped
            // and πK² is only a rough size.
            if (!(last_ring <= 100000)) return 3.14159 * last_ring * last_ring;  // far beyond any limit
            // The rings' point counts exactly as the plotter forms them: trunc(2 pi r / s) + 1.
            double points = 0;
            // Rings run from 0 to last_ring inclusive. For view -2..2 and step 0.25, last_ring is
            // 12 and the rings hold 1, 7, 13, 19, 26 ... 76 points, 497 in all.
            for (int32_t k = 0; k <= static_cast<int32_t>(last_ring); ++k) {
                const float r = static_cast<float>(k) * s;
                points += std::trunc(double((r * two_pi) / s)) + 1;
            }
            return points;
        }
        case 3:
            return std::trunc(double((p.x_max - p.x_min) / s)) * std::trunc(double((p.y_max - p.y_min) / s)) * 2;
        default: return 0;
    }
}

std::string check_picture(const ParamSet& p, bool force) {
    // The name tests come first so that out-of-range numbers from --function and the like are
    // reported by name before any arithmetic uses them.
    if (function_name(p.function_id) == nullptr)
        return printf_text("--function: %.0f is not a function of the catalogue (1..11)", p.function_id);
    if (representation_name(p.representation) == nullptr)
        return printf_text("--representation: %.0f is not a representation (0..5)", p.representation);
    if (sampling_name(p.sampling_mode) == nullptr)
        return printf_text("--sampling: %.0f is not a sampling (0..3)", p.sampling_mode);

    const float edges[] = {p.x_min, p.x_max, p.y_min, p.y_max};
    for (float e : edges)
        if (!std::isfinite(e)) return "--view: an edge is not a finite number";
    // Written as !(a < b) so that equal edges and NaN both count as an empty view.
    if (!(p.x_min < p.x_max))
        return printf_text("--view: x_min (%g) is not below x_max (%g): the view is empty", p.x_min, p.x_max);
    if (!(p.y_min < p.y_max))
        return printf_text("--view: y_min (%g) is not below y_max (%g): the view is empty", p.y_min, p.y_max);
    if (!std::isfinite(p.axis_x) || !std::isfinite(p.axis_y)) return "--axes: a value is not a finite number";
    if (!(std::isfinite(p.grid_step) && p.grid_step > 0.0f))
        return printf_text("--step: %g is not a positive number", p.grid_step);
    if (!(std::isfinite(p.dot_radius) && p.dot_radius >= 0.0f))
        return printf_text("--dot-radius: %g is not a number of 0 or more", p.dot_radius);
    if (p.window_height < 1 || p.window_height > max_window_side)
        return printf_text("--height: %.0f is outside 1..32767 pixels", p.window_height);

    // The window and the mapping, in the plotter's arithmetic.
    const float view_width = p.x_max - p.x_min;
    const float view_height = p.y_max - p.y_min;
    if (!std::isfinite(view_width) || !std::isfinite(view_height))
        return "--view: the view is wider or higher than a 32-bit real can hold";
    const float aspect = view_width / view_height;
    // The window's width follows from its height and the view's aspect; e.g. view -2..2 by -1..1
    // with height 600 gives aspect 2 and width 1200.
    const float width = static_cast<float>(p.window_height) * aspect;
    if (!(width >= 1.0f))
        return printf_text("--height: the window would be less than 1 pixel wide (view aspect %g, height %.0f)",
                           aspect, p.window_height);
    // Below 32768 the float converts to int32_t on the next line without overflow.
    if (!(width < max_window_side + 1.0f))
        return printf_text("--height: the window would be %.0f pixels wide, more than 32767 (view aspect %g)", width,
                           aspect);
    const int32_t window_width = static_cast<int32_t>(width);
    // Computed in 64 bits because screen_left + screen_width may exceed int32_t even when each
    // fits.
    const int64_t window_x = int64_t{p.screen_left} + p.screen_width - 10 - window_width;
    if (window_x < INT32_MIN || window_x > INT32_MAX)
        return printf_text("--screen-left: %.0f plus --screen-width %.0f does not fit in 32 bits", p.screen_left,
                           p.screen_width);

    const float w = static_cast<float>(window_width);
    const float h = static_cast<float>(p.window_height);
    const float origin_x = -((p.x_min * w) / view_width);
    const float origin_y = -((p.y_min * h) / view_height);
    const float scale_x = w / view_width;
    const float scale_y = h / view_height;
    // A scale that overflowed to infinity makes these 0, which the > 0 tests reject.
    const float px_x = 1.0f / scale_x;
    const float px_y = 1.0f / scale_y;
    const float mean_extent = (view_height + view_width) * 0.5f;
    const bool mapped = std::isfinite(origin_x) && std::isfinite(origin_y) && std::isfinite(scale_x) &&
                        std::isfinite(scale_y) && std::isfinite(px_x) && std::isfinite(px_y) && px_x > 0.0f &&
                        px_y > 0.0f && std::isfinite(mean_extent);
    if (!mapped)
        return "--view: the view cannot be mapped onto the window in 32-bit reals (too small, too large or too far "
               "from the origin)";
    // A view narrow for its distance from the origin would be drawn beside the window.
    const double off = std::max({std::fabs(double(p.x_min) * scale_x + origin_x),
                                 std::fabs(double(p.x_max) * scale_x + origin_x - w),
                                 std::fabs(double(p.y_min) * scale_y + origin_y),
                                 std::fabs(double(p.y_max) * scale_y + origin_y - h)});
    if (!(off <= 1.0))
        return printf_text("--view: the view is too narrow for its distance from the origin: 32-bit reals would "
                           "draw it %.0f pixels off the window",
                           off);
    // The flow-line step is a hundredth of the sampling step; for the step 0.2 and a mean extent
    // of 4, a flow line takes about 4 × 2π / 0.002, some 12,600 steps.
    const float flow_step = p.grid_step / 100.0f;
    if (!(flow_step > 0.0f)) return printf_text("--step: %g is too small: the flow-line step would be 0", p.grid_step);
    if (!((mean_extent * two_pi) / flow_step < 2147483648.0f))
        return printf_text("--step: %g is too small for the view: a flow line would take more than 2^31 steps",
                           p.grid_step);

    // The 32-bit limits are checked even with force, since the plotter refuses them regardless.
    const std::string beyond = sampling_beyond_32_bits(p);
    if (!beyond.empty()) return beyond;

    const double glyphs = glyph_estimate(p);
    // Only this density check yields to force; rings say "up to" because their count covers the
    // whole disc reaching the farthest corner, of which the view is a part.
    if (!force && glyphs > max_glyphs)
        return "--step: " + std::string(sampling_name(p.sampling_mode)) + " sampling would draw " +
               (p.sampling_mode == 2 ? "up to " : "") + with_commas(glyphs) +
               " glyphs, more than 200,000, which takes minutes; use a larger --step or a smaller --view, or --force";
    return "";
}

namespace {

// Which catalogue functions take B and n; the others ignore them, so they are not shown.
bool uses_coef_b(int32_t f) { return (f >= 2 && f <= 4) || f >= 7; }
// The function ids for which options_for and describe_picture show n; uses_coef_b plays the same
// part for B.
bool uses_power(int32_t f) { return f == 1 || f >= 7; }

}  // namespace

// Builds the picture options that reproduce p when passed to plot, leaving out B, S and n where
// the function ignores them; the window and screen fields are not included.
std::string options_for(const ParamSet& p) {
    const int32_t f = p.function_id;
    const bool uses_b = uses_coef_b(f);
    const bool uses_n = uses_power(f);
    std::string text = "--function ";
    // A number with no catalogue name is written as the number itself, which --function also
    // accepts for the ids it knows.
    text += function_name(f) != nullptr ? function_name(f) : std::to_string(f);
    text += " -A " + format_complex(p.coef_a);
    if (uses_b) text += " -B " + format_complex(p.coef_b);
    // Only function 6 shows the shift; every other id leaves it out.
    if (f == 6) text += " -S " + format_complex(p.shift);
    if (uses_n) text += " -n " + std::to_string(p.power_n);
    text += " --view " + format_real(p.x_min) + "," + format_real(p.x_max) + "," + format_real(p.y_min) + "," +
            format_real(p.y_max);
    // Axes through the origin are omitted, since that is what presets set.
    if (p.axis_x != 0.0f || p.axis_y != 0.0f) text += " --axes " + format_real(p.axis_x) + "," + format_real(p.axis_y);
    const char* r = representation_name(p.representation);
    const char* s = sampling_name(p.sampling_mode);
    text += " -r " + (r != nullptr ? std::string(r) : std::to_string(p.representation));
    text += " -s " + (s != nullptr ? std::string(s) : std::to_string(p.sampling_mode));
    text += " -g " + format_real(p.grid_step) + " -d " + format_real(p.dot_radius);
    return text;
}

// The one-line description printed for a picture: the formula with its used coefficients, the
// view, the representation and the sampling with its point count.
std::string describe_picture(const ParamSet& p) {
    const int32_t f = p.function_id;
    const bool uses_b = uses_coef_b(f);
    const bool uses_n = uses_power(f);
    std::string text = "f(z) = ";
    // An unknown id reads as "0" rather than failing, and an unknown representation below reads as
    // "?".
    text += function_formula(f) != nullptr ? function_formula(f) : "0";
    text += ", A = " + format_complex(p.coef_a);
    if (uses_b) text += ", B = " + format_complex(p.coef_b);
    if (f == 6) text += ", S = " + format_complex(p.shift);
    if (uses_n) text += ", n = " + std::to_string(p.power_n);
    text += "; view " + format_real(p.x_min) + ".." + format_real(p.x_max) + " x " + format_real(p.y_min) + ".." +
            format_real(p.y_max);
    const char* r = representation_name(p.representation);
    text += "; " + std::string(r != nullptr ? r : "?");
    switch (p.sampling_mode) {
        case 1: text += " on a grid of step " + format_real(p.grid_step); break;
        case 2: text += " on rings " + format_real(p.grid_step) + " apart"; break;
        case 3: text += " at random points"; break;
        default: text += ", no sampling (axes only)"; break;
    }
    // Sampling mode 0, or any mode outside 1..3, draws no points, so no count is given.
    if (p.sampling_mode >= 1 && p.sampling_mode <= 3)
        text += " (" + std::string(p.sampling_mode == 2 ? "up to " : "") + with_commas(glyph_estimate(p)) + " points)";
    return text;
}
