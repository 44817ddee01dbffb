// The unit tests have no X server: the window's extra set-up does nothing here.
#include "render/x_server.h"

void* probe_x_server() { return nullptr; }
void release_x_probe(void*) {}
void quiet_window_copies(int) {}
