// trace_pointer on the recording g2 with a scripted pointer: one glyph at once, the interval
// taken from the latest mask before every sleep, and exact-mask continuation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace {

using namespace tool_test;

class TraceTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        params.function_id = 0;  // zero everywhere: every glyph is one dot at its point
    }
};

TEST_F(TraceTest, GlyphsSleepsAndEnd) {
    struct Row {
        const char* id;
        PointerSample start;                 // where and with what mask the monitor saw the press
        std::vector<PointerSample> samples;  // what the following queries report
        std::vector<XY> glyphs;
        std::vector<double> sleeps;
    };
    const Row rows[] = {
        {"shift, released at once", {0.5, 0.5, 257}, {{0.5, 0.5, 256}}, {{0.5, 0.5}}, {50000}},
        {"control, released at once", {0.5, 0.5, 260}, {{0.5, 0.5, 0}}, {{0.5, 0.5}}, {500000}},
        {"the pace follows the latest mask",
         {0.5, 0.5, 257},
         {{0.6, 0.5, 260}, {0.7, 0.5, 257}, {0.8, 0.5, 4}},
         {{0.5, 0.5}, {0.6, 0.5}, {0.7, 0.5}},
         {50000, 500000, 50000}},
        {"a lock modifier ends it", {0.5, 0.5, 257}, {{0.6, 0.5, 257 | 2}}, {{0.5, 0.5}}, {50000}},
        {"another button ends it", {0.5, 0.5, 260}, {{0.6, 0.5, 260 | 512}}, {{0.5, 0.5}}, {500000}},
        {"glyphs follow the pointer out of the view",
         {1.5, 1.5, 257},
         {{5, -7, 257}, {5, -7, 0}},
         {{1.5, 1.5}, {5, -7}},
         {50000, 50000}},
        {"a mask that is no trace draws nothing", {0.5, 0.5, 261}, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        fake_g2::reset();
        pointer = {static_cast<float>(row.start.x), static_cast<float>(row.start.y), row.start.buttons};
        for (const PointerSample& s : row.samples) fake_g2::pointer_script.push_back(s);

        trace_pointer();

        // Every glyph is drawn and flushed before the sleep that follows it.
        std::string order;
        for (std::size_t i = 0; i < row.glyphs.size(); ++i)
            order += std::string(i ? " " : "") + "g2_filled_circle g2_flush sleep_us g2_query_pointer";
        EXPECT_EQ(names_among({"g2_filled_circle", "g2_flush", "sleep_us", "g2_query_pointer"}), order);
        const auto dots = points_of("g2_filled_circle");
        ASSERT_EQ(dots.size(), row.glyphs.size());
        for (std::size_t i = 0; i < dots.size(); ++i) {
            EXPECT_EQ(dots[i].x, static_cast<float>(row.glyphs[i].x)) << "glyph " << i;
            EXPECT_EQ(dots[i].y, static_cast<float>(row.glyphs[i].y)) << "glyph " << i;
        }
        std::vector<double> sleeps;
        for (const G2Call& c : fake_g2::calls("sleep_us")) sleeps.push_back(c.args[0]);
        EXPECT_EQ(sleeps, row.sleeps);
        // The style is set even when nothing is drawn.
        EXPECT_EQ(fake_g2::log.front().name, "g2_pen");
    }
}

TEST_F(TraceTest, EndingMaskIsLeftForTheMonitor) {
    pointer = {0.5f, 0.5f, 257};
    script({{0.5, 0.5, 257}, {0.25, 0.75, 256}});
    trace_pointer();
    // Releasing only Shift leaves 256, which the monitor will report as code 1 at this point.
    EXPECT_EQ(pointer.buttons, 256u);
    EXPECT_EQ(pointer.x, 0.25f);
    EXPECT_EQ(pointer.y, 0.75f);
}

}  // namespace
