// The command line of zquiver-ctl. One table lists every option with the commands it applies
// to. CLI11 splits the line: long and short options, values attached or not, "--" ending the
// options, and every other word (the command, then its arguments) in one list. It is told to
// keep options it does not know instead of failing, so that every usage error is worded here.
// read_line then walks what it read in the order of the line, as a person reads it: the
// command word, each option checked against the command, and apply_option reading each value
// into fields of the picture or settings of the invocation.
//
// CLI11 throws on one fault only, a value missing after the last word; parse_command_line
// catches every throw, so none escapes it.
#include "ctl/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <map>

#include "front/names.h"
#include "front/numbers.h"
#include "front/presets.h"

namespace {

enum class Opt {
    preset, function, coef_a, coef_b, shift, power, view, axes, representation, sampling, step, dot_radius,
    height, top, screen_left, screen_width, force, reset, dry_run, timeout, plotter, dpi, json, limit, dir, help,
};

// Which commands accept an option, as a mask of bits 1 << Command.
constexpr unsigned bit(Command c) { return 1u << static_cast<unsigned>(c); }
constexpr unsigned on_picture = bit(Command::start) | bit(Command::plot);
constexpr unsigned on_handshake = on_picture | bit(Command::stop);
// explain reads the picture as plot does, but sends nothing: no --force, --dry-run, --timeout.
constexpr unsigned on_picture_read = on_picture | bit(Command::explain);
constexpr unsigned on_any = ~0u;

struct OptionInfo {
    Opt id;
    const char* long_name;   // without the leading "--"
    char short_name;         // 0: no short form
    const char* value_name;  // nullptr: a flag without a value
    unsigned commands;       // mask of the commands that accept it
};

constexpr OptionInfo option_table[] = {
    {Opt::preset, "preset", 'p', "NAME", on_picture_read},
    {Opt::function, "function", 'f', "F", on_picture_read},
    {Opt::coef_a, "coef-a", 'A', "Z", on_picture_read},
    {Opt::coef_b, "coef-b", 'B', "Z", on_picture_read},
    {Opt::shift, "shift", 'S', "Z", on_picture_read},
    {Opt::power, "power", 'n', "N", on_picture_read},
    {Opt::view, "view", 'v', "X0,X1,Y0,Y1", on_picture_read},
    {Opt::axes, "axes", 0, "X,Y", on_picture_read},
    {Opt::representation, "representation", 'r', "R", on_picture_read},
    {Opt::sampling, "sampling", 's', "S", on_picture_read},
    {Opt::step, "step", 'g', "H", on_picture_read},
    {Opt::dot_radius, "dot-radius", 'd', "R", on_picture_read},
    {Opt::height, "height", 0, "PX", on_picture_read},
    {Opt::top, "top", 0, "PX", on_picture_read},
    {Opt::screen_left, "screen-left", 0, "PX", on_picture_read},
    {Opt::screen_width, "screen-width", 0, "PX", on_picture_read},
    {Opt::force, "force", 0, nullptr, on_picture},
    {Opt::reset, "reset", 0, nullptr, on_picture_read},
    {Opt::dry_run, "dry-run", 0, nullptr, on_picture},
    {Opt::timeout, "timeout", 't', "SECONDS", on_handshake},
    {Opt::plotter, "plotter", 0, "PATH", bit(Command::start)},
    {Opt::dpi, "dpi", 0, "N", bit(Command::export_picture)},
    {Opt::json, "json", 0, nullptr, bit(Command::explain)},
    {Opt::limit, "limit", 0, "N", bit(Command::explain)},
    {Opt::dir, "dir", 'C', "DIR", on_handshake | bit(Command::export_picture) | bit(Command::explain)},
    {Opt::help, "help", 'h', nullptr, on_any},
};

// The options also taken before the command word.
bool before_command(const OptionInfo& option) { return option.id == Opt::dir || option.id == Opt::help; }

struct CommandWord {
    Command command;
    const char* word;
};

constexpr CommandWord command_words[] = {
    {Command::start, "start"},     {Command::plot, "plot"},
    {Command::explain, "explain"}, {Command::stop, "stop"},
    {Command::presets, "presets"}, {Command::export_picture, "export"},
    {Command::help, "help"},
};

Command command_of(const std::string& word) {
    for (const CommandWord& w : command_words)
        if (word == w.word) return w.command;
    return Command::none;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string long_form(const OptionInfo& option) { return std::string("--") + option.long_name; }

// A word that names an option: "-x", "-xvalue", "--name", "--name=value".
bool looks_like_option(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// The usage error for an option-like word that names no option.
std::string unknown_option(const std::string& word) {
    return "unknown option " + quoted(word[1] == '-' ? word.substr(0, word.find('=')) : word.substr(0, 2));
}

// The option of the table that `word` (an option-like word) names, or nullptr.
const OptionInfo* option_named(const std::string& word) {
    for (const OptionInfo& option : option_table) {
        if (word[1] == '-' ? word.substr(2, word.find('=') - 2) == option.long_name
                           : option.short_name != 0 && word[1] == option.short_name)
            return &option;
    }
    return nullptr;
}

// Turns one option and its value into the invocation. Returns "" or the reason, without the
// option's name (the caller adds it).
std::string apply_option(Opt id, const std::string& value, Invocation& out) {
    PlotOptions& o = out.plot;
    switch (id) {
        case Opt::preset:
            if (find_preset(value) == nullptr)
                return "unknown preset " + quoted(value) + " (zquiver-ctl presets lists them)";
            o.preset = value;
            return "";
        case Opt::function: {
            int32_t id_value = 0;
            if (!function_by_name(value, id_value))
                return "unknown function " + quoted(value) +
                       " (a number 1..11 or z^n, exp, sin, cos, sqrt, log, pole, sqrt-poly, inv-sqrt-poly, "
                       "exp-pole, inv-sin-pole)";
            give(o, offsetof(ParamSet, function_id), id_value);
            return "";
        }
        case Opt::coef_a:
        case Opt::coef_b:
        case Opt::shift: {
            ComplexParam z{};
            const std::string why = parse_complex(value, z);
            if (!why.empty()) return why;
            give(o,
                 id == Opt::coef_a   ? offsetof(ParamSet, coef_a)
                 : id == Opt::coef_b ? offsetof(ParamSet, coef_b)
                                     : offsetof(ParamSet, shift),
                 z);
            return "";
        }
        case Opt::power: {
            int32_t n = 0;
            const std::string why = parse_integer(value, n);
            if (why.empty()) give(o, offsetof(ParamSet, power_n), n);
            return why;
        }
        case Opt::view: {
            float edges[4];
            const std::string why = parse_reals(value, 4, "four numbers X0,X1,Y0,Y1", edges);
            if (!why.empty()) return why;
            give(o, offsetof(ParamSet, x_min), edges[0]);
            give(o, offsetof(ParamSet, x_max), edges[1]);
            give(o, offsetof(ParamSet, y_min), edges[2]);
            give(o, offsetof(ParamSet, y_max), edges[3]);
            return "";
        }
        case Opt::axes: {
            float axes[2];
            const std::string why = parse_reals(value, 2, "two numbers X,Y", axes);
            if (!why.empty()) return why;
            give(o, offsetof(ParamSet, axis_x), axes[0]);
            give(o, offsetof(ParamSet, axis_y), axes[1]);
            return "";
        }
        case Opt::representation: {
            int32_t r = 0;
            if (!representation_by_name(value, r))
                return "unknown representation " + quoted(value) +
                       " (a number 0..5 or field, conjugate, swapped, unit-field, unit-conjugate, unit-swapped)";
            give(o, offsetof(ParamSet, representation), r);
            return "";
        }
        case Opt::sampling: {
            int32_t s = 0;
            if (!sampling_by_name(value, s))
                return "unknown sampling " + quoted(value) + " (grid, rings, random, none, or 1, 2, 3, 0)";
            give(o, offsetof(ParamSet, sampling_mode), s);
            return "";
        }
        case Opt::step:
        case Opt::dot_radius: {
            float v = 0;
            const std::string why = parse_real(value, v);
            if (!why.empty()) return why;
            // The check of the picture sees only the 0 a tiny step becomes; the text is here.
            if (id == Opt::step && v == 0.0f && names_nonzero(value))
                return quoted(value) + " rounds to 0 in 32-bit reals, and the step must be positive";
            give(o, id == Opt::step ? offsetof(ParamSet, grid_step) : offsetof(ParamSet, dot_radius), v);
            return "";
        }
        case Opt::height:
        case Opt::top:
        case Opt::screen_left:
        case Opt::screen_width: {
            int32_t px = 0;
            const std::string why = parse_integer(value, px);
            if (!why.empty()) return why;
            give(o,
                 id == Opt::height         ? offsetof(ParamSet, window_height)
                 : id == Opt::top          ? offsetof(ParamSet, window_top)
                 : id == Opt::screen_left  ? offsetof(ParamSet, screen_left)
                                           : offsetof(ParamSet, screen_width),
                 px);
            return "";
        }
        case Opt::timeout: {
            float seconds = 0;
            const std::string why = parse_real(value, seconds);
            if (!why.empty()) return why;
            if (!(seconds > 0.0f && seconds <= 3600.0f))
                return quoted(value) + " is not a time of more than 0 and at most 3600 seconds";
            const float ms = seconds * 1000.0f;
            out.timeout_ms = ms < 1.0f ? 1 : static_cast<int32_t>(ms);  // at most 3.6e6, fits
            return "";
        }
        case Opt::plotter:
            if (value.empty()) return "the path is empty";
            out.plotter = value;
            return "";
        case Opt::dpi: {
            int32_t dpi = 0;
            const std::string why = parse_integer(value, dpi);
            if (!why.empty()) return why;
            if (dpi < 1 || dpi > 600) return quoted(value) + " is not between 1 and 600 dots per inch";
            out.dpi = dpi;
            return "";
        }
        case Opt::limit: {
            int32_t limit = 0;
            const std::string why = parse_integer(value, limit);
            if (!why.empty()) return why;
            if (limit < 1 || limit > 100000) return quoted(value) + " is not between 1 and 100000 points";
            out.limit = limit;
            return "";
        }
        case Opt::dir:
            if (value.empty()) return "the directory name is empty";
            out.dir = value;
            return "";
        case Opt::force: o.force = true; return "";
        case Opt::reset: o.reset = true; return "";
        case Opt::dry_run: o.dry_run = true; return "";
        case Opt::json: out.json = true; return "";
        case Opt::help: out.help = true; return "";
    }
    return "";
}

// The command line as CLI11 sees it: every option of the table, and the words that are not
// options (the command word, then its arguments) gathered in one list.
struct Parser {
    CLI::App app{"", "zquiver-ctl"};
    std::map<const CLI::Option*, const OptionInfo*> rows;
    CLI::Option* words = nullptr;
};

void build(Parser& parser) {
    CLI::App& app = parser.app;
    app.set_help_flag();  // --help is an option of the table like any other
    app.allow_extras();   // unknown options are kept, and worded here
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    for (const OptionInfo& option : option_table) {
        std::string names = long_form(option);
        if (option.short_name != 0) names = std::string("-") + option.short_name + "," + names;
        // A flag keeps whatever "--flag=VALUE" gave it, which parse_command_line refuses.
        CLI::Option* added = option.value_name != nullptr ? app.add_option(names) : app.add_flag(names);
        parser.rows[added] = &option;
    }
    parser.words = app.add_option("words")->expected(-1);
}

// The command's arguments, once its options are read: export's file, help's topic.
std::string read_arguments(const std::vector<std::string>& arguments, Invocation& out) {
    switch (out.command) {
        case Command::none: return "missing command (start, plot, explain, stop, presets or export)";
        case Command::help:
            if (arguments.size() > 1) return "unexpected argument " + quoted(arguments[1]);
            if (!arguments.empty()) {
                out.help_topic = command_of(arguments[0]);
                if (out.help_topic == Command::none) return "unknown command " + quoted(arguments[0]);
            }
            return "";
        case Command::export_picture: {
            if (arguments.empty()) return "export needs the file to write, FILE.png or FILE.pdf";
            if (arguments.size() > 1) return "unexpected argument " + quoted(arguments[1]);
            const std::string name = lower(arguments[0]);
            const bool known = name.size() > 4 && (name.ends_with(".png") || name.ends_with(".pdf"));
            if (!known) return quoted(arguments[0]) + ": the file name must end in .png or .pdf";
            out.output = arguments[0];
            return "";
        }
        default:
            if (!arguments.empty()) return "unexpected argument " + quoted(arguments[0]);
            return "";
    }
}

// Walks what CLI11 read, in the order of the line: the command word, the options (each checked
// against the command and applied), the arguments. Stops at the first fault, or at --help,
// which wins over whatever follows.
std::string read_line(const Parser& parser, Invocation& out, std::vector<std::string>& arguments) {
    // CLI11 puts a word like "-2" or "-!" among the words rather than the options it does not
    // know; before "--" it is an unknown option all the same.
    const std::vector<std::string> kept = parser.app.remaining();
    const bool options_ended = std::find(kept.begin(), kept.end(), "--") != kept.end();
    std::map<const CLI::Option*, std::size_t> seen;  // how many results of each are read
    for (const CLI::Option* given : parser.app.parse_order()) {
        const std::string& value = given->results()[seen[given]++];
        if (given == parser.words) {
            if (!options_ended && looks_like_option(value)) return unknown_option(value);
            if (out.command != Command::none) {
                arguments.push_back(value);
                continue;
            }
            out.command = command_of(value);
            if (out.command == Command::none) return "unknown command " + quoted(value);
            continue;
        }
        const auto row = parser.rows.find(given);
        if (row == parser.rows.end()) continue;
        const OptionInfo& option = *row->second;
        const std::string name = long_form(option);
        if (out.command != Command::none && (option.commands & bit(out.command)) == 0)
            return "option " + name + " does not apply to '" + command_name(out.command) + "'";
        if (out.command == Command::none && !before_command(option))
            return "option " + name + " belongs after a command (e.g. zquiver-ctl plot " + name + ")";
        if (option.value_name == nullptr && value != "true") return "option " + name + " takes no value";
        const std::string why = apply_option(option.id, value, out);
        if (!why.empty()) return name + ": " + why;
        if (out.help) return "";
    }
    return "";
}

}  // namespace

std::vector<std::string> options_of(Command command) {
    std::vector<std::string> names;
    for (const OptionForm& form : option_forms(command)) names.push_back(form.long_form);
    return names;
}

const char* command_name(Command command) {
    for (const CommandWord& w : command_words)
        if (w.command == command) return w.word;
    return "";
}

std::vector<Command> all_commands() {
    std::vector<Command> commands;
    for (const CommandWord& w : command_words) commands.push_back(w.command);
    return commands;
}

std::vector<OptionForm> option_forms(Command command) {
    const auto kind_of = [](const OptionInfo& option) {
        switch (option.id) {
            case Opt::preset: return ValueKind::preset;
            case Opt::function: return ValueKind::function;
            case Opt::representation: return ValueKind::representation;
            case Opt::sampling: return ValueKind::sampling;
            case Opt::dir: return ValueKind::directory;
            case Opt::plotter: return ValueKind::file;
            default: return option.value_name == nullptr ? ValueKind::none : ValueKind::other;
        }
    };
    std::vector<OptionForm> forms;
    for (const OptionInfo& option : option_table) {
        const bool taken = command == Command::none ? before_command(option) : (option.commands & bit(command)) != 0;
        if (!taken) continue;
        const std::string short_form = option.short_name != 0 ? std::string{'-', option.short_name} : "";
        forms.push_back({long_form(option), short_form, kind_of(option)});
    }
    return forms;
}

std::string parse_command_line(int argc, const char* const* argv, Invocation& out) {
    out = Invocation{};
    Parser parser;
    try {
        build(parser);
        parser.app.parse(argc, argv);
    } catch (const CLI::Error&) {
        // Only the last word can miss its value: CLI11 takes the word after an option as its
        // value whatever it looks like.
        const std::vector<std::string> words = parser.words != nullptr ? parser.words->results() : std::vector<std::string>{};
        if (!words.empty()) out.command = command_of(words[0]);
        const std::string last = argc > 1 ? argv[argc - 1] : "";
        const OptionInfo* option = looks_like_option(last) ? option_named(last) : nullptr;
        if (option != nullptr && option->value_name != nullptr)
            return "option " + long_form(*option) + " needs a value " + option->value_name;
        return "cannot read the command line";
    }
    std::vector<std::string> arguments;
    const std::string why = read_line(parser, out, arguments);
    if (out.help) {
        out.help_topic = out.command == Command::help ? Command::none : out.command;
        out.command = Command::help;
        return "";
    }
    // CLI11 keeps the options it does not know, and "--", the end of the options.
    for (const std::string& word : parser.app.remaining())
        if (word != "--" && looks_like_option(word)) return unknown_option(word);
    if (!why.empty()) return why;
    return read_arguments(arguments, out);
}
