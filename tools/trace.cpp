#include "tools/tools.h"
void trace_pointer() {}
