// The event monitor on a scripted pointer: which masks raise which codes, when a press counts,
// and the coordinate readout.
#include "run/monitor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>

#include "render/devices.h"
#include "render/geometry.h"
#include "run/ending.h"
#include "run/params.h"
#include "run/requests.h"
#include "run/sleep.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"
#include "tests/support/fake_x_server.h"
#include "tests/support/test_params.h"
#include "tests/support/work_dir.h"

namespace {

// Only the exact masks listed raise a code: an added lock bit such as 2 or 16, two buttons at
// once, or 261 and 517 give no_action, though 1029 gives 46.
TEST(ActionTableTest, WholeMasksOnly) {
    struct Row {
        uint32_t mask;
        ActionCode code;
    };
    const Row rows[] = {
        {256, 1},  {257, 2},  {260, 3},  {512, 21},   {513, 22},   {516, 23}, {1024, 41}, {1025, 42},
        {1028, 43}, {1029, 46}, {0, no_action}, {1, no_action}, {261, no_action}, {517, no_action},
        {256 | 2, no_action},  // Caps Lock
        {1024 | 16, no_action},  // Num Lock
        {256 | 512, no_action},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(action_for_mask(row.mask), row.code);
    }
}

class MonitorTest : public ::testing::Test {
protected:
    // Each test gets the default parameters, an empty call log and pointer script, and device
    // numbers 0, 1 and 2 so calls can be told apart by device.
    void SetUp() override {
        reset_state();
        params = plain_params();
        compute_geometry();  // 500 x 500 over -2..2: 0.008 plane units per pixel
        fake_g2::reset();
        fake_x_server::reset();
        plot_vd = 0;
        x11_dev = 1;
        eps_dev = 2;
    }
    // Appends x, y and button-mask samples to the recording g2's pointer script.
    static void script(std::initializer_list<PointerSample> samples) {
        for (const PointerSample& s : samples) fake_g2::pointer_script.push_back(s);
    }
    WorkDir dir;
};

TEST_F(MonitorTest, HoldingAButtonRaisesOneAction) {
    script({{1, 1, 256}, {1, 1, 256}, {1, 1, 256}, {1, 1, 0}, {1, 1, 256}});
    // The first press is raised after one query; the second call reads the two held samples and
    // the release before the next press raises 1 again, five queries in all.
    EXPECT_EQ(monitor_events(), 1);
    EXPECT_EQ(fake_g2::count("g2_query_pointer"), 1);
    EXPECT_EQ(pointer.x, 1.0f);
    EXPECT_EQ(monitor_events(), 1);
    EXPECT_EQ(fake_g2::count("g2_query_pointer"), 5) << "the held button raised nothing until released";
}

TEST_F(MonitorTest, APressThatBeginsOutsideIsUsedUp) {
    // The press of 1024 starts at x = 3, outside -2..2, so it is not raised even when the held
    // pointer moves inside; only the new press of 512 after the release gives 21.
    script({{3, 1, 1024}, {1, 1, 1024}, {1, 1, 1024}, {1, 1, 0}, {1, 1, 512}});
    EXPECT_EQ(monitor_events(), 21);
    EXPECT_EQ(fake_g2::count("g2_query_pointer"), 5);
}

TEST_F(MonitorTest, AddingAModifierRaisesTheNewCombination) {
    // No release is needed between 256 and 257: a changed mask is a new combination.
    script({{1, 1, 256}, {1, 1, 257}});
    EXPECT_EQ(monitor_events(), 1);
    EXPECT_EQ(monitor_events(), 2);
}

TEST_F(MonitorTest, InsideIncludesTheEdgesButNotNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(inside_view(-2, 2));
    EXPECT_TRUE(inside_view(2, -2));
    EXPECT_FALSE(inside_view(2.0001f, 0));
    EXPECT_FALSE(inside_view(nan, 0));
    EXPECT_FALSE(inside_view(0, nan));
    // The corner (-2, 2) is inside, so mask 1028 there raises 43.
    script({{-2, 2, 1028}});
    EXPECT_EQ(monitor_events(), 43);
}

TEST_F(MonitorTest, LockModifierBlocksActionsButNotTheReadout) {
    // With lock bit 2 set the press raises nothing, yet the readout still writes x then y at 1 and
    // again at 1.5; the press of 256 after the lock is gone raises 1.
    script({{1, 0.5, 256 | 2}, {1, 0.5, 2}, {1.5, 0.5, 2}, {1.5, 0.5, 0}, {1.5, 0.5, 256}});
    EXPECT_EQ(monitor_events(), 1);
    const auto strings = fake_g2::calls("g2_string");
    ASSERT_EQ(strings.size(), 4u) << "two readouts: at 1 and at 1.5";
    EXPECT_EQ(strings[0].text, "1.00");
    EXPECT_EQ(strings[1].text, "0.50");
    EXPECT_EQ(strings[2].text, "1.50");
}

TEST_F(MonitorTest, ReadoutGoesToTheWindowOnly) {
    script({{1, 0.5, 0}, {1, 0.5, 256}});
    EXPECT_EQ(monitor_events(), 1);
    // Pens and line widths too: set on the EPS device they would go into the file, with
    // nothing drawn, at every move of the pointer.
    for (const G2Call& c : fake_g2::log) {
        // The pointer queries and the sleep draw nothing and are skipped.
        if (c.name == "g2_query_pointer" || c.name == "sleep_us") continue;
        EXPECT_EQ(c.dev, x11_dev) << c.name;
    }
    const auto boxes = fake_g2::calls("g2_filled_rectangle");
    // px is 4 / 500. Each value gets a box 15 pixels tall below the top edge, spanning pixels 0 to
    // 49 for x and 58 to 107 for y, with its text 2 pixels in from the box's left side.
    ASSERT_EQ(boxes.size(), 2u);
    const float px = 0.008f;
    EXPECT_EQ(boxes[0].args, (std::vector<double>{-2, 2, -2 + 49 * px, 2 - 15 * px}));
    EXPECT_EQ(boxes[1].args, (std::vector<double>{-2 + 58 * px, 2, -2 + 107 * px, 2 - 15 * px}));
    const auto texts = fake_g2::calls("g2_string");
    EXPECT_EQ(texts[0].args, (std::vector<double>{-2 + 2 * px, 2 - 15 * px}));
    EXPECT_EQ(texts[1].args, (std::vector<double>{-2 + 60 * px, 2 - 15 * px}));
    EXPECT_EQ(fake_g2::count("g2_flush"), 1) << "the window shows its drawing only when flushed";
    EXPECT_EQ(fake_g2::calls("sleep_us")[0].args[0], poll_interval_us);
}

TEST_F(MonitorTest, NoReadoutUntilThePointerMoves) {
    // Samples at (0, 0) bring no readout, nor does a move to (3, 3) outside the view; the press at
    // (0, 0) still raises 1.
    script({{0, 0, 0}, {0, 0, 0}, {0, 0, 256}});
    EXPECT_EQ(monitor_events(), 1);
    EXPECT_EQ(fake_g2::count("g2_string"), 0);
    script({{3, 3, 0}, {0, 0, 256}});
    EXPECT_EQ(monitor_events(), 1);
    EXPECT_EQ(fake_g2::count("g2_string"), 0) << "outside the view nothing is shown";
}

TEST_F(MonitorTest, TheParameterFileWinsOverThePointer) {
    // With the parameter file present, monitor_events returns action_params without querying the
    // pointer and leaves the file open in params_handle; the test closes and removes it so the
    // next call reads the scripted press.
    WorkDir::write(params_file_name, "0\n");
    script({{1, 1, 256}});
    EXPECT_EQ(monitor_events(), action_params);
    EXPECT_EQ(fake_g2::count("g2_query_pointer"), 0);
    ASSERT_NE(params_handle, nullptr);
    std::fclose(params_handle);
    params_handle = nullptr;
    std::remove(params_file_name);
    EXPECT_EQ(monitor_events(), 1) << "the press is still raised on the next call";
}

}  // namespace

namespace {

TEST_F(MonitorTest, StopRequestsEndTheProgramAtTheNextPass) {
    struct Row {
        const char* id;
        void (*ask)();
        int status;
        const char* said;  // stderr, a regular expression
    };
    const Row rows[] = {
        {"the window's close button", [] { fake_x_server::close_requested = true; }, 0, "^$"},
        {"SIGTERM", [] { raise(SIGTERM); }, 128 + SIGTERM, "^zquiver: ended by signal 15 \\(SIGTERM\\)\n$"},
        {"SIGINT", [] { raise(SIGINT); }, 128 + SIGINT, "signal 2 \\(SIGINT\\)"},
        {"SIGHUP", [] { raise(SIGHUP); }, 128 + SIGHUP, "signal 1 \\(SIGHUP\\)"},
    };
    // Each row runs in a child process. prepare_endings comes before the request, since a signal
    // left at its default action would kill the child instead of letting it exit with 128 plus the
    // signal number.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        script({{1, 1, 0}});
        EXPECT_EXIT(
            {
                prepare_endings();
                row.ask();
                monitor_events();
            },
            testing::ExitedWithCode(row.status), row.said);
    }
}

// wait_to_open also ends on a stop signal raised before it, exiting with 128 + 15 = 143.
TEST(EndingTest, StopSignalWhileWaitingForTheFirstFile) {
    WorkDir dir;
    EXPECT_EXIT(
        {
            prepare_endings();
            raise(SIGTERM);
            wait_to_open();
        },
        testing::ExitedWithCode(128 + SIGTERM), "signal 15");
}

}  // namespace
