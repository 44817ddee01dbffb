// The catalogue's names; see names.h. The tables are in the order of the values the parameter
// file uses, and each is checked against the size of the catalogue at compile time.
#include "front/names.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <iterator>

#include "front/numbers.h"

namespace {

// Names of the catalogue functions, in id order (1..11); aliases follow in their own table.
struct FunctionEntry {
    const char* name;
    const char* formula;
};
// Entry i is the function whose id is i + 1, so "pole" at index 6 is id 7.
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

// Index equals the representation's value, 0 through 5.
constexpr const char* representation_names[] = {"field",      "conjugate",      "swapped",
                                                 "unit-field", "unit-conjugate", "unit-swapped"};
static_assert(std::size(representation_names) == 6, "one name per representation 0..5");

constexpr const char* sampling_names[] = {"none", "grid", "rings", "random"};
static_assert(std::size(sampling_names) == 4, "one name per sampling mode 0..3");

struct Alias {
    const char* name;
    int32_t value;
};
// Each alias carries its value directly: "polya" reads as 1, like "conjugate", and "polar" reads
// as sampling 2, like "rings".
constexpr Alias function_aliases[] = {{"power", 1}};
constexpr Alias representation_aliases[] = {{"polya", 1}, {"unit", 3}, {"unit-polya", 4}};
constexpr Alias sampling_aliases[] = {{"polar", 2}};

// One kind of name: the preferred names in value order from `first_value`, and the aliases.
struct NameTable {
    // The names, in value order, start at first_value. That is 1 for functions and 0 for
    // representations and samplings.
    const char* const* names;
    std::size_t count;
    int32_t first_value;
    const Alias* aliases;
    std::size_t alias_count;
};

// Only blanks and tabs are trimmed, and the rest is lowercased, so " Pole\t" becomes "pole". A
// text of nothing but blanks becomes "".
std::string key_of(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    std::string key = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Tries preferred names first, then aliases, then a number in range. For functions, "7" gives 7,
// while "0" fails (below 1) and "12" fails (12 - 1 is not below 11). out is set only on a match.
bool lookup(const std::string& text, const NameTable& table, int32_t& out) {
    const std::string key = key_of(text);
    for (std::size_t i = 0; i < table.count; ++i)
        if (key == table.names[i]) {
            out = table.first_value + static_cast<int32_t>(i);
            return true;
        }
    for (std::size_t i = 0; i < table.alias_count; ++i)
        if (key == table.aliases[i].name) {
            out = table.aliases[i].value;
            return true;
        }
    int32_t number = 0;
    // parse_integer returns "" on success. Any other text, such as "1.5" or an unknown word, is
    // not a name of this kind.
    if (!parse_integer(key, number).empty()) return false;
    // number is checked against first_value before the subtraction, so number - first_value cannot
    // overflow.
    if (number < table.first_value || number - table.first_value >= static_cast<int32_t>(table.count)) return false;
    out = number;
    return true;
}

// The preferred name of `value`, or nullptr.
const char* name_of(const NameTable& table, int32_t value) {
    // The same range test as lookup. A value outside it, such as function 0 or representation 6,
    // has no name.
    if (value < table.first_value || value - table.first_value >= static_cast<int32_t>(table.count)) return nullptr;
    return table.names[value - table.first_value];
}

// The function names are drawn from function_entries at compile time, so a name and its formula
// cannot fall out of step.
constexpr auto function_names = [] {
    std::array<const char*, std::size(function_entries)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = function_entries[i].name;
    return names;
}();

constexpr NameTable functions{function_names.data(), function_names.size(), 1, function_aliases,
                              std::size(function_aliases)};
constexpr NameTable representations{representation_names, std::size(representation_names), 0,
                                    representation_aliases, std::size(representation_aliases)};
constexpr NameTable samplings{sampling_names, std::size(sampling_names), 0, sampling_aliases,
                              std::size(sampling_aliases)};

// Preferred names come first, in value order, then the aliases; the numbers are left out.
std::vector<std::string> names_in(const NameTable& table) {
    std::vector<std::string> names(table.names, table.names + table.count);
    for (std::size_t i = 0; i < table.alias_count; ++i) names.push_back(table.aliases[i].name);
    return names;
}

}  // namespace

bool function_by_name(const std::string& text, int32_t& function_id) { return lookup(text, functions, function_id); }

bool representation_by_name(const std::string& text, int32_t& representation) {
    return lookup(text, representations, representation);
}

bool sampling_by_name(const std::string& text, int32_t& sampling_mode) {
    return lookup(text, samplings, sampling_mode);
}

const char* function_name(int32_t function_id) { return name_of(functions, function_id); }
const char* representation_name(int32_t representation) { return name_of(representations, representation); }
const char* sampling_name(int32_t sampling_mode) { return name_of(samplings, sampling_mode); }

std::vector<std::string> accepted_function_names() { return names_in(functions); }
std::vector<std::string> accepted_representation_names() { return names_in(representations); }
std::vector<std::string> accepted_sampling_names() { return names_in(samplings); }

// The range check comes from function_name, which makes function_id - 1 a valid index into
// function_entries.
const char* function_formula(int32_t function_id) {
    return function_name(function_id) != nullptr ? function_entries[function_id - 1].formula : nullptr;
}

// Matches the formulas: B appears in exp, sin and cos (2–4) and in pole through inv-sin-pole
// (7–11). The test f >= 7 also holds for any larger value.
bool uses_coef_b(int32_t f) { return (f >= 2 && f <= 4) || f >= 7; }
// n appears in z^n (1) and in every formula from 7 on.
bool uses_power(int32_t f) { return f == 1 || f >= 7; }
// Only log (6), A log(z + S), has the shift S.
bool uses_shift(int32_t f) { return f == 6; }
