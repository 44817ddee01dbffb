// zquiver: an interactive plotter of complex functions as vector fields.
//
// There is no command line. A front-end writes "zquiver-params.tmp" into the working
// directory; we read its 23 values and delete it, draw w = f(z) over the view into the window
// "COMPLEX PLANE" and the file "zquiver.eps" at once, and then serve the mouse tools until the
// next file arrives. A file whose first value is 0 saves the picture and ends the program.
//
// Start-up (run/program.cpp):  wait for the first usable file, derive the geometry
//                              (render/geometry.cpp), open the devices (render/devices.cpp),
//                              draw axes and field (render/plot.cpp).
// Main loop:                   monitor_events (run/monitor.cpp) polls the file and the pointer
//                              every 10 ms and returns an action code; carry_out runs it:
//                              0 re-read and redraw, 1 the vector at the pointer, the others
//                              the tools in tools/.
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
