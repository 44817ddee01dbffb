#include "tools/tools.h"
float flow_integral_value = 0;
void flow_line(ActionCode) {}
void flow_follow() {}
