// The sampling's bounds: requests whose loop bounds or point counts leave 32 bits, which value
// is blamed for them, and the point count of sets near and beyond those limits.
#include "render/sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

ParamSet square(float lo, float hi, float step, int32_t mode) {
    ParamSet p{};
    p.x_min = p.y_min = lo;
    p.x_max = p.y_max = hi;
    p.grid_step = step;
    p.sampling_mode = mode;
    return p;
}

TEST(SamplingProblemTest, CountsBeyond32BitsAreRefused) {
    struct Row {
        const char* id;
        float x_min, x_max, step;
        int32_t mode;
        const char* field;  // the value at fault, or nullptr when the set is usable
    };
    const Row rows[] = {
        {"ordinary grid", -2, 2, 0.1f, 1, nullptr},
        {"grid index beyond 32 bits", -1e6f, 1e6f, 1e-4f, 1, "grid_step"},
        {"grid of more than 2^31 points", -1e4f, 1e4f, 0.1f, 1, "grid_step"},
        {"grid far from the origin", 1e30f, 1.1e30f, 1e20f, 1, "grid_step"},
        {"ordinary rings", -2, 2, 0.1f, 2, nullptr},
        {"rings of more than 2^31 points", -1e3f, 1e3f, 0.01f, 2, "grid_step"},
        {"rings far from the origin", 1e20f, 1.0000001e20f, 1e13f, 2, "x_max"},
        {"rings whose corners overflow", 1e30f, 1.1e30f, 1e29f, 2, "x_max"},
        {"a step so large that the last ring's count overflows", -2, 2, 1e38f, 2, "grid_step"},
        {"ordinary random", -2, 2, 0.1f, 3, nullptr},
        {"random count beyond 32 bits", -1e4f, 1e4f, 0.1f, 3, "grid_step"},
        {"huge steps in mode 0 are fine", -1e6f, 1e6f, 1e-4f, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const Refusal refusal = sampling_problem(square(row.x_min, row.x_max, row.step, row.mode));
        EXPECT_EQ(refusal.why.empty(), row.field == nullptr) << refusal.why;
        if (row.field != nullptr) {
            EXPECT_STREQ(param_fields[refusal.field].name, row.field) << refusal.why;
        }
    }
}

// Beyond the drawable sets the count is only shown or compared with a limit, but it must stay
// a number that is large where the sampling is dense, and be formed without undefined
// conversions whatever the set (the sanitizer build checks the latter).
TEST(SampleCountTest, LargeAndUnusableSetsAreCounted) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(sample_count(square(-2, 2, 0.5f, 2)), 1 + 7 + 13 + 19 + 26 + 32 + 38);
    EXPECT_GT(sample_count(square(-1e6f, 1e6f, 1, 2)), 1e12) << "more than 100,000 rings are estimated";
    EXPECT_GT(sample_count(square(-1e6f, 1e6f, 1e-4f, 1)), 1e20);
    EXPECT_GT(sample_count(square(-1e6f, 1e6f, 1e-4f, 3)), 1e20);
    for (int32_t mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(sample_count(square(-2, 2, -0.5f, mode)) > 1e6) << "a negative step";
        EXPECT_FALSE(sample_count(square(-2, 2, 1e-44f, mode)) < 1e6) << "a step that underflows";
        sample_count(square(-2, 2, nan, mode));
        sample_count(square(-2, 2, -1e-44f, mode));
        sample_count(square(-3e38f, 3e38f, 1e-30f, mode));
    }
}

}  // namespace
