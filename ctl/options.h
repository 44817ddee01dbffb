// The command line of zquiver-ctl: the commands, the options each takes, and what a command
// line asks for. The option table in options.cpp lists every option with the commands it
// applies to; CLI11 splits argv into options, values and arguments along that table, and
// each value is then read by the front-end's own readers (front/numbers.h, front/names.h).
//
// Pure: it reads argv and the tables and touches no file, so the unit tests walk it with
// tables of command lines. Start reading at parse_command_line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "front/picture.h"

enum class Command { none, help, start, plot, stop, presets, export_picture, explain };

struct Invocation {
    Command command = Command::none;
    Command help_topic = Command::none;  // Command::help: which help to print (none: the overview)
    bool help = false;                   // --help was given: print the command's help and stop
    std::string dir = ".";               // the plotter's working directory
    PlotOptions plot;                    // start, plot and explain
    int32_t timeout_ms = 2000;           // how long to wait for the plotter, milliseconds
    std::string plotter;                 // start: --plotter, empty for the default
    std::string output;                  // export: the file to write
    int32_t dpi = 72;                    // export: resolution, dots per inch (72: one pixel per window pixel)
    bool json = false;                   // explain: one JSON object instead of the table
    int32_t limit = static_cast<int32_t>(default_listing_limit);  // explain: points listed at most
};

// Parses argv (argv[0] is the program name). Returns an empty string on success, otherwise one
// line naming the option or word at fault and why: a usage error. `out.command` is then the
// command the line named, if it got that far.
std::string parse_command_line(int argc, const char* const* argv, Invocation& out);

// The long names ("--view", ...) of the options `command` accepts, in table order (see
// option_forms).
std::vector<std::string> options_of(Command command);

// The command word of `command`, e.g. "export"; "" for Command::none.
const char* command_name(Command command);

// Every command, in the order the help lists them.
std::vector<Command> all_commands();

// What an option's value names, so that a shell can offer the words it takes.
enum class ValueKind { none, function, representation, sampling, preset, directory, file, other };

// An option as it is typed: "--view", "-v" ("" when it has no short form), and its value.
struct OptionForm {
    std::string long_form;
    std::string short_form;
    ValueKind value = ValueKind::none;  // none: a flag without a value
};

// The options `command` accepts, in table order; for Command::none, those taken before the
// command word.
std::vector<OptionForm> option_forms(Command command);
