// The handshake and the main program's actions on the recording g2: start-up, the re-read
// with its window comparison, the vector at the pointer, and the files that are refused.
#include "run/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>

#include "render/devices.h"
#include "render/geometry.h"
#include "run/params.h"
#include "run/requests.h"
#include "run/sleep.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"
#include "tests/support/fake_x_server.h"
#include "tests/support/locked_dir.h"
#include "tests/support/test_params.h"
#include "tests/support/work_dir.h"

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_g2::reset();
        fake_x_server::reset();
        reset_state();
    }
    void TearDown() override {
        reset_state();  // also closes the file a death test left open here, read to its end by the child
        fake_x_server::reset();
    }

    // Writes `p` as the parameter file, opens it as the monitor would and runs the re-read.
    static void reread_with(const ParamSet& p) {
        WorkDir::write(params_file_name, format_params(p));
        ASSERT_TRUE(try_open_params());
        fake_g2::log.clear();
        reread();
    }
    static void start_with(const ParamSet& p) {
        WorkDir::write(params_file_name, format_params(p));
        start_up();
    }
    WorkDir dir;
};

TEST_F(ProgramTest, StartUpOrder) {
    start_with(plain_params());
    EXPECT_FALSE(WorkDir::exists(params_file_name)) << "the file is consumed";
    const std::string n = fake_g2::names();
    EXPECT_EQ(n.find("g2_open_vd"), 0u);
    EXPECT_LT(n.find("g2_open_X11X"), n.find("g2_open_EPSF_CLIP"));
    EXPECT_LT(n.find("g2_open_EPSF_CLIP"), n.find("g2_line")) << "drawn after the devices open";
    EXPECT_EQ(fake_g2::log.back().name, "g2_flush");
}

TEST_F(ProgramTest, IdenticalFileClearsTheWindowAndRestartsTheEpsFile) {
    start_with(plain_params());
    reread_with(plain_params());
    EXPECT_EQ(fake_g2::names().rfind("g2_clear g2_detach g2_close g2_open_EPSF_CLIP", 0), 0u) << fake_g2::names();
    EXPECT_EQ(fake_g2::count("g2_open_X11X"), 0);
    EXPECT_EQ(fake_g2::log.back().name, "g2_flush");
}

TEST_F(ProgramTest, WindowComparison) {
    struct Row {
        const char* id;
        void (*change)(ParamSet&);
        bool reopens;
    };
    const Row rows[] = {
        {"y_max", [](ParamSet& p) { p.y_max = 3; }, true},
        {"x_min", [](ParamSet& p) { p.x_min = -3; }, true},
        {"screen_width", [](ParamSet& p) { p.screen_width = 1000; }, true},
        {"window_top", [](ParamSet& p) { p.window_top = 20; }, true},
        {"window_height", [](ParamSet& p) { p.window_height = 400; }, true},
        {"screen_left alone", [](ParamSet& p) { p.screen_left = 300; }, false},
        {"function and sampling", [](ParamSet& p) { p.function_id = 3; p.sampling_mode = 2; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        start_with(plain_params());
        ParamSet next = plain_params();
        row.change(next);
        reread_with(next);
        EXPECT_EQ(fake_g2::count("g2_open_X11X"), row.reopens ? 1 : 0);
        EXPECT_EQ(fake_g2::count("g2_clear"), row.reopens ? 0 : 1);
        EXPECT_EQ(fake_g2::count("g2_open_EPSF_CLIP"), 1);
        if (row.reopens) {
            // ...and a further identical file only clears.
            reread_with(next);
            EXPECT_EQ(fake_g2::count("g2_open_X11X"), 0);
        }
    }
}

TEST_F(ProgramTest, ZeroEqualsNegativeZero) {
    ParamSet p = plain_params();
    p.x_min = 0.0f;
    start_with(p);
    p.x_min = -0.0f;
    reread_with(p);
    EXPECT_EQ(fake_g2::count("g2_open_X11X"), 0);
    EXPECT_EQ(fake_g2::count("g2_clear"), 1);
}

TEST_F(ProgramTest, ScreenLeftTakesEffectAtTheNextReopen) {
    start_with(plain_params());
    ParamSet moved = plain_params();
    moved.screen_left = 300;
    reread_with(moved);
    moved.y_max = 3;
    reread_with(moved);
    const auto opens = fake_g2::calls("g2_open_X11X");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].args[2], geometry.window_x);
    EXPECT_EQ(geometry.window_x, 300 + 1280 - 10 - geometry.window_width);
}

TEST_F(ProgramTest, UnusableFileIsConsumedAndChangesNothing) {
    start_with(plain_params());
    ParamSet bad = plain_params();
    bad.x_max = -5;
    bad.function_id = 9;
    testing::internal::CaptureStderr();
    reread_with(bad);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fake_g2::log.empty()) << fake_g2::names();
    EXPECT_FALSE(WorkDir::exists(params_file_name));
    EXPECT_EQ(params.function_id, 1);
    EXPECT_EQ(params.x_max, 2.0f);
    EXPECT_NE(err.find("x_min"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(ProgramTest, StartUpWaitsPastUnusableFiles) {
    ParamSet bad = plain_params();
    bad.window_height = 0;
    WorkDir::write(params_file_name, format_params(bad));
    ASSERT_TRUE(try_open_params());
    testing::internal::CaptureStderr();
    ParamSet next;
    EXPECT_FALSE(read_params(next));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fake_g2::log.empty());
    EXPECT_FALSE(devices_open);
}

TEST_F(ProgramTest, WindowThatCannotBeMadeChangesNothing) {
    struct Row {
        const char* id;
        void (*change)(ParamSet&);
        const char* reported;
    };
    const Row rows[] = {
        {"wholly off the screen", [](ParamSet& p) { p.window_top = 1200; }, "wholly off the 1920 x 1200 screen"},
        {"refused by the X server",
         [](ParamSet& p) {
             p.window_height = 700;
             fake_x_server::window_error = "BadAlloc";
         },
         "cannot make a window of 700 x 700 pixels: BadAlloc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        fake_x_server::reset();
        start_with(plain_params());
        const int window = x11_dev;
        ParamSet next = plain_params();
        next.function_id = 3;
        row.change(next);
        testing::internal::CaptureStderr();
        reread_with(next);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(row.reported), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(params.function_id, 1) << "the set in force stays";
        EXPECT_EQ(x11_dev, window);
        EXPECT_EQ(fake_g2::count("g2_clear"), 0) << fake_g2::names();
        EXPECT_EQ(fake_g2::count("g2_open_EPSF_CLIP"), 0) << "the EPS file in force stays";
        EXPECT_FALSE(WorkDir::exists(params_file_name)) << "the file is consumed like any unusable one";

        // The window's values in force were not replaced: the same set again only clears.
        fake_x_server::reset();
        reread_with(plain_params());
        EXPECT_EQ(fake_g2::count("g2_open_X11X"), 0);
        EXPECT_EQ(fake_g2::count("g2_clear"), 1);
    }
}

// Opens `first` as the monitor would, then renames `second` into its place, as a front-end
// writing its next file at that moment would.
void open_then_replace(const ParamSet& first, const std::string& second) {
    WorkDir::write(params_file_name, format_params(first));
    ASSERT_TRUE(try_open_params());
    WorkDir::write(".next", second);
    ASSERT_EQ(std::rename(".next", params_file_name), 0);
}

TEST_F(ProgramTest, ANewerFileRenamedInBeforeTheDeletionStaysForTheNextPoll) {
    ParamSet first = plain_params(), second = plain_params();
    second.function_id = 2;
    open_then_replace(first, format_params(second));
    ParamSet next;
    EXPECT_TRUE(read_params(next));
    EXPECT_EQ(next.function_id, 1) << "the open file is the one read";
    ASSERT_TRUE(WorkDir::exists(params_file_name)) << "the newer file was deleted unread";
    ASSERT_TRUE(try_open_params());
    EXPECT_TRUE(read_params(next));
    EXPECT_EQ(next.function_id, 2);
    EXPECT_FALSE(WorkDir::exists(params_file_name));
}

// Glyphs drawn by a drawing logged since the log was cleared: each selects its style once,
// and every style sets the EPS line width; the axes and the field's start select one each.
int glyphs_drawn() { return fake_g2::count("g2_set_line_width") - 2; }

TEST_F(ProgramTest, FileArrivingDuringADrawingCutsItShort) {
    ParamSet grid = plain_params();
    grid.sampling_mode = 1;  // 23 x 23 glyphs
    ParamSet unusable = grid;
    unusable.x_max = -5;
    struct Row {
        const char* id;
        ParamSet arriving;
    };
    const Row rows[] = {{"the same picture again", grid}, {"an unusable file", unusable}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        start_with(grid);
        ASSERT_EQ(glyphs_drawn(), 23 * 23);

        // A file arrives while the picture is being drawn again: the drawing stops at once.
        open_then_replace(grid, format_params(row.arriving));
        fake_g2::log.clear();
        reset_requests(0);  // no grace: the first look at the file comes with the first glyph
        reread();
        EXPECT_EQ(glyphs_drawn(), 1);
        ASSERT_NE(params_handle, nullptr) << "the arriving file is open for the monitor";
        EXPECT_EQ(monitor_events(), action_params);

        // Whether the file is usable or not, the picture ends up drawn whole.
        fake_g2::log.clear();
        testing::internal::CaptureStderr();
        reread();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(glyphs_drawn(), 23 * 23) << err;
        EXPECT_EQ(fake_g2::count("g2_clear"), 1);
        EXPECT_EQ(fake_g2::count("g2_open_EPSF_CLIP"), 1) << "the EPS file holds the whole picture";
        EXPECT_EQ(params.x_max, 2.0f);
        EXPECT_FALSE(WorkDir::exists(params_file_name));
    }
}

TEST_F(ProgramTest, DrawingInItsGraceIsLeftWholeByAStopFile) {
    // A front-end that sends a picture and at once a stop must get the whole picture saved.
    ParamSet grid = plain_params();
    grid.sampling_mode = 1;
    start_with(grid);
    open_then_replace(grid, "0\n");
    fake_g2::log.clear();
    reset_requests();
    reread();
    EXPECT_EQ(glyphs_drawn(), 23 * 23);
    EXPECT_EQ(params_handle, nullptr);
    EXPECT_TRUE(WorkDir::exists(params_file_name)) << "the stop file waits for the monitor";
}

TEST_F(ProgramTest, VectorAtThePointer) {
    ParamSet p = plain_params();
    start_with(p);
    fake_g2::log.clear();
    pointer = {1, 0.5f, 256};
    carry_out(1);
    EXPECT_EQ(fake_g2::log.back().name, "g2_flush");
    const auto lines = fake_g2::calls("g2_line");
    ASSERT_FALSE(lines.empty()) << fake_g2::names();
    EXPECT_EQ(lines[0].args[0], 1);
    EXPECT_EQ(lines[0].args[1], 0.5);
    EXPECT_EQ(lines[0].dev, plot_vd);
}

// Each pointer action reaches its own tool, which shows in the calls it makes: whether it
// samples the pointer, sleeps (and how long), draws the result label, and how many passes of
// a flow line it starts and which way the first one goes (w = z points away from the origin).
TEST_F(ProgramTest, EachMaskReachesItsTool) {
    const struct {
        uint32_t mask;
        ActionCode code;
        bool queries;
        int sleep_us;
        bool label;
        int moves;
        int outward;  // 1 the first line goes away from the origin, -1 towards it, 0 no line
    } rows[] = {
        {256, 1, false, 0, false, 0, 0},          {257, 2, true, 50000, false, 0, 0},
        {260, 3, true, 500000, false, 0, 0},      {512, 21, true, 10000, true, 1, -1},
        {513, 22, true, 10000, true, 1, -1},      {516, 23, false, 0, true, 2, 1},
        {1024, 41, false, 0, false, 2, 1},        {1025, 42, false, 0, false, 1, 1},
        {1028, 43, false, 0, false, 1, -1},       {1029, 46, true, 50000, false, 2, 1},
    };
    start_with(plain_params());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_EQ(action_for_mask(row.mask), row.code);
        fake_g2::reset();
        pointer = {1, 0.5f, row.mask};
        carry_out(row.code);
        const auto sleeps = fake_g2::calls("sleep_us");
        const auto lines = fake_g2::calls("g2_line_to");
        EXPECT_EQ(fake_g2::count("g2_query_pointer") > 0, row.queries);
        EXPECT_EQ(sleeps.empty() ? 0 : sleeps[0].args[0], row.sleep_us);
        EXPECT_EQ(fake_g2::count("g2_string") > 0, row.label);
        EXPECT_EQ(fake_g2::count("g2_move"), row.moves);
        const int outward = lines.empty() ? 0 : std::hypot(lines[0].args[0], lines[0].args[1]) > std::hypot(1, 0.5) ? 1 : -1;
        EXPECT_EQ(outward, row.outward);
    }
}

TEST_F(ProgramTest, CodesThatStartNothing) {
    start_with(plain_params());
    fake_g2::log.clear();
    for (ActionCode code : {-1, 4, 20, 24, 44, 45, 47, 1000}) carry_out(code);
    EXPECT_TRUE(fake_g2::log.empty()) << fake_g2::names();
}

TEST_F(ProgramTest, StopFileEndsWithStatusZero) {
    start_with(plain_params());
    WorkDir::write(params_file_name, "0\n");
    ASSERT_TRUE(try_open_params());
    ParamSet next;
    EXPECT_EXIT(read_params(next), testing::ExitedWithCode(0), "^$");
}

TEST_F(ProgramTest, StopFileBeforeAnyDeviceEndsWithStatusZero) {
    WorkDir::write(params_file_name, "0\n");
    EXPECT_EXIT(start_up(), testing::ExitedWithCode(0), "^$");
}

TEST_F(ProgramTest, MalformedFileIsFatalAndStays) {
    start_with(plain_params());
    std::string text = format_params(plain_params());
    text.replace(text.find("\n") + 1, 1, "3.0");  // function_id
    WorkDir::write(params_file_name, text);
    ASSERT_TRUE(try_open_params());
    ParamSet next;
    EXPECT_EXIT(read_params(next), testing::ExitedWithCode(1), "line 2: '3.0' is not a 32-bit integer");
    EXPECT_TRUE(WorkDir::exists(params_file_name));
}

TEST_F(ProgramTest, WhatCountsAsNoFile) {
    EXPECT_FALSE(try_open_params()) << "absent";
    ASSERT_EQ(mkdir(params_file_name, 0755), 0);
    EXPECT_FALSE(try_open_params()) << "a directory";
    rmdir(params_file_name);
    ASSERT_EQ(mkfifo(params_file_name, 0644), 0);
    EXPECT_FALSE(try_open_params()) << "a FIFO must not block the program";
    std::remove(params_file_name);
}

TEST_F(ProgramTest, AFileThatCannotBeDeletedIsReadOnce) {
    ParamSet p = plain_params();
    WorkDir::write(params_file_name, format_params(p));
    {
        LockedDir locked(dir.path());
        if (!locked.ok()) GTEST_SKIP() << "cannot make a directory refuse deletions here";
        ASSERT_TRUE(try_open_params());
        testing::internal::CaptureStderr();
        ParamSet next;
        EXPECT_TRUE(read_params(next));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot delete"), std::string::npos) << err;
        EXPECT_TRUE(WorkDir::exists(params_file_name));
        EXPECT_FALSE(try_open_params()) << "the same unchanged file is not read again";
    }
    // Rewritten in place (another size), it is a new file and read as usual.
    p.function_id = 2;
    p.coef_b = {0.125f, 0};
    WorkDir::write(params_file_name, format_params(p));
    EXPECT_TRUE(try_open_params());
    ParamSet next;
    EXPECT_TRUE(read_params(next));
    EXPECT_EQ(next.function_id, 2);
}

}  // namespace
