// The named pictures every front-end offers, and the default picture. A preset sets the
// picture (function to dot radius) and leaves the window where it was.
#pragma once

#include <cstddef>
#include <string>

#include "run/param_file.h"

struct Preset {
    const char* name;
    const char* lesson;  // one line: what the picture shows
    ParamSet picture;    // the fields is_picture_field names are meaningful
};

constexpr std::size_t preset_count = 9;
extern const Preset presets[preset_count];

// The preset named `name`, or nullptr.
const Preset* find_preset(const std::string& name);

// The name of the preset that is the default picture.
constexpr const char* default_preset = "two-poles";

// The default picture: the preset two-poles in a window 600 pixels high.
ParamSet default_picture();

// True for the fields a preset sets, by file-order index: function_id up to dot_radius. The
// window placement (screen_left .. window_height) and keep_running are not among them.
bool is_picture_field(std::size_t index);
