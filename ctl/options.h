// The command line of zquiver-ctl: the commands, the option table, the names accepted for
// functions, representations and samplings, and the spelling of complex numbers.
//
// Everything here is pure: it reads argv and the tables below and touches no file, so the
// unit tests walk it with tables of command lines. Start reading at parse_command_line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "run/param_file.h"

enum class Command { none, help, start, plot, stop, presets, export_picture };

// What a command line asks for the picture: the values given and which ones, a preset to
// start from, and how to treat the result.
struct PlotOptions {
    ParamSet values{};                     // the fields given on the command line
    std::array<bool, param_count> given{};  // given[i]: field i (file order) was set by an option
    std::string preset;                    // empty: no preset
    bool force = false;                    // accept a sampling of more than max_glyphs
    bool reset = false;                    // start from the default picture, not the remembered one
    bool dry_run = false;                  // print the file instead of writing it
};

struct Invocation {
    Command command = Command::none;
    Command help_topic = Command::none;  // Command::help: which help to print (none: the overview)
    bool help = false;                   // --help was given: print the command's help and stop
    std::string dir = ".";               // the plotter's working directory
    PlotOptions plot;                    // start and plot
    int32_t timeout_ms = 2000;           // how long to wait for the plotter, milliseconds
    std::string plotter;                 // start: --plotter, empty for the default
    std::string output;                  // export: the file to write
    int32_t dpi = 72;                    // export: resolution, dots per inch (72: one pixel per window pixel)
};

// Parses argv (argv[0] is the program name). Returns an empty string on success, otherwise one
// line naming the option or word at fault and why: a usage error.
std::string parse_command_line(int argc, const char* const* argv, Invocation& out);

// The help text of a command (Command::none: the overview of all commands).
std::string help_text(Command command);

// The long names ("--view", ...) of the options `command` accepts, in table order.
std::vector<std::string> options_of(Command command);

// The command word of `command`, e.g. "export".
const char* command_name(Command command);

// Names by which functions, representations and samplings can be given. Each returns false
// for a name or number it does not know; the number forms are the values of the file.
bool function_by_name(const std::string& text, int32_t& function_id);
bool representation_by_name(const std::string& text, int32_t& representation);
bool sampling_by_name(const std::string& text, int32_t& sampling_mode);

// The preferred name of a value, or nullptr when it is out of range.
const char* function_name(int32_t function_id);
const char* function_formula(int32_t function_id);  // "A/(z^n - B)"
const char* representation_name(int32_t representation);
const char* sampling_name(int32_t sampling_mode);

// A complex number spelled 1+2i, -0.5i, 3, i, 2-i or 1e-3+2E+1i (blanks are ignored).
// Returns an empty string or why the text is not one; each part must fit in a 32-bit real.
std::string parse_complex(const std::string& text, ComplexParam& out);

// A real number as the options read it ("0.2", "-1e-3"). Returns an empty string or why the
// text is not one that fits in a 32-bit real.
std::string parse_real(const std::string& text, float& out);

// The shortest spelling of `value` that parse_complex / the real options read back to the
// same bits: "0.16", "1+2i", "-0.5i".
std::string format_complex(ComplexParam value);
std::string format_real(float value);
