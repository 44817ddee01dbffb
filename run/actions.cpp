// The action table.
#include "run/actions.h"

#include "run/program.h"
#include "tools/tools.h"

// The tools that take no code are wrapped, so that every row runs the same way.
const std::array<Action, action_count> actions = {{
    {0, action_params, [](ActionCode) { reread(); }},
    {button1_mask, action_vector, [](ActionCode) { vector_at_pointer(); }},
    {button1_mask | shift_mask, action_trace_fast, [](ActionCode) { trace_pointer(); }},
    {button1_mask | control_mask, action_trace_slow, [](ActionCode) { trace_pointer(); }},
    {button2_mask, action_path, [](ActionCode) { path_integral(); }},
    {button2_mask | shift_mask, action_path_shift, [](ActionCode) { path_integral(); }},
    {button2_mask | control_mask, action_flow_integral, flow_line},
    {button3_mask, action_flow_two_way, flow_line},
    {button3_mask | shift_mask, action_flow_forward, flow_line},
    {button3_mask | control_mask, action_flow_backward, flow_line},
    {button3_mask | shift_mask | control_mask, action_flow_follow, [](ActionCode) { flow_follow(); }},
}};
