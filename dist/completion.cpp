// Writes the bash completion of zquiver-ctl: the words it offers, taken from zquiver-ctl's own
// tables (the commands and their options, the catalogue's names and aliases, the presets), so
// that the completion never offers a word zquiver-ctl would refuse; then the completion logic,
// dist/zquiver-ctl.bash, as it is.
//
// usage: completion LOGIC.bash OUT
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/options.h"
#include "front/names.h"
#include "front/presets.h"

namespace {

// `text` in single quotes for the shell.
std::string quoted(const std::string& text) {
    // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so it's comes
    // out as 'it'\''s'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The words joined by single spaces and quoted as one shell word, e.g. {"a", "b"} gives 'a b'; no
// words give ''.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return quoted(out);
}

// The word _zquiver_ctl_value echoes for an option's value; a flag (ValueKind::none) gives
// nullptr, so it gets no case arm.
const char* kind_word(ValueKind kind) {
    switch (kind) {
        case ValueKind::function: return "functions";
        case ValueKind::representation: return "representations";
        case ValueKind::sampling: return "samplings";
        case ValueKind::preset: return "presets";
        case ValueKind::directory: return "directory";
        case ValueKind::file: return "file";
        case ValueKind::other: return "value";
        case ValueKind::none: break;
    }
    return nullptr;
}

// Builds the generated head of the script: one variable per word list, then the two case
// functions, all from the same tables zquiver-ctl parses with.
std::string words() {
    std::ostringstream out;
    std::vector<std::string> commands, preset_names;
    for (Command c : all_commands()) commands.push_back(command_name(c));
    for (const Preset& p : presets) preset_names.push_back(p.name);
    out << "# bash completion for zquiver-ctl, written at build time from its own tables.\n\n"
        << "_zquiver_ctl_commands=" << joined(commands) << "\n"
        << "_zquiver_ctl_functions=" << joined(accepted_function_names()) << "\n"
        << "_zquiver_ctl_representations=" << joined(accepted_representation_names()) << "\n"
        << "_zquiver_ctl_samplings=" << joined(accepted_sampling_names()) << "\n"
        << "_zquiver_ctl_presets=" << joined(preset_names) << "\n\n";

    // The options of each command, and what every option's value names.
    std::vector<Command> scopes = {Command::none};
    // The scope with no command comes first, so the options taken before a command get their own
    // arm.
    for (Command c : all_commands()) scopes.push_back(c);
    std::string options, values;
    std::vector<std::string> seen;
    for (Command c : scopes) {
        std::vector<std::string> spellings;
        for (const OptionForm& form : option_forms(c)) {
            spellings.push_back(form.long_form);
            if (!form.short_form.empty()) spellings.push_back(form.short_form);
            const char* kind = kind_word(form.value);
            // The case label, 'long' or 'long'|'short'; an option that several commands share
            // yields the same label each time, and seen keeps only its first arm.
            const std::string pattern =
                quoted(form.long_form) + (form.short_form.empty() ? "" : "|" + quoted(form.short_form));
            // Flags are still listed among the spellings but get no value arm.
            if (kind == nullptr || std::find(seen.begin(), seen.end(), pattern) != seen.end()) continue;
            seen.push_back(pattern);
            values += "    " + pattern + ") echo " + kind + " ;;\n";
        }
        // Every scope gets an arm, even one with no options, which then echoes ''.
        options += "    " + quoted(command_name(c)) + ") echo " + joined(spellings) + " ;;\n";
    }
    out << "# The options COMMAND takes; no command: those taken before one.\n"
        << "_zquiver_ctl_options() {\n  case $1 in\n" << options << "  esac\n}\n\n"
        << "# What the value of OPTION names; nothing for a flag.\n"
        << "_zquiver_ctl_value() {\n  case $1 in\n" << values << "  esac\n}\n\n";
    return out.str();
}

}  // namespace

// Exits 2 for a wrong argument count and 1 when a file cannot be read or written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: completion LOGIC.bash OUT\n");
        return 2;
    }
    std::ifstream logic(argv[1]);
    std::ostringstream logic_text;
    logic_text << logic.rdbuf();
    // An empty logic file is refused like an unreadable one, so the output never lacks the logic.
    if (!logic || logic_text.str().empty()) {
        std::fprintf(stderr, "completion: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2]);
    // The generated words come first, then the logic text unchanged.
    out << words() << logic_text.str();
    // Flushing surfaces a failed open or write in one check before the status is chosen.
    if (!out.flush()) {
        std::fprintf(stderr, "completion: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
