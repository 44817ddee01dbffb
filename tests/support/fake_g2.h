// A recording stand-in for the g2 calls the plotter makes, linked into the unit tests in place
// of the real library, with a scripted pointer and a sleep that only records.
//
// Every call is appended to `fake_g2::log` as one G2Call: its name, the device, its numeric
// arguments widened to double, and its text where it has one. Open calls hand out the lowest
// free device number as g2 does. g2_query_pointer pops the next scripted sample; when the
// script is empty it repeats the last one (or reports mask 0 at (0, 0)).
#pragma once

#include <deque>
#include <string>
#include <vector>

struct G2Call {
    std::string name;          // "g2_line", "sleep_us", ...
    int dev;                   // device number; -1 where the call has none
    std::vector<double> args;  // numeric arguments after the device, in order
    std::string text;          // g2_string text, file or window name
};

struct PointerSample {
    double x;
    double y;
    unsigned buttons;
};

namespace fake_g2 {

extern std::vector<G2Call> log;
extern std::deque<PointerSample> pointer_script;

// Clears the log, the pointer script and the device table.
void reset();

// The calls named `name`, in order.
std::vector<G2Call> calls(const std::string& name);

// How many calls are named `name`.
int count(const std::string& name);

// The call names in order, joined by spaces; handy in failure messages.
std::string names();

}  // namespace fake_g2
