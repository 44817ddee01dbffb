// Reader and writer of the parameter file; see param_file.h for the format.
#include "run/param_file.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#define FIELD(name, kind, member) ParamField{name, FieldKind::kind, offsetof(ParamSet, member)}

const std::array<ParamField, param_count> param_fields = {{
    FIELD("keep_running", integer, keep_running),
    FIELD("function_id", integer, function_id),
    FIELD("coef_a real part", real, coef_a.re),
    FIELD("coef_a imaginary part", real, coef_a.im),
    FIELD("coef_b real part", real, coef_b.re),
    FIELD("coef_b imaginary part", real, coef_b.im),
    FIELD("shift real part", real, shift.re),
    FIELD("shift imaginary part", real, shift.im),
    FIELD("power_n", integer, power_n),
    FIELD("x_min", real, x_min),
    FIELD("x_max", real, x_max),
    FIELD("y_min", real, y_min),
    FIELD("y_max", real, y_max),
    FIELD("axis_x", real, axis_x),
    FIELD("axis_y", real, axis_y),
    FIELD("sampling_mode", integer, sampling_mode),
    FIELD("representation", integer, representation),
    FIELD("grid_step", real, grid_step),
    FIELD("dot_radius", real, dot_radius),
    FIELD("screen_left", integer, screen_left),
    FIELD("screen_width", integer, screen_width),
    FIELD("window_top", integer, window_top),
    FIELD("window_height", integer, window_height),
}};

#undef FIELD

static_assert(sizeof(ParamSet) == param_count * 4, "every field of ParamSet is one 32-bit value");
static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4);

int32_t param_int(const ParamSet& p, std::size_t index) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&p) + param_fields[index].offset, sizeof v);
    return v;
}

float param_real(const ParamSet& p, std::size_t index) {
    float v;
    std::memcpy(&v, reinterpret_cast<const char*>(&p) + param_fields[index].offset, sizeof v);
    return v;
}

void set_param_int(ParamSet& p, std::size_t index, int32_t value) {
    std::memcpy(reinterpret_cast<char*>(&p) + param_fields[index].offset, &value, sizeof value);
}

void set_param_real(ParamSet& p, std::size_t index, float value) {
    std::memcpy(reinterpret_cast<char*>(&p) + param_fields[index].offset, &value, sizeof value);
}

namespace {

// A value is kept up to this length, so that one enormous line costs no memory; a longer one
// (thousands of digits) is unreadable.
constexpr std::size_t max_value_chars = 4096;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Compared one by one: a search of "EeDd" with strchr would also find its terminating NUL, and
// a NUL byte in the file would then pass for an exponent marker.
bool is_exponent_marker(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Characters that end a value; '\r' too, so that a file with CRLF line ends reads the same.
bool ends_value(int c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n' || c == EOF; }

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads the next value, from the start of the next line that holds anything but blanks.
// Whatever follows the value on its line is skipped. Returns false at the end of the file.
bool next_value(std::FILE* f, int& line, std::string& text, bool& too_long) {
    text.clear();
    too_long = false;
    for (;;) {
        if (line < INT_MAX) ++line;  // a file of 2^31 blank lines must not overflow the count
        int c = std::getc(f);
        while (is_blank(c)) c = std::getc(f);
        if (c == EOF) return false;
        if (c == '\n') continue;
        while (!ends_value(c)) {
            if (text.size() < max_value_chars) text.push_back(static_cast<char>(c));
            else too_long = true;
            c = std::getc(f);
        }
        while (c != '\n' && c != EOF) c = std::getc(f);
        return true;
    }
}

}  // namespace

bool parse_int_value(const std::string& text, int32_t& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i])) return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > int64_t{1} << 31) return false;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool parse_real_value(const std::string& text, float& out) {
    std::string c_text;  // the same number in the spelling strtof reads
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) c_text.push_back(text[i++]);
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits) c_text.push_back(text[i]);
    if (i < text.size() && text[i] == '.') {
        c_text.push_back(text[i++]);
        for (; i < text.size() && is_digit(text[i]); ++i, ++digits) c_text.push_back(text[i]);
    }
    if (digits == 0) return false;
    if (i < text.size() && is_exponent_marker(text[i])) {
        c_text.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) c_text.push_back(text[i++]);
        std::size_t exponent_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i, ++exponent_digits) c_text.push_back(text[i]);
        if (exponent_digits == 0) return false;
    }
    if (i != text.size()) return false;
    // The syntax is right, so the value is stored as read: beyond the 32-bit range it becomes
    // an infinity of its sign, below it 0 (or the nearest subnormal). The drawing rules decide
    // what an infinite value leads to.
    out = std::strtof(c_text.c_str(), nullptr);
    return true;
}

ParseOutcome parse_params(std::FILE* file, ParamSet& out, ParseFailure& why) {
    int line = 0;
    std::string text;
    for (std::size_t index = 0; index < param_count; ++index) {
        const ParamField& field = param_fields[index];
        bool too_long = false;
        if (!next_value(file, line, text, too_long)) {
            why = {line, "", "the file ends before " + std::string(field.name) + ", value " +
                                 std::to_string(index + 1) + " of " + std::to_string(param_count)};
            return ParseOutcome::failed;
        }
        bool ok = !too_long;
        if (field.kind == FieldKind::integer) {
            int32_t value = 0;
            ok = ok && parse_int_value(text, value);
            if (ok) set_param_int(out, index, value);
        } else {
            float value = 0;
            ok = ok && parse_real_value(text, value);
            if (ok) set_param_real(out, index, value);
        }
        if (!ok) {
            why = {line, text,
                   field.kind == FieldKind::integer
                       ? "is not a 32-bit integer (" + std::string(field.name) + ")"
                       : "is not a 32-bit real number (" + std::string(field.name) + ")"};
            if (too_long) why.text += "...";
            return ParseOutcome::failed;
        }
        if (index == 0 && out.keep_running == 0) return ParseOutcome::stop;
    }
    return ParseOutcome::complete;
}

std::string format_params(const ParamSet& p) {
    std::string text;
    char buffer[64];
    for (std::size_t index = 0; index < param_count; ++index) {
        const float real = param_real(p, index);
        if (param_fields[index].kind == FieldKind::integer)
            std::snprintf(buffer, sizeof buffer, "%d\n", static_cast<int>(param_int(p, index)));
        else if (std::isinf(real))  // the reader has no word for infinity, only values beyond the range
            std::snprintf(buffer, sizeof buffer, "%s\n", real > 0 ? "1e39" : "-1e39");
        else
            std::snprintf(buffer, sizeof buffer, "%.9g\n", static_cast<double>(real));
        text += buffer;
    }
    return text;
}

std::string visible_text(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
            shown += escape;
        }
    }
    return shown;
}

std::string describe(const ParseFailure& why) {
    if (why.reason.rfind("is ", 0) != 0) return "line " + std::to_string(why.line) + ": " + why.reason;
    return "line " + std::to_string(why.line) + ": '" + visible_text(why.text) + "' " + why.reason;
}
