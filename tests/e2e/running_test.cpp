// The running program: presses turned into actions, the coordinate readout, and re-reads that
// keep or rebuild the window. Input goes in through XTest, so the program's pointer query sees
// the masks a real mouse and keyboard make.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

// Axes only, so that everything else in the EPS file was drawn by an action. The field is
// w = 0.5 z drawn as arrows of the fixed length 0.5, under the filled-head threshold of
// 0.15 x 4: every vector at the pointer is one black shaft and one black filled head.
ParamSet press_params() {
    ParamSet p = default_params();
    p.sampling_mode = 0;
    p.coef_a = {0.5f, 0.0f};
    p.representation = 3;
    return p;
}

int vectors_in(const EpsFile& eps) { return count_shapes(eps, EpsKind::triangle, eps_colour::black); }

int vectors_drawn(const Plotter& zq) { return vectors_in(read_eps(eps_path(zq))); }

// Waits until the EPS file, written as the program draws, holds this many vectors.
bool wait_vectors(const Plotter& zq, int count) {
    EpsFile eps;
    if (wait_eps(zq, eps, [&](const EpsFile& e) { return vectors_in(e) == count; })) return true;
    ADD_FAILURE() << "expected " << count << " vectors in the EPS file, found " << vectors_in(eps);
    return false;
}

// The program started on `p`, its window found and its monitor polling.
bool start_on(Plotter& zq, const ParamSet& p, WindowInfo& w) {
    const ViewMapping m = view_mapping(p);
    return start_plotter(zq) && send_params(zq, p) && wait_window_size(w, m.width, m.height) &&
           sync_with_monitor(w, m);
}

// Releases the button and waits until the monitor has seen it up; a press that follows
// sooner, within one poll, would look like the same press held on.
bool release_and_sync(unsigned button, const WindowInfo& w, const ViewMapping& m) {
    release_button(button);
    return sync_with_monitor(w, m);
}

// The shaft of each vector, in drawing order: its first point is where the press was read.
std::vector<std::vector<float>> shaft_starts(const EpsFile& eps) {
    std::vector<std::vector<float>> starts;
    for (std::size_t i = 1; i < eps.shapes.size(); ++i)
        if (eps.shapes[i].kind == EpsKind::triangle && eps.shapes[i - 1].kind == EpsKind::line)
            starts.push_back({eps.shapes[i - 1].numbers[0], eps.shapes[i - 1].numbers[1]});
    return starts;
}

TEST(Running, HeldButtonOneDrawsOneVectorPerPressWhereItWasPressed) {
    const ParamSet p = press_params();
    const ViewMapping m = view_mapping(p);  // 400 x 400, 100 pixels per unit
    Plotter zq;
    WindowInfo w;
    ASSERT_TRUE(start_on(zq, p, w));

    const struct {
        const char* id;
        Pixel at;
        std::vector<float> device;  // where the program reads the pointer, in points
    } presses[] = {
        {"inside", plane_pixel(m, 1.0f, 0.5f), {300, 250}},
        {"again, elsewhere", plane_pixel(m, -1.0f, -0.5f), {100, 150}},
        {"on the left edge", {0, 99}, {0, 300}},
    };
    int expected = 0;
    for (const auto& press : presses) {
        SCOPED_TRACE(press.id);
        move_pointer(w, press.at);
        press_button(1);
        ASSERT_TRUE(wait_vectors(zq, ++expected));
        // Moving with the button held makes the monitor poll again and again: no new action.
        ASSERT_TRUE(sync_with_monitor(w, m));
        EXPECT_EQ(vectors_drawn(zq), expected) << "a held button raises one action";
        ASSERT_TRUE(release_and_sync(1, w, m));
    }

    // Adding Shift while button 1 is held changes the mask, which starts the pointer trace
    // (code 2); only the vector that the press itself drew is counted here.
    move_pointer(w, plane_pixel(m, 1.5f, -1.0f));
    press_button(1);
    ASSERT_TRUE(wait_vectors(zq, ++expected));
    press_key(XK_Shift_L);
    release_key(XK_Shift_L);
    release_button(1);

    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
    const EpsFile eps = read_eps(eps_path(zq));
    const std::vector<std::vector<float>> starts = shaft_starts(eps);
    ASSERT_GE(starts.size(), std::size(presses) + 1);
    for (std::size_t i = 0; i < std::size(presses); ++i) EXPECT_EQ(starts[i], presses[i].device) << presses[i].id;
    EXPECT_EQ(starts[std::size(presses)], (std::vector<float>{350, 100})) << "the press before Shift";
}

TEST(Running, PressThatBeginsOutsideTheViewIsUsedUp) {
    const ParamSet p = press_params();
    const ViewMapping m = view_mapping(p);
    Plotter zq;
    WindowInfo w;
    ASSERT_TRUE(start_on(zq, p, w));

    move_pointer_on_screen(w.x - 40, w.y + 200);  // left of the window: x below x_min
    press_button(1);
    ASSERT_TRUE(wait_for_idle_passes(zq, 2)) << "the monitor has seen the press outside";
    move_pointer(w, plane_pixel(m, 1.0f, 0.5f));
    ASSERT_TRUE(sync_with_monitor(w, m)) << "the monitor follows the held button into the view";
    EXPECT_EQ(vectors_drawn(zq), 0);
    ASSERT_TRUE(release_and_sync(1, w, m));

    // The next press inside is a press like any other.
    press_button(1);
    EXPECT_TRUE(wait_vectors(zq, 1));
    release_button(1);
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(vectors_in(read_eps(eps_path(zq))), 1);
}

TEST(Running, LockModifierBlocksEveryActionButNotTheReadout) {
    const ParamSet p = press_params();
    const ViewMapping m = view_mapping(p);
    Plotter zq;
    WindowInfo w;
    ASSERT_TRUE(start_on(zq, p, w));

    toggle_caps_lock();
    ASSERT_NE(pointer_mask() & 2u, 0u) << "Caps Lock is on";
    const struct {
        const char* id;
        unsigned button;
        bool shift;
    } presses[] = {{"button 1", 1, false}, {"button 1 with Shift", 1, true}, {"button 2", 2, false},
                   {"button 3", 3, false}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.id);
        move_pointer(w, plane_pixel(m, 1.0f, 0.5f));
        if (press.shift) press_key(XK_Shift_L);
        press_button(press.button);
        // The readout still follows the pointer while the button is held with the lock on.
        ASSERT_TRUE(sync_with_monitor(w, m));
        if (press.shift) release_key(XK_Shift_L);
        ASSERT_TRUE(release_and_sync(press.button, w, m));
    }
    EpsFile eps = read_eps(eps_path(zq));
    EXPECT_EQ(eps.shapes.size(), 2u) << "the axes and nothing else";

    toggle_caps_lock();
    ASSERT_EQ(pointer_mask() & 2u, 0u);
    move_pointer(w, plane_pixel(m, 1.0f, 0.5f));
    press_button(1);
    EXPECT_TRUE(wait_vectors(zq, 1)) << "without the lock the same press acts";
    release_button(1);
    ASSERT_TRUE(stop_plotter(zq));
}

// The readout: two white boxes in the top 15 rows (columns 0..49 and 58..107) with the
// pointer's coordinates in black.
struct ReadoutLook {
    int white_left, black_left, white_right, black_right;
};

ReadoutLook look_at_readout(const Screenshot& s) {
    const int rows = readout_height - 1;  // the boxes cover rows 0..13
    return {count_colour(s, rgb::white, 0, 0, 50, rows), count_colour(s, rgb::black, 0, 0, 50, rows),
            count_colour(s, rgb::white, 58, 0, 108, rows), count_colour(s, rgb::black, 58, 0, 108, rows)};
}

bool readout_blank(const Screenshot& s) {
    return count_colour(s, rgb::black, 0, 0, readout_width, readout_height) == readout_width * readout_height;
}

TEST(Running, ReadoutShowsInTheWindowButNeverInTheEps) {
    ParamSet p = press_params();
    p.axis_x = 1.5f;  // keep the axes away from the readout's corner
    p.axis_y = -1.5f;
    const ViewMapping m = view_mapping(p);
    Plotter zq;
    ASSERT_TRUE(start_plotter(zq));
    ASSERT_TRUE(send_params(zq, p));
    WindowInfo w;
    ASSERT_TRUE(wait_window_size(w, 400, 400));
    Screenshot s;
    ASSERT_TRUE(wait_screenshot(w, s, [](const Screenshot& shot) { return count_colour(shot, rgb::blue) >= 799; }));
    EXPECT_TRUE(readout_blank(s)) << "no readout while the pointer has not been in the view";

    move_pointer(w, plane_pixel(m, 1.0f, 0.5f));
    ASSERT_TRUE(wait_screenshot(w, s, [](const Screenshot& shot) { return !readout_blank(shot); }));
    const ReadoutLook look = look_at_readout(s);
    EXPECT_GT(look.white_left, 50 * 14 / 2) << "a white box for x";
    EXPECT_GT(look.black_left, 20) << "with black text";
    EXPECT_GT(look.white_right, 50 * 14 / 2) << "a white box for y";
    EXPECT_GT(look.black_right, 20) << "with black text";
    EXPECT_EQ(count_colour(s, rgb::black, 50, 0, 58, readout_height), 8 * readout_height) << "a gap between them";
    EXPECT_EQ(count_colour(s, rgb::black, 0, readout_height, readout_width, readout_height + 1), readout_width)
        << "nothing below the boxes";

    // A re-read clears the window, and the readout stays away until the pointer moves.
    ASSERT_TRUE(send_params(zq, p));
    ASSERT_TRUE(wait_screenshot(w, s, [](const Screenshot& shot) { return readout_blank(shot); }));
    ASSERT_TRUE(wait_for_idle_passes(zq, 3));
    ASSERT_TRUE(take_screenshot(w, s));
    EXPECT_TRUE(readout_blank(s));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(sync_with_monitor(w, m));  // 20 readouts

    ASSERT_TRUE(stop_plotter(zq));
    const EpsFile eps = read_eps(eps_path(zq));
    EXPECT_TRUE(eps.complete);
    EXPECT_EQ(count_shapes(eps, EpsKind::rectangle), 0);
    EXPECT_EQ(count_shapes(eps, EpsKind::text), 0);
    EXPECT_EQ(eps.shapes.size(), 2u) << "the axes only";
    // Not even the readout's pens: after the axes, the field's one choice of style (it has no
    // glyphs here) and the page's end.
    const std::string text = read_file(eps_path(zq));
    const std::string after_axes = text.substr(text.rfind(" St\n") + 4);
    EXPECT_EQ(after_axes.find("setrgbcolor"), after_axes.rfind("setrgbcolor")) << after_axes.substr(0, 300);
    EXPECT_EQ(after_axes.find("setlinewidth"), after_axes.rfind("setlinewidth")) << after_axes.substr(0, 300);
}

TEST(Running, IdenticalFileClearsTheSameWindowAndStartsANewEps) {
    const ParamSet p = press_params();
    const ViewMapping m = view_mapping(p);
    Plotter zq;
    WindowInfo w;
    ASSERT_TRUE(start_on(zq, p, w));

    move_pointer(w, plane_pixel(m, 1.0f, 0.5f));
    press_button(1);
    ASSERT_TRUE(wait_vectors(zq, 1));
    release_button(1);
    move_pointer_on_screen(w.x + w.width + 50, w.y + 50);  // off the window, beside it
    Screenshot s;
    ASSERT_TRUE(take_screenshot(w, s));
    ASSERT_GT(count_colour(s, rgb::white, 0, readout_height, w.width, w.height), 0) << "the vector is shown";

    const int created = windows_created();
    ASSERT_TRUE(send_params(zq, p));
    EpsFile eps;
    EXPECT_TRUE(wait_eps(zq, eps, [](const EpsFile& e) {
        return count_shapes(e, EpsKind::line, eps_colour::blue) == 2 && vectors_in(e) == 0;
    })) << "a new EPS file that holds only the new drawing; vectors: " << vectors_in(eps);
    ASSERT_TRUE(sync_with_monitor(w, m));

    const std::vector<WindowInfo> windows = find_windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].id, w.id) << "the same window";
    EXPECT_EQ(windows_created(), created) << "no window was made";
    ASSERT_TRUE(take_screenshot(w, s));
    EXPECT_EQ(count_colour(s, rgb::white, 0, readout_height, w.width, w.height), 0) << "the window was cleared";
    ASSERT_TRUE(stop_plotter(zq));
}

TEST(Running, WindowIsRebuiltOnlyWhenTheViewOrItsSizeChanges) {
    // Each step sends a file; the window either stays (same X window, no window created) or
    // is replaced by one of the new size at the new place.
    const struct {
        const char* id;
        void (*change)(ParamSet&);
        bool new_window;
        int width, height, x, y;
    } steps[] = {
        {"screen_left alone", [](ParamSet& p) { p.screen_left = -300; }, false, 400, 400, 870, 0},
        {"y_max", [](ParamSet& p) { p.y_max = 1.0f; }, true, 533, 400, -300 + 1280 - 10 - 533, 0},
        {"the same file again", [](ParamSet&) {}, false, 533, 400, 437, 0},
        {"window_top", [](ParamSet& p) { p.window_top = 100; }, true, 533, 400, 437, 100},
        {"x_min to 0.0", [](ParamSet& p) { p.x_min = 0.0f; }, true, 266, 400, 1270 - 300 - 266, 100},
        {"x_min from 0.0 to -0.0", [](ParamSet& p) { p.x_min = -0.0f; }, false, 266, 400, 704, 100},
        {"function and grid only", [](ParamSet& p) { p.function_id = 3, p.sampling_mode = 1; }, false, 266, 400,
         704, 100},
    };
    ParamSet p = press_params();
    Plotter zq;
    WindowInfo w;
    ASSERT_TRUE(start_on(zq, p, w));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        step.change(p);
        const int created = windows_created();
        ASSERT_TRUE(send_params(zq, p));
        // The file is consumed before the window is rebuilt: wait for the window of the new
        // size at the new place, which the one before may share one of with it.
        const auto placed = [&](const WindowInfo& x) {
            return x.width == step.width && x.height == step.height && x.x == step.x && x.y == step.y;
        };
        WindowInfo now;
        ASSERT_TRUE(wait_window(now, placed));
        ASSERT_TRUE(sync_with_monitor(now, view_mapping(p))) << "the re-read is over";
        ASSERT_TRUE(wait_window(now, placed));
        EXPECT_EQ(now.x, step.x);
        EXPECT_EQ(now.y, step.y);
        if (step.new_window) {
            EXPECT_GT(windows_created(), created);
        } else {
            EXPECT_EQ(windows_created(), created) << "no window was made";
            EXPECT_EQ(now.id, w.id) << "the same window";
        }
        w = now;
    }
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
}

TEST(Running, RebuildingTheWindowManyTimesInARowKeepsTheProgramAlive) {
    // Each rebuild closes the window's X connection and opens another at once; a loaded
    // server may drop a connection made right then, which must not end the program.
    ParamSet p = press_params();
    Plotter zq;
    WindowInfo w;
    ASSERT_TRUE(start_on(zq, p, w));
    for (int i = 0; i < 40; ++i) {
        p.y_max = i % 2 == 0 ? 1.0f : 2.0f;
        ASSERT_TRUE(send_params(zq, p)) << "rebuild " << i << ": " << stderr_text(zq);
    }
    WindowInfo last;
    ASSERT_TRUE(wait_window_size(last, 400, 400));
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, 0);
    EXPECT_EQ(stderr_text(zq), "");
}

}  // namespace
