// The names people give the plotter's catalogue: the eleven functions (with their formulas),
// the six representations and the four samplings, each also known by its number in the
// parameter file and by a few aliases ("polya" for the conjugate). Pure tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each reads a name (any case, blanks around it ignored), an alias or the number of the file,
// and returns false for anything else; `out` is written only on success.
bool function_by_name(const std::string& text, int32_t& function_id);
bool representation_by_name(const std::string& text, int32_t& representation);
bool sampling_by_name(const std::string& text, int32_t& sampling_mode);

// The preferred name of a value ("pole", "conjugate", "grid"), or nullptr when it is out of range.
const char* function_name(int32_t function_id);
const char* representation_name(int32_t representation);
const char* sampling_name(int32_t sampling_mode);

// Every name the readers above take for their kind, the preferred names in value order and
// then the aliases (the numbers are not listed): the words a shell offers to complete.
std::vector<std::string> accepted_function_names();
std::vector<std::string> accepted_representation_names();
std::vector<std::string> accepted_sampling_names();

// The formula of a catalogue function, "A/(z^n - B)", or nullptr when it is out of range.
const char* function_formula(int32_t function_id);

// Which catalogue functions read B, n and S; the others ignore them.
bool uses_coef_b(int32_t function_id);
bool uses_power(int32_t function_id);
bool uses_shift(int32_t function_id);
