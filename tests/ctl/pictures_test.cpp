// The pictures the command line asks for: options over a preset over the remembered values,
// and the presets, each drawable and reproduced by the options zquiver-ctl lists for it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ctl/options.h"
#include "front/picture.h"
#include "front/presets.h"

namespace {

// Splits the text at runs of whitespace, so an empty or blank string gives no words and the
// argument list is just "plot".
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Puts "zquiver-ctl" in front as argv[0], so args holds only what follows it. The pointers borrow
// the strings in args, which outlive the call. The parser's message is returned, and the tests
// expect it empty on success.
std::string parse(const std::vector<std::string>& args, Invocation& out) {
    std::vector<const char*> argv = {"zquiver-ctl"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), out);
}

TEST(CtlPictures, CommandLineOverPresetOverRememberedValues) {
    // keep_running 7 and axis_x 1.5 cannot match a preset or an option by chance, so the
    // expectations below show which layer each value came from.
    ParamSet remembered = default_picture();
    remembered.keep_running = 7;
    remembered.window_height = 321;
    remembered.representation = 0;
    remembered.axis_x = 1.5f;

    Invocation inv;
    ASSERT_EQ(parse({"plot", "-n", "3", "--preset", "vortex"}, inv), "") << "the order on the line does not matter";
    // The remembered set is the base. The preset named in inv.plot goes over it, and the options
    // actually given go over both.
    const ParamSet p = compose_picture(remembered, inv.plot);
    const ParamSet& vortex = find_preset("vortex")->picture;
    EXPECT_EQ(p.keep_running, 1) << "a picture always says continue";
    EXPECT_EQ(p.power_n, 3) << "the option overrides the preset";
    EXPECT_EQ(p.representation, vortex.representation) << "the preset overrides the remembered value";
    EXPECT_EQ(p.sampling_mode, vortex.sampling_mode);
    EXPECT_EQ(p.axis_x, 0.0f) << "a preset puts the axes through the origin";
    EXPECT_EQ(p.window_height, 321) << "a preset leaves the window as it was";

    // The same Invocation is parsed again. Representation staying 0 below holds only if this parse
    // leaves no trace of the earlier --preset.
    ASSERT_EQ(parse({"plot", "--height", "400"}, inv), "");
    const ParamSet q = compose_picture(remembered, inv.plot);
    EXPECT_EQ(q.window_height, 400);
    EXPECT_EQ(q.representation, 0) << "without a preset every other value is remembered";
    EXPECT_EQ(q.axis_x, 1.5f);
}

TEST(CtlPictures, PresetsAreDrawableAndTheirOptionsReproduceThem) {
    ASSERT_NE(find_preset(default_preset), nullptr);
    EXPECT_EQ(check_picture(default_picture(), false), "");
    for (const Preset& preset : presets) {
        // A list shorter than preset_count leaves entries of zeros behind.
        ASSERT_NE(preset.name, nullptr);
        ASSERT_NE(preset.lesson, nullptr);
        SCOPED_TRACE(preset.name);
        // The preset is applied to the default picture the same way the command line would apply
        // it, and the result must pass the check without force.
        ParamSet p = default_picture();
        PlotOptions with_preset;
        with_preset.preset = preset.name;
        p = compose_picture(p, with_preset);
        EXPECT_EQ(check_picture(p, false), "") << "a preset needs no --force";

        // Round trip: the options printed for the preset are parsed back like a command line typed
        // by hand.
        std::vector<std::string> args = words(options_for(preset.picture));
        args.insert(args.begin(), "plot");
        Invocation inv;
        ASSERT_EQ(parse(args, inv), "") << options_for(preset.picture);
        // Only the fields those options actually set are compared, field by field through their
        // integer view. A field left out is covered by the comment and checks below.
        for (std::size_t i = 0; i < param_count; ++i) {
            if (!inv.plot.given[i]) continue;
            EXPECT_EQ(param_int(inv.plot.values, i), param_int(preset.picture, i)) << param_fields[i].name;
        }
        // What is left out is only what the preset's function does not use, or axes at 0.
        const ParamSet again = compose_picture(default_picture(), inv.plot);
        EXPECT_EQ(again.function_id, preset.picture.function_id);
        EXPECT_EQ(again.grid_step, preset.picture.grid_step);
        EXPECT_EQ(again.axis_x, preset.picture.axis_x);
    }
}

// A new function drawn on what was remembered for another: the values kept are said, so that
// a view, a step or a coefficient chosen for exp(1/z) is no surprise under sin.
TEST(CtlPictures, ValuesKeptFromMemoryWhenTheFunctionChanges) {
    // An immediately called lambda turns the essential preset into a const base picture. This
    // parse's message is not checked here.
    const ParamSet essential = compose_picture(default_picture(), [] {
        Invocation inv;
        parse({"plot", "--preset", "essential"}, inv);
        return inv.plot;
    }());
    // An empty kept string means nothing needs to be said. That is the case when the function is
    // unchanged, none is given, a preset replaces the picture, or the base is the default.
    const struct {
        const char* id;
        ParamSet base;
        std::vector<std::string> args;
        const char* kept;
    } rows[] = {
        {"another function on the preset's picture", essential, {"plot", "--function", "sin"},
         "-A 0.03 --view -0.6,0.6,-0.6,0.6 -r unit-field -g 0.04 -d 0.01"},
        {"with its own view and A", essential, {"plot", "-f", "sin", "-v", "-6,6,-3,3", "-A", "1"},
         "-r unit-field -g 0.04 -d 0.01"},
        {"n kept where the function reads it", essential, {"plot", "-f", "z^n"},
         "-A 0.03 -n 1 --view -0.6,0.6,-0.6,0.6 -r unit-field -g 0.04 -d 0.01"},
        {"the same function", essential, {"plot", "-f", "exp-pole", "-g", "0.02"}, ""},
        {"no function given", essential, {"plot", "-B", "2"}, ""},
        {"a preset", essential, {"plot", "-p", "pole"}, ""},
        {"nothing remembered but the default", default_picture(), {"plot", "-f", "sin"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Invocation inv;
        ASSERT_EQ(parse(row.args, inv), "");
        // The values reported are the remembered ones the new command does not set. In the second
        // row, -v and -A are given, so only -r, -g and -d remain. In the third row, z^n reads n,
        // so -n 1 joins the list.
        EXPECT_EQ(kept_from_memory(row.base, inv.plot), row.kept);
    }
}

}  // namespace
