// The command line of zquiver-ctl: options into fields, commands, help, usage errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ctl/help.h"
#include "ctl/options.h"

namespace {

// Parses {"zquiver-ctl", args...}.
std::string parse(const std::vector<std::string>& args, Invocation& out) {
    // argv[0] is the program name, so the parser sees the given words from index 1 on, as on a
    // real command line; the pointers borrow from args, which outlives the call.
    std::vector<const char*> argv = {"zquiver-ctl"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), out);
}

// The file index of a field by its name in param_fields.
std::size_t field(const char* name) {
    // A linear search over the field table; an unknown name records a non-fatal failure and
    // returns 0, so the caller goes on checking field 0 instead of indexing out of range.
    for (std::size_t i = 0; i < param_count; ++i)
        if (std::strcmp(param_fields[i].name, name) == 0) return i;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

double value_of(const ParamSet& p, std::size_t index) {
    // Integer fields are read through param_int and real fields through param_real, so one double
    // comparison serves both kinds.
    return param_fields[index].kind == FieldKind::integer ? param_int(p, index) : param_real(p, index);
}

// The value is a double so one column can hold both the integer and the real fields a row expects.
struct Expect {
    const char* field;
    double value;
};

// id names the case in SCOPED_TRACE; args are the words after the program name.
struct OptionRow {
    const char* id;
    std::vector<std::string> args;
    std::vector<Expect> expect;  // exactly the fields given, with their values
};

// Checks both sides: each listed field must hold its value and be marked given, and every field
// not listed must stay unmarked, so an option that sets too much fails as well.
TEST(CtlOptions, EachPictureOptionSetsItsFieldsAndNoOthers) {
    // Rows include values that begin with '-' ("-0.5i", "-2,2,...", "-5") and attached forms
    // ("-S-1", "--view=..."); these are taken as option values, while in the error test a bare
    // "-2" in the option position is an unknown option.
    const OptionRow rows[] = {
        {"function by name", {"plot", "--function", "pole"}, {{"function_id", 7}}},
        {"function by number", {"plot", "-f", "11"}, {{"function_id", 11}}},
        {"function alias, any case", {"plot", "--function=POWER"}, {{"function_id", 1}}},
        {"formula name with caret", {"start", "-f", "z^n"}, {{"function_id", 1}}},
        {"coefficient A, both parts", {"plot", "-A", "1+2i"}, {{"coef_a real part", 1}, {"coef_a imaginary part", 2}}},
        {"coefficient B, negative imaginary as its own word", {"plot", "--coef-b", "-0.5i"},
         {{"coef_b real part", 0}, {"coef_b imaginary part", -0.5}}},
        {"shift, attached short value", {"plot", "-S-1"}, {{"shift real part", -1}, {"shift imaginary part", 0}}},
        {"power, negative attached", {"plot", "-n-3"}, {{"power_n", -3}}},
        {"view with negative edges", {"plot", "--view", "-2,2,-1.5,1.5"},
         {{"x_min", -2}, {"x_max", 2}, {"y_min", -1.5}, {"y_max", 1.5}}},
        {"view attached with blanks", {"plot", "--view=-1, 1, -1, 1"},
         {{"x_min", -1}, {"x_max", 1}, {"y_min", -1}, {"y_max", 1}}},
        {"axes", {"plot", "--axes", "0.5,-0.25"}, {{"axis_x", 0.5}, {"axis_y", -0.25}}},
        {"representation by name", {"plot", "-r", "unit-conjugate"}, {{"representation", 4}}},
        {"representation alias", {"plot", "-r", "polya"}, {{"representation", 1}}},
        {"representation by number", {"plot", "-r", "0"}, {{"representation", 0}}},
        {"sampling by name", {"plot", "--sampling", "rings"}, {{"sampling_mode", 2}}},
        {"sampling none", {"plot", "-s", "none"}, {{"sampling_mode", 0}}},
        {"step with an exponent", {"plot", "-g", "2.5e-1"}, {{"grid_step", 0.25}}},
        {"dot radius", {"plot", "-d", "0.01"}, {{"dot_radius", 0.01f}}},
        {"step written as 0 is left to the check of the picture", {"plot", "-g", "0.00e-60"}, {{"grid_step", 0}}},
        {"dot radius that rounds to 0 is a radius of 0", {"plot", "-d", "1e-50"}, {{"dot_radius", 0}}},
        {"window placement", {"plot", "--height", "480", "--top", "-5", "--screen-left", "100", "--screen-width", "1920"},
         {{"window_height", 480}, {"window_top", -5}, {"screen_left", 100}, {"screen_width", 1920}}},
        {"the last of a repeated option wins", {"plot", "-n", "2", "-n", "5"}, {{"power_n", 5}}},
        {"32-bit extremes", {"plot", "--top", "-2147483648", "--screen-width", "2147483647"},
         {{"window_top", -2147483648.0}, {"screen_width", 2147483647}}},
        {"nothing given", {"plot"}, {}},
    };
    for (const OptionRow& row : rows) {
        SCOPED_TRACE(row.id);
        Invocation inv;
        ASSERT_EQ(parse(row.args, inv), "");
        // Starts all false and only the listed fields become true, so the "nothing given" row
        // checks that every field is unmarked.
        std::vector<bool> expected_given(param_count, false);
        for (const Expect& e : row.expect) {
            const std::size_t i = field(e.field);
            expected_given[i] = true;
            // The expectation is rounded through float first, matching the precision a 32-bit real
            // field keeps: 0.01 for dot_radius is compared as the float nearest 0.01.
            EXPECT_EQ(value_of(inv.plot.values, i), static_cast<double>(static_cast<float>(e.value))) << e.field;
        }
        // The field name in the message shows which field was wrongly marked or left unmarked.
        for (std::size_t i = 0; i < param_count; ++i)
            EXPECT_EQ(inv.plot.given[i], expected_given[i]) << param_fields[i].name;
    }
}

// One Invocation is reused across parses, and the later checks show that each parse resets what it
// does not set: timeout_ms returns to 2000, json to false and limit to 40.
TEST(CtlOptions, CommandsAndTheirSettings) {
    Invocation inv;
    // -C before the command sets the directory; the time-out is given in seconds and stored in
    // milliseconds, so 0.25 becomes 250.
    ASSERT_EQ(parse({"-C", "/tmp", "start", "--plotter", "/opt/zq", "-t", "0.25", "--force", "--dry-run"}, inv), "");
    EXPECT_EQ(inv.command, Command::start);
    EXPECT_EQ(inv.dir, "/tmp");
    EXPECT_EQ(inv.plotter, "/opt/zq");
    EXPECT_EQ(inv.timeout_ms, 250);
    EXPECT_TRUE(inv.plot.force);
    EXPECT_TRUE(inv.plot.dry_run);
    EXPECT_FALSE(inv.plot.reset);

    // --dir after the command sets the same directory field that -C sets before it.
    ASSERT_EQ(parse({"plot", "--preset", "vortex", "--reset", "--dir", "d"}, inv), "");
    EXPECT_EQ(inv.plot.preset, "vortex");
    EXPECT_TRUE(inv.plot.reset);
    EXPECT_EQ(inv.dir, "d");
    // Holds only because the previous parse's 250 was not carried over into this one.
    EXPECT_EQ(inv.timeout_ms, 2000) << "the default time-out";

    // The file name keeps its case, and an upper-case ".PNG" passes the extension check that
    // refuses "a.jpg".
    ASSERT_EQ(parse({"export", "out.PNG", "--dpi", "144"}, inv), "");
    EXPECT_EQ(inv.command, Command::export_picture);
    EXPECT_EQ(inv.output, "out.PNG");
    EXPECT_EQ(inv.dpi, 144);

    // "--" ends option parsing, so the next word is the output file even though it begins with
    // '-'.
    ASSERT_EQ(parse({"export", "--", "-odd name.pdf"}, inv), "") << "after -- a word starting with - is a file";
    EXPECT_EQ(inv.output, "-odd name.pdf");

    ASSERT_EQ(parse({"stop"}, inv), "");
    EXPECT_EQ(inv.command, Command::stop);

    // explain reads a picture as plot does, and has its own two settings.
    ASSERT_EQ(parse({"-C", "d", "explain", "--preset", "vortex", "-n", "3", "--reset", "--json", "--limit", "7"}, inv), "");
    // explain shares the picture options with plot, so the preset, the power and --reset land in
    // inv.plot as they would for plot.
    EXPECT_EQ(inv.command, Command::explain);
    EXPECT_EQ(inv.dir, "d");
    EXPECT_EQ(inv.plot.preset, "vortex");
    // The given flag is found by the field's table index while the value is read by member name;
    // both must refer to the same field.
    EXPECT_TRUE(inv.plot.given[field("power_n")]);
    EXPECT_EQ(inv.plot.values.power_n, 3);
    EXPECT_TRUE(inv.plot.reset);
    EXPECT_TRUE(inv.json);
    EXPECT_EQ(inv.limit, 7);
    // A bare explain brings json and limit back to their defaults even though this Invocation held
    // true and 7 from the parse before.
    ASSERT_EQ(parse({"explain"}, inv), "");
    EXPECT_FALSE(inv.json);
    EXPECT_EQ(inv.limit, 40) << "the default limit";
}

// Help asked for before any command has topic none; after a command, or as "help <command>", the
// topic is that command. "-h" followed by "--bogus" still yields help, so the help flag is acted
// on before the later word is rejected.
TEST(CtlOptions, HelpIsAskedForInEveryUsualWay) {
    const struct {
        const char* id;
        std::vector<std::string> args;
        Command topic;
    } rows[] = {
        {"--help alone", {"--help"}, Command::none},
        {"-h before a command", {"-h", "plot"}, Command::none},
        {"help command", {"help"}, Command::none},
        {"help with a topic", {"help", "export"}, Command::export_picture},
        {"--help after a command", {"plot", "--help"}, Command::plot},
        {"--help wins over a later bad option", {"stop", "-h", "--bogus"}, Command::stop},
    };
    // Parsing must succeed, so help is never reported as a usage error.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Invocation inv;
        ASSERT_EQ(parse(row.args, inv), "");
        EXPECT_EQ(inv.command, Command::help);
        EXPECT_EQ(inv.help_topic, row.topic);
    }
}

// Each listed command's help text must begin with its usage line and mention every option
// options_of returns for that command.
TEST(CtlOptions, EachHelpTextNamesEveryOptionOfItsCommand) {
    for (Command c : {Command::start, Command::plot, Command::explain, Command::stop, Command::presets,
                      Command::export_picture}) {
        SCOPED_TRACE(command_name(c));
        const std::string text = help_text(c);
        // rfind with position 0 can only match at index 0, so this is a starts-with test.
        EXPECT_EQ(text.rfind(std::string("Usage: zquiver-ctl ") + command_name(c), 0), 0u);
        for (const std::string& option : options_of(c)) {
            // start documents the options it shares with plot by pointing there.
            const bool shared_with_plot = c == Command::start && help_text(Command::plot).find(option) != std::string::npos;
            // An option counts as shared when plot's help mentions it, and start's text is then
            // not required to repeat it.
            if (!shared_with_plot) {
                EXPECT_NE(text.find(option), std::string::npos) << option;
            }
        }
    }
}

// Each row gives a part of the expected message; find allows surrounding text. A successful parse
// returns "", which contains none of these parts, so a row that parses without error fails.
TEST(CtlOptions, UsageErrorsNameTheCulprit) {
    const struct {
        const char* id;
        std::vector<std::string> args;
        // Rows pin the ranges: 2147483648 is one past the largest 32-bit signed integer, 1e39 is
        // beyond the largest float, and 1e-50 rounds to 0 as a float.
        const char* message;  // a part of the message
    } rows[] = {
        {"no command", {}, "missing command"},
        {"unknown command", {"draw"}, "unknown command 'draw'"},
        {"unknown long option", {"plot", "--colour=red"}, "unknown option '--colour'"},
        {"unknown short option", {"plot", "-x"}, "unknown option '-x'"},
        {"a number where an option stands", {"plot", "-2"}, "unknown option '-2'"},
        {"after -- even an option's name is an argument", {"plot", "--", "--view"}, "unexpected argument '--view'"},
        {"option of another command", {"plot", "--dpi", "90"}, "--dpi does not apply to 'plot'"},
        {"picture option for stop", {"stop", "--view", "0,1,0,1"}, "--view does not apply to 'stop'"},
        {"picture option before the command", {"--view", "0,1,0,1", "plot"}, "belongs after a command"},
        {"missing value", {"plot", "--step"}, "--step needs a value H"},
        {"flag with a value", {"plot", "--force=yes"}, "--force takes no value"},
        {"unknown function", {"plot", "-f", "tan"}, "--function: unknown function 'tan'"},
        {"function number out of the catalogue", {"plot", "-f", "12"}, "--function: unknown function '12'"},
        {"function zero", {"plot", "-f", "0"}, "--function: unknown function '0'"},
        {"representation out of range", {"plot", "-r", "6"}, "--representation: unknown representation '6'"},
        {"sampling out of range", {"plot", "-s", "4"}, "--sampling: unknown sampling '4'"},
        {"unknown preset", {"plot", "-p", "spiral"}, "--preset: unknown preset 'spiral'"},
        {"malformed real", {"plot", "-g", "0.2x"}, "--step: '0.2x' is not a number"},
        {"real beyond 32 bits", {"plot", "-d", "1e39"}, "--dot-radius: '1e39' is too large for a 32-bit real"},
        {"step that rounds to 0", {"plot", "--step", "1e-50"}, "--step: '1e-50' rounds to 0 in 32-bit reals"},
        {"negative step that rounds to 0", {"plot", "-g", "-0.000001e-45"}, "--step: '-0.000001e-45' rounds to 0"},
        {"integer with a point", {"plot", "-n", "2.0"}, "--power: '2.0' is not an integer"},
        {"integer beyond 32 bits", {"plot", "--height", "2147483648"}, "--height: '2147483648' is outside the 32-bit range"},
        {"negative integer beyond 32 bits", {"plot", "--top", "-2147483649"}, "outside the 32-bit range"},
        {"view of three numbers", {"plot", "--view", "0,1,0"}, "--view: '0,1,0' is not four numbers"},
        {"view with an empty number", {"plot", "--view", "0,,0,1"}, "--view: '' is not a number"},
        {"axes of one number", {"plot", "--axes", "0"}, "--axes: '0' is not two numbers"},
        {"complex without i", {"plot", "-A", "1+2"}, "--coef-a: '1+2' is not a complex number"},
        {"complex part too large", {"plot", "-B", "1e39i"}, "the imaginary part is too large"},
        {"zero time-out", {"stop", "-t", "0"}, "--timeout: '0' is not a time of more than 0 and at most 3600 seconds"},
        {"dpi too high", {"export", "a.png", "--dpi", "5000"}, "--dpi: '5000' is not between 1 and 600"},
        {"export without a file", {"export"}, "export needs the file to write"},
        {"export to another format", {"export", "a.jpg"}, "must end in .png or .pdf"},
        {"export of two files", {"export", "a.png", "b.png"}, "unexpected argument 'b.png'"},
        {"plot with an argument", {"plot", "sin"}, "unexpected argument 'sin'"},
        {"help on an unknown command", {"help", "draw"}, "unknown command 'draw'"},
        {"explain sends nothing to force", {"explain", "--force"}, "--force does not apply to 'explain'"},
        {"explain waits for no plotter", {"explain", "-t", "3"}, "--timeout does not apply to 'explain'"},
        {"json is explain's alone", {"plot", "--json"}, "--json does not apply to 'plot'"},
        {"no points to list", {"explain", "--limit", "0"}, "--limit: '0' is not between 1 and 100000"},
    };
    // A fresh Invocation per row keeps one case's values from reaching the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Invocation inv;
        const std::string message = parse(row.args, inv);
        // The full message is printed on failure so the mismatch can be seen.
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
    }
}

}  // namespace
