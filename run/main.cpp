// zquiver: an interactive plotter of complex functions as vector fields.
//
// There is no command line. A front-end writes "zquiver-params.tmp" into the working
// directory; we read its 23 values and delete it, draw w = f(z) over the view into the window
// "COMPLEX PLANE" and the file "zquiver.eps" at once, and then serve the mouse tools until the
// next file arrives. A file whose first value is 0 saves the picture and ends the program.
//
// Start-up (run/program.cpp):  wait for the first usable file (run/params.cpp, which checks
//                              it with the rules in render/geometry.cpp and render/sampling.cpp),
//                              derive the geometry, open the devices (render/devices.cpp), draw
//                              axes and field (render/plot.cpp).
// Main loop:                   monitor_events (run/monitor.cpp) polls the file and the pointer
//                              every 10 ms and returns an action code from the action table
//                              (run/actions.cpp); carry_out runs that row's function: the
//                              re-read and redraw, the vector at the pointer, or one of the
//                              mouse tools in tools/.
// Shared records:              run/state.h declares every one, with the function that writes it.
// Endings (run/ending.cpp):    a stop file, the window's close button, a stop signal, an
//                              unreadable file, an X error or a lost X server; each completes
//                              zquiver.eps and exits with its own status (run/exit_status.h).
#include "render/x_server.h"
#include "run/ending.h"
#include "run/monitor.h"
#include "run/program.h"

int main() {
    prepare_endings();
    install_x_handlers();
    start_up();
    for (;;) carry_out(monitor_events());
}
