// Numbers as people type them; see numbers.h. The syntax checks come first and the conversion
// is the parameter file's own (parse_int_value, parse_real_value), so a value the front-end
// accepts is one the plotter reads to the same bits.
#include "front/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Quotes the text as it was typed, blanks included, so the message shows what the user wrote.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Only spaces and tabs count as blanks. A text of nothing else gives "".
std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// strchr would find the terminating '\0' in "EeDd", so a NUL character has to be ruled out first.
bool is_exponent_mark(char c) { return c != '\0' && std::strchr("EeDd", c) != nullptr; }

// Optional sign, then decimal digits: the spelling of an integer field.
bool integer_syntax(const std::string& text) {
    // An empty text, or a lone sign such as "-", has no digits and is refused.
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!is_digit(text[i])) return false;
    return true;
}

// The spelling of a real field: sign, digits with an optional point, optional exponent.
bool real_syntax(const std::string& text) {
    // Digits before and after the point are counted together, so ".5" and "5." pass while "." and
    // "+" fail. The marks D and d take an exponent like E and e, as in "2D0".
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i]); ++i) ++digits;
    if (digits == 0) return false;
    if (i < text.size() && is_exponent_mark(text[i])) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) ++exponent_digits;
        // A mark with no digits after it, as in "1e" or "1e+", is refused.
        if (exponent_digits == 0) return false;
    }
    // Anything left over, as in "1.5x" or "1,2", makes the text not a real.
    return i == text.size();
}

// Splits "a,b,c" at the commas.
std::vector<std::string> split_commas(const std::string& text) {
    // Every comma gives a part, so "a,,b" yields three parts with an empty middle one. An empty
    // text yields one empty part, which parse_real then refuses.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

}  // namespace

std::string parse_integer(const std::string& raw, int32_t& out) {
    const std::string text = trim(raw);
    if (!integer_syntax(text)) return quoted(raw) + " is not an integer";
    if (!parse_int_value(text, out)) return quoted(raw) + " is outside the 32-bit range";
    return "";
}

std::string parse_real(const std::string& raw, float& out) {
    const std::string text = trim(raw);
    if (!real_syntax(text)) return quoted(raw) + " is not a number";
    // The plotter reads such a value as an infinity; typed on a command line it is a slip.
    if (!parse_real_value(text, out) || std::isinf(out)) return quoted(raw) + " is too large for a 32-bit real";
    return "";
}

std::string parse_reals(const std::string& text, std::size_t count, const char* shape, float* out) {
    const std::vector<std::string> parts = split_commas(text);
    if (parts.size() != count) return quoted(text) + " is not " + shape;
    // Values are collected first, so out is left untouched when any part fails.
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string why = parse_real(parts[i], values[i]);
        if (!why.empty()) return why;
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = values[i];
    return "";
}

// Signs, points and zeros are passed over until a nonzero digit (true) or an exponent mark
// (false). So "1e-50" is true, "0.000e5" is false and "-0.0" is false.
bool names_nonzero(const std::string& text) {
    for (char c : text) {
        if (is_exponent_mark(c)) return false;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

std::string parse_complex(const std::string& raw, ComplexParam& out) {
    // Blanks and tabs are removed anywhere, so "1 + 2 i" reads as "1+2i".
    std::string text;
    for (char c : raw)
        if (c != ' ' && c != '\t') text.push_back(c);
    const std::string malformed = quoted(raw) + " is not a complex number (write it like 1+2i, -0.5i or 3)";
    if (text.empty()) return malformed;

    std::string re_text, im_text;
    const bool has_imaginary = text.back() == 'i';
    if (!has_imaginary) {
        re_text = text;
    } else {
        const std::string body = text.substr(0, text.size() - 1);
        // The imaginary part starts at the last sign that is not an exponent's sign.
        std::size_t split = std::string::npos;
        // Index 0 is never a split, so a leading sign stays with the first part. In "1e-3+2E+1",
        // the '+' after 'E' is passed over and the split falls at the '+' after '3', giving "1e-3"
        // and "+2E+1".
        for (std::size_t k = body.size(); k-- > 1;)
            if ((body[k] == '+' || body[k] == '-') && !is_exponent_mark(body[k - 1])) {
                split = k;
                break;
            }
        if (split == std::string::npos) {
            // With no sign to split at, the number is purely imaginary: "-0.5i" leaves "-0.5" as
            // the imaginary part.
            im_text = body;
        } else {
            re_text = body.substr(0, split);
            im_text = body.substr(split);
        }
        // A bare i, +i or -i has the coefficient 1.
        if (im_text.empty() || im_text == "+" || im_text == "-") im_text += "1";
    }

    // Part binds references to the fields of z, and out is assigned only after both parts pass, so
    // a failure writes nothing.
    ComplexParam z{0.0f, 0.0f};
    struct Part {
        const std::string& text;
        float& value;
        const char* name;
    } parts[] = {{re_text, z.re, "real part"}, {im_text, z.im, "imaginary part"}};
    for (const Part& part : parts) {
        // An empty part stays 0. "3i" has no real part, and a text without i has no imaginary
        // part.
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
    // Tries 1 to 9 significant digits; nine are always enough to read a float back to the same
    // bits. For 0.16f, "%.1g" gives "0.2", which differs, and "%.2g" gives "0.16", which matches.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        float back = 0;
        // Compares bits rather than values, so -0 is written as "-0" and not as "0".
        if (parse_real_value(text, back) && std::memcmp(&back, &value, sizeof value) == 0) break;
    }
    return text;
}

std::string format_complex(ComplexParam value) {
    // Any imaginary part equal to 0, including -0, is dropped, so 3+0i is written "3".
    if (value.im == 0.0f) return format_real(value.re);
    std::string im = format_real(value.im);
    // A unit coefficient is dropped: an imaginary part of 1 becomes "i" and -1 becomes "-i".
    if (im == "1") im = "";
    if (im == "-1") im = "-";
    if (value.re == 0.0f) return im + "i";
    // A plus is added only when the imaginary text has no minus, so 1 and 2 give "1+2i" and 2 and
    // -1 give "2-i".
    if (im.empty() || im[0] != '-') im = "+" + im;
    return format_real(value.re) + im + "i";
}
