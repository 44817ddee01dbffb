// md2man: turns a manual page written in a small Markdown into roff for man(1).
//
// The pages are written once: a page's own source holds only what belongs to the manual
// (its name, synopsis, files, see also) and takes the rest from where it is already written,
// through directives on a line of their own:
//   @include FILE HEADING   the lines under the heading HEADING of FILE, up to its next heading
//                           (how the README's tables become the plotter's page)
//   @verbatim FILE          FILE as it is, in a no-fill block (a command's --help)
//   @help PROGRAM ARG...    what PROGRAM (found in a --dir) prints when run with the ARGs, read
//                           as a --help text: headings, option lists and paragraphs
//   @usage PROGRAM ARG...   the "Usage:" line of that text, in bold (for the synopsis)
//   @enum FILE TITLE|TITLE  the enumerators of FILE written "name = value,  // meaning", as a
//                           table with these two column titles; a value named *_base begins a
//                           range and reads "value + N" (how the exit statuses, named once
//                           in the code, reach the page)
// FILE is looked up in each --dir given, in order.
//
// The Markdown is the one the README uses: "#" headings (level 1 a section, deeper ones a
// subsection), paragraphs, "- " lists, a term over ": its definition" (and ":: " lines of
// it that keep their own line and indent), pipe tables, fenced
// or indented code, `code`, **bold**, [links](url); image lines are left out. Tables go to
// tbl, with the last column wrapped to whatever width the others leave, so that they fit an
// 80-column terminal.
//
// usage: md2man --out PAGE.1 --name NAME --section N --source TEXT --manual TEXT
//               [--dir DIR]... SOURCE.md
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string out, name, section, source, manual, input;
    std::vector<std::string> dirs;
};

bool read_file(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return true;
}

// The lines of FILE, looked up in the --dir directories; false when no directory has it.
bool read_in_dirs(const Options& opt, const std::string& name, std::vector<std::string>& lines) {
    for (const std::string& dir : opt.dirs)
        if (read_file(dir + "/" + name, lines)) return true;
    return false;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// 1 for "# x", 2 for "## x", ...; 0 when the line is not a heading.
int heading_level(const std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == '#') ++n;
    return n > 0 && n < line.size() && line[n] == ' ' ? static_cast<int>(n) : 0;
}

// The code point of the UTF-8 sequence at text[i], advancing i past it; U+FFFD for a byte
// that does not begin a whole sequence.
char32_t next_code_point(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? 0xFFFD : lead & (0x7F >> length);
    if (length == 1 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return code;
}

// Text as roff input, all in ASCII: the escape character escaped, every other character
// named by its code point (\[u00F3]), and in code a hyphen as the minus it is typed with.
std::string escape(const std::string& text, bool code) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            char name[16];
            std::snprintf(name, sizeof name, "\\[u%04X]", static_cast<unsigned>(next_code_point(text, i)));
            out += name;
            continue;
        }
        if (c == '\\') out += "\\e";
        else if (c == '-' && code) out += "\\-";
        else out += c;
        ++i;
    }
    return out;
}

// One line of Markdown text to roff: `code` and **bold** in bold, links as their text.
std::string inline_roff(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '`') {
            const std::size_t end = text.find('`', i + 1);
            if (end != std::string::npos) {
                out += "\\fB" + escape(text.substr(i + 1, end - i - 1), true) + "\\fR";
                i = end + 1;
                continue;
            }
        }
        if (text.compare(i, 2, "**") == 0) {
            const std::size_t end = text.find("**", i + 2);
            if (end != std::string::npos) {
                out += "\\fB" + inline_roff(text.substr(i + 2, end - i - 2)) + "\\fR";
                i = end + 2;
                continue;
            }
        }
        if (text[i] == '[') {
            const std::size_t close = text.find("](", i + 1);
            const std::size_t end = close == std::string::npos ? close : text.find(')', close + 2);
            if (end != std::string::npos) {
                out += inline_roff(text.substr(i + 1, close - i - 1));
                i = end + 1;
                continue;
            }
        }
        const std::size_t start = i++;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        out += escape(text.substr(start, i - start), false);
    }
    return out;
}

// A text line as roff input: a leading period or apostrophe would be read as a request.
std::string text_line(const std::string& roff) {
    return !roff.empty() && (roff[0] == '.' || roff[0] == '\'') ? "\\&" + roff : roff;
}

std::vector<std::string> table_cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string text = trim(row);
    if (starts_with(text, "|")) text.erase(0, 1);
    if (!text.empty() && text.back() == '|') text.pop_back();
    std::stringstream split(text);
    std::string cell;
    while (std::getline(split, cell, '|')) cells.push_back(trim(cell));
    return cells;
}

// A pipe table: the header in bold; the last column is a text block in an
// expanding column, so that tbl wraps it to the width the others leave.
void emit_table(const std::vector<std::string>& rows, std::string& out) {
    const std::size_t columns = table_cells(rows[0]).size();
    std::string format;
    for (std::size_t c = 0; c < columns; ++c) format += c + 1 < columns ? "l " : "lx.";
    out += ".PP\n.TS\n" + format + "\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == 1) continue;  // the |---|---| line: a rule here leaves blank lines in man's output
        std::vector<std::string> cells = table_cells(rows[r]);
        cells.resize(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            std::string cell = inline_roff(cells[c]);
            if (r == 0) cell = "\\fB" + cell + "\\fR";
            if (c + 1 < columns) out += text_line(cell) + "\t";
            else out += "T{\n" + text_line(cell) + "\nT}\n";
        }
    }
    out += ".TE\n";
}

void emit_verbatim(const std::vector<std::string>& lines, std::string& out) {
    out += ".PP\n.RS 2\n.nf\n";
    for (const std::string& line : lines) out += text_line(escape(line, true)) + "\n";
    out += ".fi\n.RE\n";
}

// The lines under `heading` in `lines`, up to the next heading; false when it is not there.
bool section_of(const std::vector<std::string>& lines, const std::string& heading, std::vector<std::string>& body) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (heading_level(lines[i]) == 0 || trim(lines[i].substr(lines[i].find(' '))) != heading) continue;
        for (std::size_t j = i + 1; j < lines.size() && heading_level(lines[j]) == 0; ++j) body.push_back(lines[j]);
        return true;
    }
    return false;
}

// "| value | meaning |" for a line "name = value,  // meaning", or "" for any other line.
std::string enumerator_row(const std::string& line) {
    const std::size_t equals = line.find(" = ");
    const std::size_t comment = line.find("//");
    if (equals == std::string::npos || comment == std::string::npos || comment < equals) return "";
    const std::string name = trim(line.substr(0, equals));
    std::string value = trim(line.substr(equals + 3, comment - equals - 3));
    if (!value.empty() && value.back() == ',') value.pop_back();
    if (name.empty() || value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return "";
    if (name.size() > 5 && name.compare(name.size() - 5, 5, "_base") == 0) value += " + N";
    return "| " + value + " | " + trim(line.substr(comment + 2)) + " |";
}

// What `argv` prints on standard output, run without a shell; false when it cannot be run
// or does not exit with status 0.
bool output_of(const std::vector<std::string>& argv, std::vector<std::string>& lines) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::stringstream split(text);
    std::string line;
    while (std::getline(split, line)) lines.push_back(line);
    return true;
}

std::size_t indent_of(const std::string& line) {
    const std::size_t n = line.find_first_not_of(' ');
    return n == std::string::npos ? line.size() : n;
}

// A --help text as Markdown for this converter:
//   "Usage: X"                    left out: @usage puts it in the synopsis
//   "Heading:" at the margin      a bold line (an option list follows)
//   "  -x, --name ARG   text"     an entry: the words before the gap over their text; lines
//                                 indented to the text continue it, deeper ones (a table
//                                 inside the text) keep their own lines
//   any other indented line       an example, kept as it is
//   other lines at the margin     paragraphs
// A continuation line that follows a short line, or begins with "-", was not wrapped there:
// it begins a line of its own.
void help_to_markdown(const std::vector<std::string>& help, std::vector<std::string>& out) {
    constexpr std::size_t wrapped_width = 60;  // a line shorter than this ended where its author ended it
    std::size_t text_column = 0;               // where the current entry's text begins; 0: no entry
    std::size_t previous_length = 0;
    for (const std::string& line : help) {
        const std::size_t indent = indent_of(line);
        const std::string body = trim(line);
        if (body.empty()) {
            out.push_back("");
            text_column = 0;
        } else if (indent == 0) {
            out.push_back("");
            if (starts_with(body, "Usage: ")) continue;  // the page's synopsis has it (@usage)
            else if (body.back() == ':') out.insert(out.end(), {"**" + body + "**", ""});
            else {
                out.pop_back();
                if (text_column != 0) out.push_back("");
                out.push_back(body);
            }
            text_column = 0;
        } else if (text_column != 0 && indent >= text_column) {
            const bool own_line = indent > text_column || previous_length < wrapped_width || body[0] == '-';
            if (own_line) out.push_back(":: " + std::string(indent - text_column, ' ') + body);
            else out.back() += " " + body;
        } else if (const std::size_t gap = line.find("  ", indent); gap != std::string::npos) {
            const std::size_t text = line.find_first_not_of(' ', gap);
            out.push_back("");
            out.push_back("`" + line.substr(indent, gap - indent) + "`");
            out.push_back(": " + line.substr(text));
            text_column = text;
        } else {
            out.push_back("    " + body);
            text_column = 0;
        }
        previous_length = line.size();
    }
}

// Expands the directives; returns "" or why a directive could not be followed.
std::string expand(const Options& opt, const std::vector<std::string>& in, std::vector<std::string>& out) {
    for (const std::string& line : in) {
        if (starts_with(line, "@include ")) {
            const std::string args = trim(line.substr(9));
            const std::size_t space = args.find(' ');
            const std::string file = args.substr(0, space);
            const std::string heading = space == std::string::npos ? "" : trim(args.substr(space));
            std::vector<std::string> lines, body;
            if (!read_in_dirs(opt, file, lines)) return "cannot read " + file;
            if (!section_of(lines, heading, body)) return file + " has no heading \"" + heading + "\"";
            out.insert(out.end(), body.begin(), body.end());
        } else if (starts_with(line, "@enum ")) {
            const std::string args = trim(line.substr(6));
            const std::size_t space = args.find(' ');
            const std::string file = args.substr(0, space);
            std::vector<std::string> lines;
            if (!read_in_dirs(opt, file, lines)) return "cannot read " + file;
            const std::size_t rows = out.size();
            out.push_back("| " + (space == std::string::npos ? std::string() : trim(args.substr(space))) + " |");
            out.push_back("|---|---|");
            for (const std::string& source : lines) {
                const std::string row = enumerator_row(source);
                if (!row.empty()) out.push_back(row);
            }
            if (out.size() == rows + 2) return file + " has no enumerator with a comment";
        } else if (starts_with(line, "@help ") || starts_with(line, "@usage ")) {
            const bool usage_only = starts_with(line, "@usage ");
            std::vector<std::string> argv, help;
            std::stringstream split(line.substr(line.find(' ')));
            for (std::string word; split >> word;) argv.push_back(word);
            if (argv.empty()) return "@help names no program";
            for (const std::string& dir : opt.dirs)
                if (access((dir + "/" + argv[0]).c_str(), X_OK) == 0) {
                    argv[0] = dir + "/" + argv[0];
                    break;
                }
            if (!output_of(argv, help)) return "cannot run " + trim(line.substr(line.find(' ')));
            if (!usage_only) {
                help_to_markdown(help, out);
                continue;
            }
            if (help.empty() || !starts_with(help[0], "Usage: ")) return argv[0] + " prints no usage line";
            out.insert(out.end(), {"`" + help[0].substr(7) + "`", ""});
        } else if (starts_with(line, "@verbatim ")) {
            const std::string file = trim(line.substr(10));
            std::vector<std::string> lines;
            if (!read_in_dirs(opt, file, lines)) return "cannot read " + file;
            out.push_back("```");
            out.insert(out.end(), lines.begin(), lines.end());
            out.push_back("```");
        } else {
            out.push_back(line);
        }
    }
    return "";
}

std::string quoted(const std::string& text) { return "\"" + escape(text, false) + "\""; }

std::string convert(const Options& opt, const std::vector<std::string>& lines) {
    std::string out = "'\\\" t\n";  // tells man to run the page through tbl
    out += ".TH " + quoted(opt.name) + " " + opt.section + " \"\" " + quoted(opt.source) + " " + quoted(opt.manual) + "\n";
    // Ragged right without hyphenation reads better in a terminal; the catalogue's n-th power
    // has no glyph in a plain ASCII terminal.
    out += ".ad l\n.nh\n.fchar \\[u207F] ^n\n";
    // Nor is a line broken after a hyphen: "unit-conjugate" and "--view" stay whole.
    out += ".cflags 0 -\n";

    enum class Block { none, paragraph, item } block = Block::none;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (trim(line).empty()) {
            block = Block::none;
            ++i;
        } else if (const int level = heading_level(line)) {
            out += (level == 1 ? ".SH " : ".SS ") + quoted(trim(line.substr(static_cast<std::size_t>(level)))) + "\n";
            block = Block::none;
            ++i;
        } else if (starts_with(line, "```")) {
            std::vector<std::string> code;
            for (++i; i < lines.size() && !starts_with(lines[i], "```"); ++i) code.push_back(lines[i]);
            emit_verbatim(code, out);
            block = Block::none;
            ++i;
        } else if (block == Block::none && starts_with(line, "    ")) {
            std::vector<std::string> code;
            for (; i < lines.size() && (starts_with(lines[i], "    ") || trim(lines[i]).empty()); ++i)
                code.push_back(lines[i].size() > 4 ? lines[i].substr(4) : "");
            while (!code.empty() && code.back().empty()) code.pop_back();
            emit_verbatim(code, out);
        } else if (starts_with(trim(line), "|")) {
            std::vector<std::string> rows;
            for (; i < lines.size() && starts_with(trim(lines[i]), "|"); ++i) rows.push_back(lines[i]);
            emit_table(rows, out);
            block = Block::none;
        } else if (starts_with(line, "![")) {
            ++i;  // a picture has no place in a terminal
        } else if (block == Block::none && i + 1 < lines.size() && starts_with(lines[i + 1], ": ")) {
            // "term" over ": definition", as an option is shown
            out += ".TP\n" + text_line(inline_roff(trim(line))) + "\n" +
                   text_line(inline_roff(trim(lines[i + 1].substr(2)))) + "\n";
            block = Block::item;
            i += 2;
        } else if (block == Block::item && starts_with(line, ":: ")) {
            out += ".br\n" + text_line(inline_roff(line.substr(3))) + "\n";  // its own line, indent kept
            ++i;
        } else if (starts_with(line, "- ")) {
            out += ".IP \\(bu 2\n" + text_line(inline_roff(trim(line.substr(2)))) + "\n";
            block = Block::item;
            ++i;
        } else {
            if (block == Block::none) out += ".PP\n";
            if (block != Block::item) block = Block::paragraph;
            out += text_line(inline_roff(trim(line))) + "\n";
            ++i;
        }
    }
    return out;
}

bool parse_args(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--out" ? &opt.out
                             : arg == "--name" ? &opt.name
                             : arg == "--section" ? &opt.section
                             : arg == "--source" ? &opt.source
                             : arg == "--manual" ? &opt.manual
                             : nullptr;
        if (value != nullptr || arg == "--dir") {
            if (i + 1 >= argc) return false;
            if (value != nullptr) *value = argv[++i];
            else opt.dirs.push_back(argv[++i]);
        } else if (opt.input.empty() && !starts_with(arg, "--")) {
            opt.input = arg;
        } else {
            return false;
        }
    }
    return !opt.out.empty() && !opt.name.empty() && !opt.section.empty() && !opt.input.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse_args(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: md2man --out PAGE.1 --name NAME --section N --source TEXT --manual TEXT [--dir DIR]... "
                     "SOURCE.md\n");
        return 2;
    }
    std::vector<std::string> source, lines;
    if (!read_file(opt.input, source)) {
        std::fprintf(stderr, "md2man: cannot read %s\n", opt.input.c_str());
        return 1;
    }
    const std::string problem = expand(opt, source, lines);
    if (!problem.empty()) {
        std::fprintf(stderr, "md2man: %s: %s\n", opt.input.c_str(), problem.c_str());
        return 1;
    }
    std::ofstream out(opt.out);
    out << convert(opt, lines);
    if (!out.flush()) {
        std::fprintf(stderr, "md2man: cannot write %s\n", opt.out.c_str());
        return 1;
    }
    return 0;
}
