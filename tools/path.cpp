#include "tools/tools.h"
float path_integral_value = 0;
void path_integral() {}
void draw_result_label(float) {}
