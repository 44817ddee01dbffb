// End-to-end test support: the real zquiver binary under a private X server.
//
// Every test program gets one Xvfb of its own (started at first use, stopped at exit), so
// test processes that ctest runs side by side never share a display, a pointer or a keyboard.
// A `Plotter` is one run of the binary in a fresh temporary working directory; the helpers
// drive it only from outside, as a front-end and a user would: parameter files written
// atomically, the pointer and keyboard through XTest, and they read back only what is
// visible: the working directory, standard error, the exit status, the window on the server
// and the EPS file.
//
// Helpers that can fail report why through ADD_FAILURE and return false, so a test writes
// ASSERT_TRUE(send_params(zq, p)) and stops at the first thing that went wrong.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run/param_file.h"

// Xlib's connection record, declared here so that test files need not include Xlib, whose
// macros (None, Bool, Status, True) collide with GoogleTest's names.
typedef struct _XDisplay Display;

namespace e2e {

// Long enough for the sanitizer build on a loaded machine; every wait polls, so a passing
// test never waits this long.
constexpr double default_timeout_s = 15.0;

// Polls `condition` every few milliseconds until it holds or `timeout_s` has passed.
bool wait_until(const std::function<bool()>& condition, double timeout_s = default_timeout_s);

// ---------------------------------------------------------------------------------------------
// The private X server

// ":N" of this test program's Xvfb (1920x1200x24 unless use_screen_size said otherwise,
// started on first call).
const std::string& display_name();

// The size of the screen of the Xvfb started next; a server already running with another size
// is stopped, and the next use of the display starts one of this size.
void use_screen_size(int width, int height);

// This test program's own connection to that server; X errors on it are recorded, not fatal.
Display* x_display();

// The X error code of the last failed request on x_display() since the previous call, or 0.
int take_x_error();

// Stops this test program's X server at once, as a crash or a logout would; the next use of
// the display starts a new one.
void kill_x_server();

// ---------------------------------------------------------------------------------------------
// Parameter sets

// w = A*z (function 1, n = 1, A = 1) on a square grid of step 0.5 over -2..2 x -2..2, axes
// through the origin, dots of radius 0.05, a 400 x 400 window whose right edge is 10 pixels
// left of x = 1280, at the top of the screen.
ParamSet default_params();

// A file whose first value is 0: the program saves the picture and ends.
std::string stop_text();

// ---------------------------------------------------------------------------------------------
// The program under test

struct Plotter {
    pid_t pid = -1;
    std::string root;         // temporary directory holding work/ and the captured output
    std::string dir;          // the program's working directory, root/work
    bool exited = false;
    int exit_status = -1;     // exit status, or 128 + signal number if it was killed
    bool keep_files = false;  // keep `root` after a passing test too (a failing one always keeps it)
    // Run by start_plotter once `dir` exists, before the program starts in it: to mount a file
    // system there or to place what the program must find. False stops the start.
    std::function<bool(Plotter&)> prepare;

    Plotter() = default;
    Plotter(const Plotter&) = delete;
    Plotter& operator=(const Plotter&) = delete;
    // Kills the program if it still runs and removes its directory, unless the test failed.
    ~Plotter();
};

// Starts the binary in a fresh working directory with DISPLAY set to the private server.
bool start_plotter(Plotter& zq);

// The same for another program: argv[0] is its path, the rest its arguments (no shell).
bool start_program(Plotter& zq, const std::vector<std::string>& argv);

// Starts the binary again in the same working directory, once the previous run has ended and
// been reaped; its standard output and error start afresh.
bool restart_plotter(Plotter& zq);

// A path inside the program's working directory.
std::string work_path(const Plotter& zq, const std::string& name);
std::string params_path(const Plotter& zq);  // work/zquiver-params.tmp
std::string eps_path(const Plotter& zq);     // work/zquiver.eps

// Writes `text` as the parameter file the way a front-end must: a temporary file in the same
// directory, then a rename, so the program never sees a half-written file.
bool write_params_text(const Plotter& zq, const std::string& text);
bool write_params(const Plotter& zq, const ParamSet& p);

// Waits until the program has deleted the parameter file. Fails at once if it exited.
bool wait_consumed(Plotter& zq, double timeout_s = default_timeout_s);

// write_params / write_params_text followed by wait_consumed.
bool send_params(Plotter& zq, const ParamSet& p);
bool send_text(Plotter& zq, const std::string& text);

// True while the program runs; reaps it once it has ended.
bool is_running(Plotter& zq);

// Waits for the program to end and records its exit status.
bool wait_exit(Plotter& zq, double timeout_s = default_timeout_s);

// Sends the stop file and waits for the program to end.
bool stop_plotter(Plotter& zq);

// Kills the program (SIGKILL) if it still runs, and reaps it.
void kill_plotter(Plotter& zq);

// What the program wrote to standard error so far, whole and split into lines.
std::string stderr_text(const Plotter& zq);
std::vector<std::string> stderr_lines(const Plotter& zq);

bool file_exists(const std::string& path);
std::string read_file(const std::string& path);

// Runs a command to completion (no shell), output and errors captured together. Returns its
// exit status, or -1 if it could not be run or did not end within the time-out.
int run_command(const std::vector<std::string>& argv, std::string& output, double timeout_s = 60.0);

// ---------------------------------------------------------------------------------------------
// The window

struct WindowInfo {
    unsigned long id = 0;  // X window id
    int x = 0, y = 0;  // position on the screen, pixels
    int width = 0, height = 0;
};

// Every viewable top-level window with this title (Xvfb runs no window manager, so the
// program's windows are children of the root window).
std::vector<WindowInfo> find_windows(const std::string& title = "COMPLEX PLANE");

// Asks the window to close as a window manager's close button does: a WM_DELETE_WINDOW
// message of the WM_PROTOCOLS kind, sent to the client that made the window.
void press_close_button(const WindowInfo& w);

// Cuts the X connection of the client that made the window, as xkill does.
void kill_window_client(const WindowInfo& w);

// Waits until exactly one window "COMPLEX PLANE" is shown and `accept` holds for it.
bool wait_window(WindowInfo& out, const std::function<bool(const WindowInfo&)>& accept = nullptr,
                 double timeout_s = default_timeout_s);
// The same, for a window of this size.
bool wait_window_size(WindowInfo& out, int width, int height, double timeout_s = default_timeout_s);

// How many top-level windows exist on the private server now, mapped or not.
int top_level_windows();

// How many top-level windows have been created on the private server so far. X may hand a
// new window the id of one just destroyed, so "no new window" is told by this count.
int windows_created();

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top

    uint32_t at(int column, int row) const { return pixels[static_cast<std::size_t>(row) * width + column]; }
};

namespace rgb {
constexpr uint32_t black = 0x000000, white = 0xffffff, blue = 0x0000ff, green = 0x00ff00, red = 0xff0000;
}

// The window's contents as the X server shows them.
bool take_screenshot(const WindowInfo& w, Screenshot& out);

// Pixels of exactly this colour inside columns [left, right) and rows [top, bottom), clipped.
int count_colour(const Screenshot& s, uint32_t colour, int left, int top, int right, int bottom);
int count_colour(const Screenshot& s, uint32_t colour);

// Writes the screenshot as a binary PPM image, for looking at what a failing test saw.
bool save_ppm(const Screenshot& s, const std::string& path);

// Takes screenshots until `accept` holds for one (left in `out`) or the time-out passes.
bool wait_screenshot(const WindowInfo& w, Screenshot& out, const std::function<bool(const Screenshot&)>& accept,
                     double timeout_s = default_timeout_s);

// ---------------------------------------------------------------------------------------------
// The plane as the window shows it

// The mapping the program derives from a parameter set: the window's size and, in device
// units measured up from the bottom-left corner, device = origin + scale * plane.
struct ViewMapping {
    int width = 0, height = 0;
    float origin_x = 0, origin_y = 0, scale_x = 0, scale_y = 0;
};
ViewMapping view_mapping(const ParamSet& p);

struct Pixel {
    int column = 0, row = 0;  // window pixel, rows counted down from the top
};

// The window pixel where the plane point (x, y) is drawn, and where the pointer must rest for
// the program to read (x, y) back. g2 puts device y at row height - 1 - y, one row above a
// plain flip of the bottom-left origin, and its pointer query inverts exactly that.
Pixel plane_pixel(const ViewMapping& m, float x, float y);

// The coordinate readout in the window's top-left corner: two boxes in the top 15 rows, over
// columns 0..49 and 58..107.
constexpr int readout_width = 108, readout_height = 15;

// ---------------------------------------------------------------------------------------------
// Pointer and keyboard, injected through XTest so that the program's pointer query sees the
// same state masks as with a real mouse and keyboard (Shift 1, Lock 2, Control 4, button 1
// 256, button 2 512, button 3 1024). Each call waits until the server has processed it.

void move_pointer_on_screen(int x, int y);
void move_pointer(const WindowInfo& w, Pixel p);
void press_button(unsigned button);
void release_button(unsigned button);
void press_key(unsigned long keysym);  // a KeySym such as XK_Shift_L or XK_Control_L
void release_key(unsigned long keysym);
// Presses and releases Caps Lock, which turns the Lock modifier on or off.
void toggle_caps_lock();
// The server's current mask of buttons and modifiers.
unsigned pointer_mask();
// Releases buttons 1 to 3, Shift and Control, turns Caps Lock off and parks the pointer in
// the bottom-right corner of the screen, outside every window the default parameters open.
void reset_input();

// Returns once the program's event monitor has made at least one whole pass after this call
// began: it moves the pointer to two spots inside the view in turn and waits each time until
// the coordinate readout shows the new position. Needs the pointer's mask to raise no action
// (for instance nothing held, or a button that is already held) and leaves the pointer inside
// the view.
bool sync_with_monitor(const WindowInfo& w, const ViewMapping& m);

// A running program with its window, and the plane-to-pixel mapping of its view: what the
// tests of the mouse tools work in.
struct Session {
    Plotter zq;
    WindowInfo w;
    ViewMapping m;
};

// Releases every input, starts the program with `p`, and returns once its window is shown and
// its monitor is polling.
bool open_session(Session& s, const ParamSet& p);

// Returns once the program has made at least `passes` whole polling passes after this call
// began, wherever the pointer is. It counts the program's voluntary context switches: an idle
// pass blocks at most twice (the pointer query's reply and the 10 ms sleep), and always at
// least once. Only meaningful while the program idles in its monitor or waits for its first
// file; drawing, which also blocks on the X server now and then, would count as passes.
bool wait_for_idle_passes(Plotter& zq, int passes);

// ---------------------------------------------------------------------------------------------
// The EPS file as g2 writes it: one line per drawing call, in device units (points).

enum class EpsKind { line, triangle, circle, rectangle, point, text };

struct EpsColour {
    float r = 0, g = 0, b = 0;
};
namespace eps_colour {
constexpr EpsColour black{0, 0, 0}, white{1, 1, 1}, blue{0, 0, 1}, green{0, 1, 0}, red{1, 0, 0};
constexpr EpsColour cyan{0, 1, 1}, magenta{1, 0, 1}, orange{1, 0.5f, 0}, yellow{1, 1, 0};
}  // namespace eps_colour

struct EpsShape {
    EpsKind kind = EpsKind::line;
    EpsColour colour;               // the pen in force when it was drawn
    float line_width = 0;           // the line width in force when it was drawn
    std::vector<float> numbers;     // line: x1 y1 x2 y2; triangle: 6 corners; circle: cx cy r;
                                    // rectangle: x1 y1 x2 y2; point: x y; text: x y
    std::string text;               // text shapes only, unescaped
};

struct EpsFile {
    bool found = false;             // the file could be read
    bool has_bounding_box = false;
    int bounding_box[4] = {0, 0, 0, 0};
    int pages = 0;                  // "%%Page:" lines; g2_clear starts a new page
    bool complete = false;          // ends with %%Trailer and %%EOF, as a closed device leaves it
    std::vector<EpsShape> shapes;   // in drawing order
};

EpsFile parse_eps(const std::string& text);
EpsFile read_eps(const std::string& path);

// Reads the program's EPS file until `accept` holds for it (left in `out`). The file is
// written as the picture is drawn, so a test waits for what it needs rather than reading once.
bool wait_eps(const Plotter& zq, EpsFile& out, const std::function<bool(const EpsFile&)>& accept,
              double timeout_s = default_timeout_s);
// The same, for an EPS file with this bounding box.
bool wait_eps_size(const Plotter& zq, int width, int height, double timeout_s = default_timeout_s);

// True when ghostscript renders the file without an error; otherwise reports what it said.
bool eps_renders(const std::string& path);

bool same_colour(EpsColour a, EpsColour b);
int count_shapes(const EpsFile& eps, EpsKind kind);
int count_shapes(const EpsFile& eps, EpsKind kind, EpsColour colour);

}  // namespace e2e
