// The remembered picture: the last picture a front-end sent in a directory, kept there in the
// parameter file's own format, so that the next command (or another front-end) starts from
// it and values a person leaves out keep their last value.
#pragma once

#include <string>

#include "run/param_file.h"

constexpr const char* state_name = ".zquiver-ctl-state";  // the last picture sent, 23 lines like the input

// The remembered picture of `dir` into `out`: absent (nothing remembered), loaded, or
// unreadable (`why` names the file and the fault; `out` is untouched).
enum class StateLoad { absent, loaded, unreadable };
StateLoad load_state(const std::string& dir, ParamSet& out, std::string& why);

// Remembers `p` as the picture of `dir`, written atomically. Returns "" or what failed.
std::string save_state(const std::string& dir, const ParamSet& p);
