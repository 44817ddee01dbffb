// Every way the plotter ends, seen from outside: its own exit status, one line on standard
// error (none for a stop file or a closed window), and an EPS file that is complete and that
// ghostscript renders - whether the plotter was idle or in the middle of long work.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

struct Way {
    const char* id;
    void (*end)(Plotter& zq, const WindowInfo& w);
    int status;
    const char* said;  // what the one line on standard error says; nullptr: nothing at all
};

const Way ways[] = {
    {"a stop file", [](Plotter& zq, const WindowInfo&) { write_params_text(zq, stop_text()); }, 0, nullptr},
    {"the close button", [](Plotter&, const WindowInfo& w) { press_close_button(w); }, 0, nullptr},
    {"SIGTERM", [](Plotter& zq, const WindowInfo&) { kill(zq.pid, SIGTERM); }, 128 + SIGTERM, "signal 15"},
    {"SIGINT", [](Plotter& zq, const WindowInfo&) { kill(zq.pid, SIGINT); }, 128 + SIGINT, "signal 2"},
    {"SIGHUP", [](Plotter& zq, const WindowInfo&) { kill(zq.pid, SIGHUP); }, 128 + SIGHUP, "signal 1"},
    {"its X connection cut", [](Plotter&, const WindowInfo& w) { kill_window_client(w); }, 3,
     "connection to the X server was lost"},
    {"the X server gone", [](Plotter&, const WindowInfo&) { kill_x_server(); }, 3,
     "connection to the X server was lost"},
};

// Waits for the end and checks the status, standard error and the EPS file, left in `eps`.
void expect_ended(Plotter& zq, const Way& way, EpsFile& eps) {
    ASSERT_TRUE(wait_exit(zq));
    EXPECT_EQ(zq.exit_status, way.status);
    const std::vector<std::string> lines = stderr_lines(zq);
    if (way.said == nullptr) {
        EXPECT_TRUE(lines.empty()) << stderr_text(zq);
    } else {
        ASSERT_EQ(lines.size(), 1u) << stderr_text(zq);
        EXPECT_NE(lines[0].find(way.said), std::string::npos) << lines[0];
    }
    eps = read_eps(eps_path(zq));
    EXPECT_TRUE(eps.complete) << "zquiver.eps ends with its trailer";
    EXPECT_TRUE(eps_renders(eps_path(zq)));
}

// Waits until the whole picture of `p`, 9 x 9 arrows, is in the EPS file and the plotter
// polls again. Each arrow adds at least one shape.
bool picture_drawn(const Plotter& zq, const ParamSet& p) {
    EpsFile eps;
    if (!wait_eps(zq, eps, [](const EpsFile& e) { return e.shapes.size() >= 2 + 81; })) {
        ADD_FAILURE() << "the picture was not drawn; " << eps.shapes.size() << " shapes";
        return false;
    }
    WindowInfo w;
    return wait_window(w) && sync_with_monitor(w, view_mapping(p));
}

TEST(Ending, EachWayWhileIdleCompletesTheEpsWithItsOwnStatus) {
    const ParamSet p = default_params();  // 9 x 9 arrows
    for (const Way& way : ways) {
        SCOPED_TRACE(way.id);
        Plotter zq;
        WindowInfo w;
        ASSERT_TRUE(start_plotter(zq) && send_params(zq, p) && wait_window_size(w, 400, 400) && picture_drawn(zq, p));
        way.end(zq, w);
        EpsFile eps;
        expect_ended(zq, way, eps);
        EXPECT_EQ(count_shapes(eps, EpsKind::line, eps_colour::blue), 2);
        EXPECT_GE(eps.shapes.size(), 2u + 81u) << "the whole picture";
    }
}

// 1001 x 1001 arrows: a minute or more of drawing, far beyond any wait of these tests.
ParamSet million_arrows() {
    ParamSet p = default_params();
    p.grid_step = 0.004f;
    return p;
}

// Waits until the drawing is well under way.
bool drawing_under_way(const Plotter& zq) {
    EpsFile eps;
    if (wait_eps(zq, eps, [](const EpsFile& e) { return e.shapes.size() > 300; })) return true;
    ADD_FAILURE() << "the drawing did not start; " << eps.shapes.size() << " shapes";
    return false;
}

// Starts the plotter on a million arrows and returns once they are being drawn.
bool start_long_drawing(Plotter& zq, WindowInfo& w) {
    return start_plotter(zq) && send_params(zq, million_arrows()) && wait_window_size(w, 400, 400) &&
           drawing_under_way(zq);
}

TEST(Ending, EachWayEndsALongDrawingAtOnce) {
    for (const Way& way : ways) {
        SCOPED_TRACE(way.id);
        Plotter zq;
        WindowInfo w;
        ASSERT_TRUE(start_long_drawing(zq, w));
        way.end(zq, w);
        EpsFile eps;
        expect_ended(zq, way, eps);
        EXPECT_LT(eps.shapes.size(), 1001u * 1001u) << "the drawing was cut short";
    }
}

TEST(Ending, StopFileEndsEveryKindOfLongWork) {
    const struct {
        const char* id;
        ParamSet p;
        bool flow_line;  // button 3 at plane (1, 0) starts the work
    } works[] = {
        // w = i z turns in circles: with a flow step of 1e-6 one turn is over six million steps.
        {"a flow line of millions of steps",
         [] {
             ParamSet p = default_params();
             p.coef_a = {0.0f, 1.0f};
             p.sampling_mode = 0;
             p.grid_step = 1e-4f;
             return p;
         }(),
         true},
        // Some 1.3e9 ring points are evaluated before the few dozen inside the view are drawn.
        {"rings far from the origin",
         [] {
             ParamSet p = default_params();
             p.x_min = 10000.0f, p.x_max = 10001.0f, p.y_min = 0.0f, p.y_max = 1.0f;
             p.sampling_mode = 2;
             return p;
         }(),
         false},
    };
    for (const auto& work : works) {
        SCOPED_TRACE(work.id);
        Plotter zq;
        ASSERT_TRUE(start_plotter(zq));
        ASSERT_TRUE(send_params(zq, work.p));
        WindowInfo w;
        ASSERT_TRUE(wait_window_size(w, 400, 400));
        if (work.flow_line) {
            ASSERT_TRUE(sync_with_monitor(w, view_mapping(work.p)));
            move_pointer(w, plane_pixel(view_mapping(work.p), 1.0f, 0.0f));
            press_button(3);
            ASSERT_TRUE(drawing_under_way(zq));
        }
        write_params_text(zq, stop_text());
        EpsFile eps;
        expect_ended(zq, ways[0], eps);  // as for a stop file
        release_button(3);
    }
}

TEST(Ending, NewPictureEndsALongDrawingAndIsDrawnAtOnce) {
    Plotter zq;
    WindowInfo w;
    ASSERT_TRUE(start_long_drawing(zq, w));

    ParamSet next = default_params();
    next.window_height = 300;
    ASSERT_TRUE(send_params(zq, next)) << "taken without waiting for the long drawing";
    ASSERT_TRUE(wait_window_size(w, 300, 300));
    ASSERT_TRUE(picture_drawn(zq, next));
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
    const EpsFile eps = read_eps(eps_path(zq));
    EXPECT_TRUE(eps.complete);
    EXPECT_EQ(eps.bounding_box[2], 300);
    EXPECT_EQ(eps.pages, 1);
    EXPECT_GE(eps.shapes.size(), 2u + 81u) << "the new picture, whole";
    EXPECT_EQ(stderr_text(zq), "");
}

}  // namespace
