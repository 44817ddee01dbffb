// Start-up, stop and the parameter-file handshake, seen from outside: the real binary under a
// private X server, driven only through "zquiver-params.tmp".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

// The text is followed by "\n" where it is searched for, so a width such as 499 cannot match the
// start of a longer number like 4990.
std::string bounding_box_line(int width, int height) {
    return "%%BoundingBox: 0 0 " + std::to_string(width) + " " + std::to_string(height);
}

// The default file with the text of one line (1-based) replaced.
std::string with_line(const ParamSet& p, int line, const std::string& text) {
    std::string file = format_params(p), out;
    int n = 1;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t end = file.find('\n', start);
        out += (n == line ? text : file.substr(start, end - start)) + "\n";
        start = end + 1;
        ++n;
    }
    return out;
}

// The first `count` lines of a parameter file.
std::string first_lines(const ParamSet& p, int count) {
    const std::string file = format_params(p);
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = file.find('\n', end) + 1;
    return file.substr(0, end);
}

TEST(Startup, ValidFileOpensWindowAndEpsAndStopCompletesThem) {
    // A 3 x 2 view 333 pixels high: the width 499.5 is truncated to 499.
    ParamSet p = default_params();
    p.x_min = -1.5f;
    p.x_max = 1.5f;
    p.y_min = -1.0f;
    p.y_max = 1.0f;
    p.window_height = 333;
    p.window_top = 20;

    Plotter zq;
    ASSERT_TRUE(start_plotter(zq));
    ASSERT_TRUE(send_params(zq, p));

    WindowInfo w;
    ASSERT_TRUE(wait_window_size(w, 499, 333));
    EXPECT_EQ(w.x, 0 + 1280 - 10 - 499);
    EXPECT_EQ(w.y, 20);
    // The EPS file is waited on separately from the window: it is written by another device and
    // may reach the same size later.
    ASSERT_TRUE(wait_eps_size(zq, 499, 333));
    const std::string eps_text = read_file(eps_path(zq));
    EXPECT_NE(eps_text.find(bounding_box_line(499, 333) + "\n"), std::string::npos) << eps_text.substr(0, 200);
    EXPECT_FALSE(parse_eps(eps_text).complete) << "the EPS file is finished only when its device is closed";

    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
    EXPECT_EQ(stderr_text(zq), "");
    const EpsFile eps = read_eps(eps_path(zq));
    EXPECT_TRUE(eps.complete);
    EXPECT_EQ(eps.pages, 1);
    EXPECT_EQ(count_shapes(eps, EpsKind::line, eps_colour::blue), 2) << "both axes";
    // At a normal stop the parameter file is consumed as well.
    EXPECT_FALSE(file_exists(params_path(zq)));
    EXPECT_TRUE(wait_until([] { return find_windows().empty(); })) << "the window closes at stop";
}

// Both forms of stop are tried: the short stop text and a full file whose first value,
// keep_running, is 0. Since no picture came first, neither a window nor an EPS file may appear.
TEST(Startup, FirstFileSayingStopEndsBeforeAnyDevice) {
    ParamSet stop_full = default_params();
    stop_full.keep_running = 0;
    const struct {
        const char* id;
        std::string text;
    } rows[] = {
        {"only the line 0", stop_text()},
        {"a full file whose first value is 0", format_params(stop_full)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Plotter zq;
        ASSERT_TRUE(start_plotter(zq));
        ASSERT_TRUE(write_params_text(zq, row.text));
        ASSERT_TRUE(wait_exit(zq));
        EXPECT_EQ(zq.exit_status, 0);
        EXPECT_EQ(stderr_text(zq), "");
        EXPECT_FALSE(file_exists(params_path(zq))) << "the stop file is consumed";
        EXPECT_FALSE(file_exists(eps_path(zq))) << "no EPS file without a picture";
        EXPECT_TRUE(find_windows().empty());
    }
}

TEST(Startup, MalformedFileIsFatalAndLeavesTheFileAndACompleteEps) {
    const ParamSet good = default_params();
    // In the NUL row the string is built with an explicit length of 5, because a plain literal
    // would end at the NUL. Writing "0.2\0" and "1" as two literals keeps the 1 from being read as
    // part of an octal escape.
    const struct {
        const char* id;
        bool after_a_picture;  // a good file was drawn before the bad one
        std::string text;
        std::string line;      // "line N" the diagnostic must name
        std::string value;     // and the text it must quote
    } rows[] = {
        {"letters in a real field", true, with_line(good, 5, "abc"), "line 5", "abc"},
        {"a decimal point in an integer field", true, with_line(good, 9, "3.0"), "line 9", "3.0"},
        {"text running on from the digits", true, with_line(good, 23, "400px"), "line 23", "400px"},
        // Not an exponent marker, and shown, not cut at: "0.2<NUL>1" must not read as 2.
        {"a NUL byte inside a value", true, with_line(good, 18, std::string("0.2\0" "1", 5)), "line 18",
         "'0.2\\x001' is not a 32-bit real number (grid_step)"},
        {"a file of 22 values", true, first_lines(good, 22), "line 23", "window_height"},
        {"a bad first file", false, with_line(good, 5, "abc"), "line 5", "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Plotter zq;
        ASSERT_TRUE(start_plotter(zq));
        // The good picture is waited on until its 400 x 400 window is shown, so that the EPS file
        // has something drawn in it when the bad file ends the run.
        if (row.after_a_picture) {
            ASSERT_TRUE(send_params(zq, good));
            WindowInfo w;
            ASSERT_TRUE(wait_window_size(w, 400, 400));
        }
        ASSERT_TRUE(write_params_text(zq, row.text));
        ASSERT_TRUE(wait_exit(zq));
        EXPECT_EQ(zq.exit_status, 1) << "the status of an unreadable file";

        // The diagnostic is a single line that must name "line N:" and quote the offending text.
        // For the 22-value file that text is the missing field's name, not a value.
        const std::vector<std::string> lines = stderr_lines(zq);
        ASSERT_EQ(lines.size(), 1u) << stderr_text(zq);
        EXPECT_NE(lines[0].find(row.line + ":"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(row.value), std::string::npos) << lines[0];
        // The bad file is compared byte for byte, so the program must neither rewrite nor truncate
        // it before exiting.
        EXPECT_EQ(read_file(params_path(zq)), row.text) << "the bad file stays for the front-end";

        const EpsFile eps = read_eps(eps_path(zq));
        if (row.after_a_picture) {
            EXPECT_TRUE(eps.complete) << "the picture drawn so far is saved before the exit";
            EXPECT_TRUE(eps.has_bounding_box);
            // Index 2 of the bounding box is its width, which equals the 400-pixel window of the
            // good picture.
            EXPECT_EQ(eps.bounding_box[2], 400);
            EXPECT_EQ(count_shapes(eps, EpsKind::line, eps_colour::blue), 2);
            EXPECT_GT(eps.shapes.size(), 2u) << "the field is in it too";
        } else {
            EXPECT_FALSE(eps.found) << "no picture, no EPS file";
        }
    }
}

// Files that read cleanly but describe no picture that can be drawn. Each is consumed and
// reported in one line, the picture in force stays, and the next good file is drawn.
struct UnusableFile {
    const char* id;
    void (*spoil)(ParamSet&);
    const char* named;  // what the diagnostic must mention
};

// Every row reads cleanly but fails a check on the values: an ordering, a range, a pixel size, or
// a count of sample points too large for 32 bits. HUGE_VALF rows rely on the value being written
// as text that reads back as an infinity.
const UnusableFile unusable_files[] = {
    {"x_min equal to x_max", [](ParamSet& p) { p.x_min = p.x_max = 1.0f; }, "x_min"},
    {"x_min above x_max", [](ParamSet& p) { p.x_min = 2.0f, p.x_max = -2.0f; }, "x_min"},
    {"y_min above y_max", [](ParamSet& p) { p.y_min = 1.0f, p.y_max = -1.0f; }, "y_min"},
    {"grid_step 0", [](ParamSet& p) { p.grid_step = 0.0f; }, "grid_step"},
    {"grid_step negative", [](ParamSet& p) { p.grid_step = -0.5f; }, "grid_step"},
    {"window_height 0", [](ParamSet& p) { p.window_height = 0; }, "window_height"},
    {"window_height 40000", [](ParamSet& p) { p.window_height = 40000; }, "window_height"},
    {"a window under 1 pixel wide", [](ParamSet& p) { p.x_min = -0.001f, p.x_max = 0.001f; }, "pixel"},
    {"a window over 32767 pixels wide", [](ParamSet& p) { p.x_min = -1000.0f, p.x_max = 1000.0f; }, "32767"},
    {"a view wider than a float holds", [](ParamSet& p) { p.x_min = -3e38f, p.x_max = 3e38f; }, "view"},
    // Written as 1e39, read as an infinity.
    {"x_max beyond the 32-bit reals", [](ParamSet& p) { p.x_max = HUGE_VALF; }, "x_max"},
    {"grid_step beyond the 32-bit reals", [](ParamSet& p) { p.grid_step = HUGE_VALF; }, "grid_step"},
    {"grid indices beyond 32 bits",
     [](ParamSet& p) { p.x_min = 10000.0f, p.x_max = 10004.0f, p.grid_step = 2e-6f; }, "grid"},
    {"random points beyond 32 bits", [](ParamSet& p) { p.sampling_mode = 3, p.grid_step = 1e-5f; }, "random"},
    {"ring points beyond 32 bits", [](ParamSet& p) { p.sampling_mode = 2, p.grid_step = 1e-5f; }, "rings"},
    {"a ring step so large that its point count overflows",
     [](ParamSet& p) { p.sampling_mode = 2, p.grid_step = 1e38f; }, "rings"},
    {"screen_left + screen_width beyond 32 bits", [](ParamSet& p) { p.screen_left = 2147483000; }, "screen_left"},
};

// Two good pictures of different window sizes, sent in turn so that each one visibly replaces
// the other.
ParamSet good_picture(int which) {
    // The two heights 400 and 300 differ, and the test waits for a window whose side equals the
    // height. So the default view must give a square window, and each switch changes its size
    // visibly.
    ParamSet p = default_params();
    p.window_height = which == 0 ? 400 : 300;
    return p;
}

// A row may end the program. In that case a fresh one is started and given the picture that was in
// force, so every row starts from the same state.
TEST(Startup, UnusableFilesAreDroppedWhileTheProgramGoesOn) {
    // One program for the whole table; a fresh one only after a row that ended it.
    auto zq = std::make_unique<Plotter>();
    int shown = 0;
    for (const UnusableFile& row : unusable_files) {
        SCOPED_TRACE(row.id);
        if (!is_running(*zq)) {
            zq = std::make_unique<Plotter>();
            ASSERT_TRUE(start_plotter(*zq));
            ASSERT_TRUE(send_params(*zq, good_picture(shown)));
        }
        // side is the window size of the picture now in force, and the one the bad file must leave
        // alone.
        const int side = good_picture(shown).window_height;
        WindowInfo w;
        ASSERT_TRUE(wait_window_size(w, side, side));
        // Diagnostics are counted, not matched, so that exactly one new line per bad file can be
        // required.
        const std::size_t lines_before = stderr_lines(*zq).size();

        ParamSet bad = good_picture(shown);
        row.spoil(bad);
        ASSERT_TRUE(send_params(*zq, bad));
        ASSERT_TRUE(wait_until([&] { return stderr_lines(*zq).size() > lines_before; })) << "no diagnostic";
        const std::vector<std::string> lines = stderr_lines(*zq);
        ASSERT_EQ(lines.size(), lines_before + 1) << stderr_text(*zq);
        EXPECT_NE(lines.back().find(row.named), std::string::npos) << lines.back();

        // Flipping shown switches the next good picture to the other size, for example from 400 to
        // 300. The new window size then proves that the file after the bad one was drawn.
        shown = 1 - shown;
        ASSERT_TRUE(send_params(*zq, good_picture(shown)));
        const int next_side = good_picture(shown).window_height;
        EXPECT_TRUE(wait_window_size(w, next_side, next_side)) << "the good file after the bad one is drawn";
        EXPECT_TRUE(wait_eps_size(*zq, next_side, next_side));
        // The good file must add no line of its own to standard error.
        EXPECT_EQ(stderr_lines(*zq).size(), lines_before + 1) << stderr_text(*zq);
    }
    ASSERT_TRUE(stop_plotter(*zq));
    EXPECT_EQ(zq->exit_status, 0);
}

// Windows that cannot be shown or made. The test's X server has a 1920 x 1200 screen, and an
// address space too small for two pixmaps of the largest window here: the window itself fits,
// g2's off-screen copy of it fails with BadAlloc.
struct UnshownWindow {
    const char* id;
    void (*spoil)(ParamSet&);
    const char* named;
};

// Each row makes a set the program cannot show on the test's screen, or cannot allocate. The named
// text is the start of, or the whole of, the expected diagnostic.
const UnshownWindow unshown_windows[] = {
    {"wholly left of the screen", [](ParamSet& p) { p.screen_width = -5000; }, "wholly off the 1920 x 1200 screen"},
    // screen_left alone moves no window; it counts once the window is rebuilt.
    {"far right of the screen", [](ParamSet& p) { p.screen_left = 100000, p.window_height = 300; }, "wholly off"},
    {"below the screen", [](ParamSet& p) { p.window_top = 40000; }, "wholly off"},
    {"above the screen", [](ParamSet& p) { p.window_top = -40000; }, "wholly off"},
    {"its first row just below the screen", [](ParamSet& p) { p.window_top = 1200; }, "wholly off"},
    {"larger than the X server can allocate", [](ParamSet& p) { p.window_height = 13548; },
     "cannot make a window of 13548 x 13548 pixels"},
};

TEST(Startup, WindowThatCannotBeShownOrMadeKeepsThePictureInForce) {
    const ParamSet good = default_params();
    Plotter zq;
    ASSERT_TRUE(start_plotter(zq));
    ASSERT_TRUE(send_params(zq, good));
    WindowInfo w;
    ASSERT_TRUE(wait_window_size(w, 400, 400));
    EpsFile drawn;
    // The picture in force must be drawn, with the two axes and the field, before any bad set
    // arrives, so that the final page count shows it was never cleared.
    ASSERT_TRUE(wait_eps(zq, drawn, [](const EpsFile& e) { return e.shapes.size() >= 2 + 81; }));
    for (const UnshownWindow& row : unshown_windows) {
        SCOPED_TRACE(row.id);
        const std::size_t lines_before = stderr_lines(zq).size();
        ParamSet bad = good;
        // The bad set also differs from the good one in its function, so it is not a plain repeat
        // of the picture in force.
        bad.function_id = 3;
        row.spoil(bad);
        ASSERT_TRUE(send_params(zq, bad));
        ASSERT_TRUE(wait_until([&] { return stderr_lines(zq).size() > lines_before; })) << "no diagnostic";
        const std::vector<std::string> lines = stderr_lines(zq);
        ASSERT_EQ(lines.size(), lines_before + 1) << stderr_text(zq);
        EXPECT_NE(lines.back().find(row.named), std::string::npos) << lines.back();
        // The window still answers with the good view's mapping, which shows it was neither
        // resized nor left unresponsive.
        ASSERT_TRUE(sync_with_monitor(w, view_mapping(good))) << "the same window, still answering";
        const std::vector<WindowInfo> windows = find_windows();
        ASSERT_EQ(windows.size(), 1u);
        // The same window id means the window was not replaced by a new one.
        EXPECT_EQ(windows[0].id, w.id);
    }
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
    const EpsFile eps = read_eps(eps_path(zq));
    EXPECT_TRUE(eps.complete);
    EXPECT_EQ(eps.pages, 1) << "the picture in force was never cleared";
    EXPECT_GE(eps.shapes.size(), 2u + 81u);
}

// An unusable first file gets its one diagnostic. After that the program stays waiting with no
// window and no EPS file, and the first good file after it is drawn with no further message.
TEST(Startup, UnusableFirstFileKeepsTheProgramWaiting) {
    const struct {
        const char* id;
        void (*spoil)(ParamSet&);
    } rows[] = {
        {"grid_step 0", [](ParamSet& p) { p.grid_step = 0.0f; }},
        {"a window wholly off the screen", [](ParamSet& p) { p.window_top = 40000; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Plotter zq;
        ASSERT_TRUE(start_plotter(zq));
        ParamSet bad = default_params();
        row.spoil(bad);
        ASSERT_TRUE(send_params(zq, bad));
        ASSERT_TRUE(wait_until([&] { return stderr_lines(zq).size() == 1; })) << stderr_text(zq);
        // Several idle passes after the diagnostic show that the program keeps polling rather than
        // having exited or stalled.
        ASSERT_TRUE(wait_for_idle_passes(zq, 3));
        EXPECT_TRUE(find_windows().empty());
        EXPECT_FALSE(file_exists(eps_path(zq)));

        ASSERT_TRUE(send_params(zq, default_params()));
        WindowInfo w;
        EXPECT_TRUE(wait_window_size(w, 400, 400));
        EXPECT_TRUE(wait_eps_size(zq, 400, 400));
        EXPECT_EQ(stderr_lines(zq).size(), 1u);
    }
}

// The parameter path is made into something that is not a regular file, a directory or a FIFO, and
// each is paired with the call that removes it. A FIFO with no writer would block a plain open for
// reading, so idle passes are required first.
TEST(Startup, ParameterPathThatIsNoFileNeitherHangsNorCrashes) {
    const struct {
        const char* id;
        int (*make)(const char* path);
        int (*remove)(const char* path);
    } rows[] = {
        {"a directory", [](const char* path) { return mkdir(path, 0755); }, rmdir},
        {"a FIFO", [](const char* path) { return mkfifo(path, 0644); }, unlink},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Plotter zq;
        ASSERT_TRUE(start_plotter(zq));
        const std::string path = params_path(zq);

        // While waiting for the first file.
        ASSERT_EQ(row.make(path.c_str()), 0);
        // The program must keep passing through its idle loop while the path is a directory or
        // FIFO, both before the first picture and later while one is shown.
        ASSERT_TRUE(wait_for_idle_passes(zq, 3));
        ASSERT_EQ(row.remove(path.c_str()), 0);
        // Once the path is removed, a real file written there must still be read.
        ASSERT_TRUE(send_params(zq, good_picture(0)));
        WindowInfo w;
        ASSERT_TRUE(wait_window_size(w, 400, 400));

        // While running: the monitor keeps polling past it.
        ASSERT_TRUE(sync_with_monitor(w, view_mapping(good_picture(0))));
        ASSERT_EQ(row.make(path.c_str()), 0);
        ASSERT_TRUE(wait_for_idle_passes(zq, 3));
        // The monitor must still answer after the FIFO or directory has sat at the path for
        // several passes.
        ASSERT_TRUE(sync_with_monitor(w, view_mapping(good_picture(0))));
        ASSERT_EQ(row.remove(path.c_str()), 0);
        ASSERT_TRUE(send_params(zq, good_picture(1)));
        // The change of window size from 400 to 300 shows that the file written after the removal
        // was read and drawn.
        EXPECT_TRUE(wait_window_size(w, 300, 300));
        // Neither kind of path may produce a diagnostic.
        EXPECT_EQ(stderr_text(zq), "");
    }
}

TEST(Startup, ExtremeButReadableValuesDoNotEndTheProgram) {
    const struct {
        const char* id;
        void (*change)(ParamSet&);
    } rows[] = {
        {"dot_radius 1e30", [](ParamSet& p) { p.dot_radius = 1e30f; }},
        {"dot_radius negative", [](ParamSet& p) { p.dot_radius = -1.0f; }},
        {"A = 1e38", [](ParamSet& p) { p.coef_a = {1e38f, 0.0f}; }},
        {"A = -1e38 as unit arrows", [](ParamSet& p) { p.coef_a = {-1e38f, 1e38f}, p.representation = 3; }},
        {"A = 1e-38 on rings", [](ParamSet& p) { p.coef_a = {1e-38f, 0.0f}, p.sampling_mode = 2; }},
        {"B = 1e38 in exp(B z)", [](ParamSet& p) { p.function_id = 2, p.coef_b = {1e38f, 1e38f}; }},
        {"power_n most negative", [](ParamSet& p) { p.power_n = INT32_MIN; }},
    };
    Plotter zq;
    ASSERT_TRUE(start_plotter(zq));
    ASSERT_TRUE(send_params(zq, default_params()));
    WindowInfo w;
    ASSERT_TRUE(wait_window_size(w, 400, 400));
    // No row changes the view or the window fields, so the default mapping holds for every row,
    // and one window serves the whole table.
    const ViewMapping m = view_mapping(default_params());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ParamSet p = default_params();
        row.change(p);
        ASSERT_TRUE(send_params(zq, p));
        // Each extreme set must be drawn to the end, with the monitor seen polling again, rather
        // than refused.
        ASSERT_TRUE(sync_with_monitor(w, m)) << "the picture is drawn and the program polls again";
        // The program must still be running after each row, as none of these values is fatal.
        ASSERT_TRUE(is_running(zq));
    }
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
    // Even after these extreme pictures, a normal stop still closes the EPS file completely.
    EXPECT_TRUE(read_eps(eps_path(zq)).complete);
}

}  // namespace
