// The presets; see presets.h.
#include "front/presets.h"

#include <cstddef>

namespace {

// The compact form of a preset's picture; each entry of presets lists these fields in this order
// inside its braces.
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
    // Value-initialising zeroes every field, so the window placement (screen_left up to
    // window_height) stays 0 here; default_picture fills it in afterwards.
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
    // Every preset puts both axis values at 0.
    p.axis_x = 0.0f;
    p.axis_y = 0.0f;
    p.sampling_mode = q.sampling_mode;
    p.representation = q.representation;
    p.grid_step = q.step;
    p.dot_radius = q.dot_radius;
    return p;
}

// The zero coefficient, for the coefficients a preset's function leaves unused.
constexpr ComplexParam none{0.0f, 0.0f};

}  // namespace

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

// A linear search by exact name; with two entries of the same name, the first one wins.
const Preset* find_preset(const std::string& name) {
    for (const Preset& preset : presets)
        if (name == preset.name) return &preset;
    return nullptr;
}

ParamSet default_picture() {
    // The result is dereferenced without a check, so default_preset must always name an entry of
    // presets; it names the first.
    ParamSet p = find_preset(default_preset)->picture;
    p.keep_running = 1;
    p.screen_left = 0;
    p.screen_width = 1280;  // with screen_left 0: the window's right edge at x = 1270
    p.window_top = 40;
    p.window_height = 600;
    return p;
}

// Compares byte offsets, so this holds only while function_id up to dot_radius are declared
// together in ParamSet; any field declared between them would count as a picture field too.
bool is_picture_field(std::size_t index) {
    const std::size_t offset = param_fields[index].offset;
    return offset >= offsetof(ParamSet, function_id) && offset <= offsetof(ParamSet, dot_radius);
}
