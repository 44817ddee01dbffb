// The actions: what the parameter file and each pointer-button combination start. One table
// holds, for every action, the whole button/modifier mask that raises it, its code and the
// function that carries it out; the event monitor walks it to turn a mask into a code, and
// the main loop walks it to carry a code out.
#pragma once

#include <array>
#include <cstdint>

using ActionCode = int32_t;

// The codes; their values are fixed.
constexpr ActionCode action_params = 0;           // the parameter file appeared and is open: re-read, redraw
constexpr ActionCode action_vector = 1;           // button 1: the vector at the pointer
constexpr ActionCode action_trace_fast = 2;       // button 1 with Shift: a glyph at the pointer every 50 ms
constexpr ActionCode action_trace_slow = 3;       // button 1 with Control: a glyph every 500 ms
constexpr ActionCode action_path = 21;            // button 2: the path integral along the dragged path
constexpr ActionCode action_path_shift = 22;      // button 2 with Shift: the same tool, pressed with Shift
constexpr ActionCode action_flow_integral = 23;   // button 2 with Control: a two-way flow line and its integral
constexpr ActionCode action_flow_two_way = 41;    // button 3: a flow line forward, then backward
constexpr ActionCode action_flow_forward = 42;    // button 3 with Shift: a flow line forward only
constexpr ActionCode action_flow_backward = 43;   // button 3 with Control: a flow line backward only
constexpr ActionCode action_flow_follow = 46;     // button 3 with Shift and Control: two-way lines while held
constexpr ActionCode no_action = -1;              // a mask that starts nothing

// X11 state-mask bits that the actions use.
constexpr uint32_t shift_mask = 1, control_mask = 4;
constexpr uint32_t button1_mask = 256, button2_mask = 512, button3_mask = 1024;

struct Action {
    uint32_t mask;                  // the whole mask that raises it; unused for action_params
    ActionCode code;
    void (*carry_out)(ActionCode);  // runs the action; given its own code
};

constexpr std::size_t action_count = 11;
extern const std::array<Action, action_count> actions;
