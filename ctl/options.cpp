// The command line of zquiver-ctl. One table lists every option with the commands it applies
// to; parse_command_line walks argv against it and apply_option turns each value into fields
// of the picture or settings of the invocation. The help texts are written out by hand below,
// so that they read well; a unit test checks that they name every option of their command.
#include "ctl/options.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "ctl/picture.h"

namespace {

enum class Opt {
    preset, function, coef_a, coef_b, shift, power, view, axes, representation, sampling, step, dot_radius,
    height, top, screen_left, screen_width, force, reset, dry_run, timeout, plotter, dpi, dir, help,
};

// Which commands accept an option, as a mask of bits 1 << Command.
constexpr unsigned bit(Command c) { return 1u << static_cast<unsigned>(c); }
constexpr unsigned on_picture = bit(Command::start) | bit(Command::plot);
constexpr unsigned on_handshake = on_picture | bit(Command::stop);
constexpr unsigned on_any = ~0u;

struct OptionInfo {
    Opt id;
    const char* long_name;   // without the leading "--"
    char short_name;         // 0: no short form
    const char* value_name;  // nullptr: a flag without a value
    unsigned commands;       // mask of the commands that accept it
};

constexpr OptionInfo option_table[] = {
    {Opt::preset, "preset", 'p', "NAME", on_picture},
    {Opt::function, "function", 'f', "F", on_picture},
    {Opt::coef_a, "coef-a", 'A', "Z", on_picture},
    {Opt::coef_b, "coef-b", 'B', "Z", on_picture},
    {Opt::shift, "shift", 'S', "Z", on_picture},
    {Opt::power, "power", 'n', "N", on_picture},
    {Opt::view, "view", 'v', "X0,X1,Y0,Y1", on_picture},
    {Opt::axes, "axes", 0, "X,Y", on_picture},
    {Opt::representation, "representation", 'r', "R", on_picture},
    {Opt::sampling, "sampling", 's', "S", on_picture},
    {Opt::step, "step", 'g', "H", on_picture},
    {Opt::dot_radius, "dot-radius", 'd', "R", on_picture},
    {Opt::height, "height", 0, "PX", on_picture},
    {Opt::top, "top", 0, "PX", on_picture},
    {Opt::screen_left, "screen-left", 0, "PX", on_picture},
    {Opt::screen_width, "screen-width", 0, "PX", on_picture},
    {Opt::force, "force", 0, nullptr, on_picture},
    {Opt::reset, "reset", 0, nullptr, on_picture},
    {Opt::dry_run, "dry-run", 0, nullptr, on_picture},
    {Opt::timeout, "timeout", 't', "SECONDS", on_handshake},
    {Opt::plotter, "plotter", 0, "PATH", bit(Command::start)},
    {Opt::dpi, "dpi", 0, "N", bit(Command::export_picture)},
    {Opt::dir, "dir", 'C', "DIR", on_handshake | bit(Command::export_picture)},
    {Opt::help, "help", 'h', nullptr, on_any},
};

struct CommandWord {
    Command command;
    const char* word;
};

constexpr CommandWord command_words[] = {
    {Command::start, "start"},     {Command::plot, "plot"},
    {Command::stop, "stop"},       {Command::presets, "presets"},
    {Command::export_picture, "export"}, {Command::help, "help"},
};

// Names of the catalogue functions, in id order; aliases follow in their own table.
struct FunctionEntry {
    const char* name;
    const char* formula;
};
constexpr FunctionEntry function_entries[] = {
    {"z^n", "A z^n"},
    {"exp", "A exp(B z)"},
    {"sin", "A sin(B z)"},
    {"cos", "A cos(B z)"},
    {"sqrt", "A sqrt(z)"},
    {"log", "A log(z + S)"},
    {"pole", "A/(z^n - B)"},
    {"sqrt-poly", "A sqrt(z^n - B)"},
    {"inv-sqrt-poly", "A/sqrt(z^n - B)"},
    {"exp-pole", "A exp(B/z^n)"},
    {"inv-sin-pole", "A/sin(B/z^n)"},
};
static_assert(std::size(function_entries) == 11, "one entry per catalogue function 1..11");

constexpr const char* representation_names[] = {"field",      "conjugate",      "swapped",
                                                 "unit-field", "unit-conjugate", "unit-swapped"};
static_assert(std::size(representation_names) == 6, "one name per representation 0..5");

constexpr const char* sampling_names[] = {"none", "grid", "rings", "random"};
static_assert(std::size(sampling_names) == 4, "one name per sampling mode 0..3");

struct Alias {
    const char* name;
    int32_t value;
};
constexpr Alias function_aliases[] = {{"power", 1}};
constexpr Alias representation_aliases[] = {{"polya", 1}, {"unit", 3}, {"unit-polya", 4}};
constexpr Alias sampling_aliases[] = {{"polar", 2}};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, then decimal digits: the spelling of an integer field.
bool integer_syntax(const std::string& text) {
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!is_digit(text[i])) return false;
    return true;
}

// The spelling of a real field: sign, digits with an optional point, optional exponent.
bool real_syntax(const std::string& text) {
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i]); ++i) ++digits;
    if (digits == 0) return false;
    if (i < text.size() && std::strchr("EeDd", text[i]) != nullptr) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == text.size();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// True when a text of real_syntax has a digit other than 0 before its exponent: it names a
// number that is not zero, however small.
bool names_nonzero(const std::string& text) {
    for (char c : text) {
        if (std::strchr("EeDd", c) != nullptr) return false;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

// "" or why `text` is not a 32-bit integer.
std::string read_int(const std::string& raw, int32_t& out) {
    const std::string text = trim(raw);
    if (!integer_syntax(text)) return quoted(raw) + " is not an integer";
    if (!parse_int_value(text, out)) return quoted(raw) + " is outside the 32-bit range";
    return "";
}

// "" or why `text` is not a 32-bit real.
std::string read_real(const std::string& raw, float& out) {
    const std::string text = trim(raw);
    if (!real_syntax(text)) return quoted(raw) + " is not a number";
    // The plotter reads such a value as an infinity; from the command line it is a slip.
    if (!parse_real_value(text, out) || std::isinf(out)) return quoted(raw) + " is too large for a 32-bit real";
    return "";
}

// Splits "a,b,c" at the commas.
std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// Writes a field of the picture and marks it as given, finding its file index by its place
// in ParamSet, so that this code cannot drift from the order of param_fields.
void give(PlotOptions& o, std::size_t offset, float value) {
    for (std::size_t i = 0; i < param_count; ++i)
        if (param_fields[i].offset == offset) {
            set_param_real(o.values, i, value);
            o.given[i] = true;
        }
}

void give(PlotOptions& o, std::size_t offset, int32_t value) {
    for (std::size_t i = 0; i < param_count; ++i)
        if (param_fields[i].offset == offset) {
            set_param_int(o.values, i, value);
            o.given[i] = true;
        }
}

void give(PlotOptions& o, std::size_t offset, ComplexParam value) {
    give(o, offset, value.re);
    give(o, offset + sizeof(float), value.im);
}

// Reads "x0,x1,..." into `count` reals.
std::string read_reals(const std::string& text, std::size_t count, const char* shape, float* out) {
    const std::vector<std::string> parts = split_commas(text);
    if (parts.size() != count) return quoted(text) + " is not " + shape;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string why = read_real(parts[i], out[i]);
        if (!why.empty()) return why;
    }
    return "";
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
            const std::string why = read_int(value, n);
            if (why.empty()) give(o, offsetof(ParamSet, power_n), n);
            return why;
        }
        case Opt::view: {
            float edges[4];
            const std::string why = read_reals(value, 4, "four numbers X0,X1,Y0,Y1", edges);
            if (!why.empty()) return why;
            give(o, offsetof(ParamSet, x_min), edges[0]);
            give(o, offsetof(ParamSet, x_max), edges[1]);
            give(o, offsetof(ParamSet, y_min), edges[2]);
            give(o, offsetof(ParamSet, y_max), edges[3]);
            return "";
        }
        case Opt::axes: {
            float axes[2];
            const std::string why = read_reals(value, 2, "two numbers X,Y", axes);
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
            const std::string why = read_real(value, v);
            if (!why.empty()) return why;
            // The check of the picture sees only the 0 a tiny step becomes; the text is here.
            if (id == Opt::step && v == 0.0f && names_nonzero(trim(value)))
                return quoted(value) + " rounds to 0 in 32-bit reals, and the step must be positive";
            give(o, id == Opt::step ? offsetof(ParamSet, grid_step) : offsetof(ParamSet, dot_radius), v);
            return "";
        }
        case Opt::height:
        case Opt::top:
        case Opt::screen_left:
        case Opt::screen_width: {
            int32_t px = 0;
            const std::string why = read_int(value, px);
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
            const std::string why = read_real(value, seconds);
            if (!why.empty()) return why;
            if (!(seconds > 0.0f && seconds <= 3600.0f)) return quoted(value) + " is not between 0 and 3600 seconds";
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
            const std::string why = read_int(value, dpi);
            if (!why.empty()) return why;
            if (dpi < 1 || dpi > 600) return quoted(value) + " is not between 1 and 600 dots per inch";
            out.dpi = dpi;
            return "";
        }
        case Opt::dir:
            if (value.empty()) return "the directory name is empty";
            out.dir = value;
            return "";
        case Opt::force: o.force = true; return "";
        case Opt::reset: o.reset = true; return "";
        case Opt::dry_run: o.dry_run = true; return "";
        case Opt::help: out.help = true; return "";
    }
    return "";
}

const OptionInfo* find_long(std::string_view name) {
    for (const OptionInfo& option : option_table)
        if (name == option.long_name) return &option;
    return nullptr;
}

const OptionInfo* find_short(char name) {
    for (const OptionInfo& option : option_table)
        if (option.short_name != 0 && option.short_name == name) return &option;
    return nullptr;
}

bool lookup(const std::string& text, const char* const* names, std::size_t count, int32_t first_value,
            const Alias* aliases, std::size_t alias_count, int32_t& out) {
    const std::string key = lower(trim(text));
    for (std::size_t i = 0; i < count; ++i)
        if (key == names[i]) {
            out = first_value + static_cast<int32_t>(i);
            return true;
        }
    for (std::size_t i = 0; i < alias_count; ++i)
        if (key == aliases[i].name) {
            out = aliases[i].value;
            return true;
        }
    int32_t number = 0;
    if (!read_int(key, number).empty()) return false;
    if (number < first_value || number - first_value >= static_cast<int32_t>(count)) return false;
    out = number;
    return true;
}

}  // namespace

bool function_by_name(const std::string& text, int32_t& function_id) {
    const char* names[std::size(function_entries)];
    for (std::size_t i = 0; i < std::size(function_entries); ++i) names[i] = function_entries[i].name;
    return lookup(text, names, std::size(names), 1, function_aliases, std::size(function_aliases), function_id);
}

bool representation_by_name(const std::string& text, int32_t& representation) {
    return lookup(text, representation_names, std::size(representation_names), 0, representation_aliases,
                  std::size(representation_aliases), representation);
}

bool sampling_by_name(const std::string& text, int32_t& sampling_mode) {
    return lookup(text, sampling_names, std::size(sampling_names), 0, sampling_aliases, std::size(sampling_aliases),
                  sampling_mode);
}

const char* function_name(int32_t function_id) {
    return function_id >= 1 && function_id <= 11 ? function_entries[function_id - 1].name : nullptr;
}

const char* function_formula(int32_t function_id) {
    return function_id >= 1 && function_id <= 11 ? function_entries[function_id - 1].formula : nullptr;
}

const char* representation_name(int32_t representation) {
    return representation >= 0 && representation <= 5 ? representation_names[representation] : nullptr;
}

const char* sampling_name(int32_t sampling_mode) {
    return sampling_mode >= 0 && sampling_mode <= 3 ? sampling_names[sampling_mode] : nullptr;
}

std::string parse_complex(const std::string& raw, ComplexParam& out) {
    std::string text;
    for (char c : raw)
        if (c != ' ' && c != '\t') text.push_back(c);
    const std::string malformed = quoted(raw) + " is not a complex number (write it like 1+2i, -0.5i or 3)";
    if (text.empty()) return malformed;

    std::string re_text, im_text;
    bool has_imaginary = text.back() == 'i';
    if (!has_imaginary) {
        re_text = text;
    } else {
        const std::string body = text.substr(0, text.size() - 1);
        // The imaginary part starts at the last sign that is not an exponent's sign.
        std::size_t split = std::string::npos;
        for (std::size_t k = body.size(); k-- > 1;)
            if ((body[k] == '+' || body[k] == '-') && std::strchr("EeDd", body[k - 1]) == nullptr) {
                split = k;
                break;
            }
        if (split == std::string::npos) {
            im_text = body;
        } else {
            re_text = body.substr(0, split);
            im_text = body.substr(split);
        }
        // A bare i, +i or -i has the coefficient 1.
        if (im_text.empty() || im_text == "+" || im_text == "-") im_text += "1";
    }

    ComplexParam z{0.0f, 0.0f};
    struct Part {
        const std::string& text;
        float& value;
        const char* name;
    } parts[] = {{re_text, z.re, "real part"}, {im_text, z.im, "imaginary part"}};
    for (const Part& part : parts) {
        if (part.text.empty()) continue;
        if (!real_syntax(part.text)) return malformed;
        if (!parse_real_value(part.text, part.value) || std::isinf(part.value))
            return quoted(raw) + ": the " + part.name + " is too large for a 32-bit real";
    }
    out = z;
    return "";
}

std::string format_real(float value) {
    char text[48];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        float back = 0;
        if (parse_real_value(text, back) && std::memcmp(&back, &value, sizeof value) == 0) break;
    }
    return text;
}

std::string format_complex(ComplexParam value) {
    if (value.im == 0.0f) return format_real(value.re);
    std::string im = format_real(value.im);
    if (im == "1") im = "";
    if (im == "-1") im = "-";
    if (value.re == 0.0f) return im + "i";
    if (im.empty() || im[0] != '-') im = "+" + im;
    return format_real(value.re) + im + "i";
}

std::vector<std::string> options_of(Command command) {
    std::vector<std::string> names;
    for (const OptionInfo& option : option_table)
        if ((option.commands & bit(command)) != 0) names.push_back(std::string("--") + option.long_name);
    return names;
}

const char* command_name(Command command) {
    for (const CommandWord& w : command_words)
        if (w.command == command) return w.word;
    return "";
}

std::string parse_command_line(int argc, const char* const* argv, Invocation& out) {
    out = Invocation{};
    bool options_ended = false;  // after "--" every word is an argument
    std::vector<std::string> arguments;

    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (!options_ended && word == "--") {
            options_ended = true;
            continue;
        }
        const bool is_option = !options_ended && word.size() > 1 && word[0] == '-';
        if (!is_option) {
            if (out.command != Command::none) {
                arguments.push_back(word);
                continue;
            }
            for (const CommandWord& w : command_words)
                if (word == w.word) out.command = w.command;
            if (out.command == Command::none) return "unknown command " + quoted(word);
            continue;
        }
        // --name, --name=value, -x, -xvalue
        const OptionInfo* option = nullptr;
        std::string value;
        bool value_attached = false;
        if (word[1] == '-') {
            const std::size_t equals = word.find('=');
            option = find_long(std::string_view(word).substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
                value_attached = true;
            }
        } else {
            option = find_short(word[1]);
            if (word.size() > 2) {
                value = word.substr(2);
                value_attached = true;
            }
        }
        if (option == nullptr)
            return "unknown option " + quoted(word[1] == '-' ? word.substr(0, word.find('=')) : word.substr(0, 2));

        const std::string name = std::string("--") + option->long_name;
        if (out.command != Command::none && (option->commands & bit(out.command)) == 0)
            return "option " + name + " does not apply to '" + command_name(out.command) + "'";
        if (out.command == Command::none && option->id != Opt::dir && option->id != Opt::help)
            return "option " + name + " belongs after a command (e.g. zquiver-ctl plot " + name + ")";

        if (option->value_name == nullptr) {
            if (value_attached) return "option " + name + " takes no value";
        } else if (!value_attached) {
            if (i + 1 >= argc) return "option " + name + " needs a value " + option->value_name;
            value = argv[++i];
        }
        const std::string why = apply_option(option->id, value, out);
        if (!why.empty()) return name + ": " + why;
        if (out.help) break;  // help wins over whatever follows
    }

    if (out.help) {
        out.help_topic = out.command == Command::help ? Command::none : out.command;
        out.command = Command::help;
        return "";
    }
    switch (out.command) {
        case Command::none: return "missing command (start, plot, stop, presets or export)";
        case Command::help:
            if (arguments.size() > 1) return "unexpected argument " + quoted(arguments[1]);
            if (!arguments.empty()) {
                for (const CommandWord& w : command_words)
                    if (arguments[0] == w.word) out.help_topic = w.command;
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

std::string help_text(Command command) {
    switch (command) {
        case Command::start:
            return R"(Usage: zquiver-ctl start [OPTION]...
Start the zquiver plotter in DIR unless one is running there already, then
send it a picture and wait until it has read it. The plotter runs detached;
its messages go to DIR/zquiver.log. It needs an X display (DISPLAY).

Takes every option of 'zquiver-ctl plot' (see 'zquiver-ctl plot --help'), and
      --plotter PATH         the plotter to run (default: the zquiver next to
                             zquiver-ctl, or $ZQUIVER_PLOTTER)
  -t, --timeout SECONDS      how long to wait for the plotter (default 2)
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Exit status: 0 when the plotter runs and has read the picture, 2 on a usage
error, 1 on any other failure.
)";
        case Command::plot:
            return R"(Usage: zquiver-ctl plot [OPTION]...
Send a picture to the plotter running in DIR and wait until it has read it.
Values not given keep what zquiver-ctl last sent in DIR (remembered in
DIR/.zquiver-ctl-state), or else those of the default picture, the preset
two-poles.

The picture:
  -p, --preset NAME          start from a named picture ('zquiver-ctl presets')
  -f, --function F           f(z), by number or name:
                               1 z^n            A z^n
                               2 exp            A exp(B z)
                               3 sin            A sin(B z)
                               4 cos            A cos(B z)
                               5 sqrt           A sqrt(z)
                               6 log            A log(z + S)
                               7 pole           A/(z^n - B)
                               8 sqrt-poly      A sqrt(z^n - B)
                               9 inv-sqrt-poly  A/sqrt(z^n - B)
                              10 exp-pole       A exp(B/z^n)
                              11 inv-sin-pole   A/sin(B/z^n)
  -A, --coef-a Z             the coefficient A; in the unit-* representations
                             its real part is also the length of every arrow
  -B, --coef-b Z             the coefficient B
  -S, --shift Z              the shift S of log(z + S)
  -n, --power N              the exponent n
                             complex numbers are written 1+2i, -0.5i, 3, 2-i
  -r, --representation R     the vector drawn for w = f(z), by number or name:
                               0 field           w
                               1 conjugate       conj(w), the Polya field
                               2 swapped         (Im w, Re w)
                               3 unit-field      w, 4 unit-conjugate,
                                 5 unit-swapped: the same directions with
                                 arrows of length Re A
  -v, --view X0,X1,Y0,Y1     the rectangle of the plane shown, X0<X1, Y0<Y1
      --axes X,Y             where the vertical and horizontal axes are drawn
  -s, --sampling S           grid, rings (around 0), random, or none
  -g, --step H               the spacing of the samples, plane units (> 0)
  -d, --dot-radius R         the radius of the dots that mark zeros and
                             poles, plane units

The window, in pixels:
      --height PX            the height; the width follows the view's aspect
      --top PX               the top edge
      --screen-left PX       the window's right edge lies 10 pixels left of
      --screen-width PX        screen-left + screen-width

Control:
      --force                draw even a sampling of more than 200000 glyphs
      --reset                start from the default picture, not the
                             remembered one
      --dry-run              print the parameter file instead of sending it
  -t, --timeout SECONDS      how long to wait for the plotter (default 2)
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Examples:
  zquiver-ctl plot --function sin -B 1 --view -6,6,-3,3
  zquiver-ctl plot --preset essential --step 0.02
  zquiver-ctl plot -r conjugate -A 0.05 --sampling rings

Exit status: 0 when the plotter has read the picture, 2 on a usage error or a
picture the plotter cannot draw, 1 when no plotter read it in time (the file
is then left for the next plotter started in DIR) or on any other failure.
)";
        case Command::stop:
            return R"(Usage: zquiver-ctl stop [OPTION]...
Tell the plotter in DIR to save its picture to DIR/zquiver.eps and exit, and
wait until it has.

  -t, --timeout SECONDS      how long to wait for the plotter (default 2)
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Exit status: 0 when the plotter stopped with status 0, 1 when none was
running or it failed, 2 on a usage error.
)";
        case Command::presets:
            return R"(Usage: zquiver-ctl presets
List the named pictures that 'zquiver-ctl plot --preset NAME' draws, each
with the options it stands for.

  -h, --help                 show this help and exit
)";
        case Command::export_picture:
            return R"(Usage: zquiver-ctl export FILE.png|FILE.pdf [OPTION]...
Convert the finished picture DIR/zquiver.eps to a PNG or PDF file with
ghostscript. The plotter finishes the file when it stops ('zquiver-ctl stop');
the picture being drawn is still open and is not exported.

FILE is taken relative to the current directory, not to DIR. It is replaced
only when the conversion succeeds; a failed export leaves it as it was.

      --dpi N                PNG only: the resolution (default 72: one pixel
                             per window pixel; 144 for a sharper picture);
                             a PDF keeps the picture's lines and ignores it
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Exit status: 0 on success, 2 on a usage error, 1 on any other failure.
)";
        default:
            return R"(Usage: zquiver-ctl [-C DIR] COMMAND [OPTION]...
Drive the zquiver plotter, which draws complex functions as vector fields,
through its parameter file in DIR (default: the current directory).

Commands:
  start      start the plotter in DIR unless one is running, then plot
  plot       send a new picture to the plotter
  stop       tell the plotter to save zquiver.eps and exit
  presets    list the named pictures
  export     convert the finished zquiver.eps to PNG or PDF
  help       show the help of a command

Options:
  -C, --dir DIR              work in DIR instead of the current directory
  -h, --help                 show this help and exit

Run 'zquiver-ctl COMMAND --help' for the options of a command.
Exit status: 0 on success, 2 on a usage error, 1 on any other failure.
)";
    }
}
