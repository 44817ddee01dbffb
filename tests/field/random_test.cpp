// uniform_random: the reference sequences, the restart rules carried by the seed variable and
// the bounds of the output; seed_from_urandom: the byte order and the fallback.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "field/random.h"
#include "run/state.h"

namespace {

// Every test starts from the all-zero state of process start.
class RandomGenerator : public testing::Test {
protected:
    void SetUp() override { reset_state(); }
    void TearDown() override { reset_state(); }
};

constexpr float seed_one_sequence[] = {0.28538093f, 0.25335822f, 0.09346853f, 0.6084969f};

std::vector<float> draw(int32_t seed, int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(uniform_random(seed));
    return out;
}

TEST_F(RandomGenerator, SeedOneGivesTheReferenceSequence) {
    int32_t seed = 1;
    EXPECT_EQ(uniform_random(seed), seed_one_sequence[0]);
    EXPECT_EQ(seed, 1454538876);  // the first state, handed back
    EXPECT_EQ(uniform_random(seed), seed_one_sequence[1]);
    EXPECT_EQ(uniform_random(seed), seed_one_sequence[2]);
    EXPECT_EQ(uniform_random(seed), seed_one_sequence[3]);
}

// Seeds that start the same sequence: 0 is replaced by 1, and only the magnitude counts.
TEST_F(RandomGenerator, EquivalentSeeds) {
    const struct {
        int32_t seed, same_as;
    } rows[] = {{0, 1}, {-1, 1}, {-5, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "seed " << row.seed << " like " << row.same_as);
        reset_random_state();
        const std::vector<float> want = draw(row.same_as, 6);
        reset_random_state();
        EXPECT_EQ(draw(row.seed, 6), want);
    }
    reset_random_state();
    EXPECT_EQ(draw(0, 4), std::vector<float>(std::begin(seed_one_sequence), std::end(seed_one_sequence)));
}

// -2^31 has no positive counterpart; it is taken as it is and the steps bring it into range.
TEST_F(RandomGenerator, MostNegativeSeed) {
    int32_t seed = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(uniform_random(seed), 0.60842913f);
    EXPECT_GT(seed, 0);
    for (int i = 0; i < 100; ++i) {
        const float r = uniform_random(seed);
        ASSERT_GT(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

// The first modulus drives the first generator to 0; the 0 handed back restarts from 1.
TEST_F(RandomGenerator, FirstModulusRestartsAsSeedOne) {
    for (const int32_t start : {2147483563, -2147483563}) {
        SCOPED_TRACE(start);
        reset_random_state();
        int32_t seed = start;
        EXPECT_EQ(uniform_random(seed), 0.9968925f);
        EXPECT_EQ(seed, 0);
        EXPECT_EQ(uniform_random(seed), seed_one_sequence[0]);
        EXPECT_EQ(seed, 1454538876);
        EXPECT_EQ(uniform_random(seed), seed_one_sequence[1]);
        EXPECT_EQ(uniform_random(seed), seed_one_sequence[2]);
    }
}

// The variable is only a handle: one holding the current first state, or its negative,
// continues the sequence; one holding anything else restarts it.
TEST_F(RandomGenerator, SeedVariableContinuesOrRestarts) {
    int32_t seed = 1;
    uniform_random(seed);
    int32_t other = seed;
    EXPECT_EQ(uniform_random(other), seed_one_sequence[1]);
    int32_t negated = -other;
    EXPECT_EQ(uniform_random(negated), seed_one_sequence[2]);
    int32_t fresh = 1;
    EXPECT_EQ(uniform_random(fresh), seed_one_sequence[0]);
    EXPECT_EQ(uniform_random(fresh), seed_one_sequence[1]);
}

// The extreme outputs, reached by setting the state directly. With the second state at 0 it
// stays 0 after its step, so the table entry picked (entry 1, as last_output is below the
// index divisor) is the output before the wrap: 0 wraps to 2147483562, whose product with the
// scale is above 1; 1 gives the smallest value, the scale itself.
TEST_F(RandomGenerator, ExtremeOutputs) {
    const struct {
        const char* id;
        int32_t entry;
        float want;
    } rows[] = {
        {"largest output is capped", 0, 0.9999999f},
        {"0.99999994 is capped too", 2147483264, 0.9999999f},  // (2^31 - 384) * scale
        {"smallest output", 1, 4.6566134e-10f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        reset_random_state();
        random_state.first = 12345;
        random_state.last_output = 7;
        random_state.table[0] = row.entry;
        int32_t seed = 12345;  // equal to the first state: no restart
        EXPECT_EQ(uniform_random(seed), row.want);
        EXPECT_EQ(random_state.table[0], seed);  // the entry now holds the new first state
    }
}

TEST_F(RandomGenerator, StaysInsideTheOpenInterval) {
    for (const int32_t start : {1, 2, 42, -7, 123456789, 2147483562, 2147483564, 2147483647, -2147483647}) {
        SCOPED_TRACE(start);
        int32_t seed = start;
        for (int i = 0; i < 20000; ++i) {
            const float r = uniform_random(seed);
            ASSERT_GT(r, 0.0f);
            ASSERT_LE(r, 0.9999999f);
        }
    }
}

class RandomSeedSource : public RandomGenerator {
protected:
    // A file holding `bytes`, to stand in for the device.
    std::string device_with(const std::string& bytes) {
        path_ = testing::TempDir() + "zq_random_device_" +
                testing::UnitTest::GetInstance()->current_test_info()->name();
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path_;
    }
    void TearDown() override {
        if (!path_.empty()) std::remove(path_.c_str());
        RandomGenerator::TearDown();
    }

    // The fallback reads the clock, so it cannot give one value forever.
    static bool varies() {
        int32_t first = 0;
        seed_from_urandom(first);
        for (int i = 0; i < 1000; ++i) {
            int32_t next = 0;
            seed_from_urandom(next);
            if (next != first) return true;
        }
        return false;
    }

    std::string path_;
};

TEST_F(RandomSeedSource, FourBytesInMachineOrder) {
    const std::string bytes("\x78\x56\x34\xf2", 4);
    const std::string device = device_with(bytes);
    random_device = device.c_str();
    int32_t want;
    std::memcpy(&want, bytes.data(), sizeof want);
    int32_t seed = 0;
    seed_from_urandom(seed);
    EXPECT_EQ(seed, want);
}

TEST_F(RandomSeedSource, ShortOrMissingDeviceFallsBack) {
    const std::string device = device_with("abc");
    random_device = device.c_str();
    EXPECT_TRUE(varies()) << "three bytes";
    random_device = "/nonexistent/zq_random_device";
    EXPECT_TRUE(varies()) << "no device";
}

TEST_F(RandomSeedSource, RealDeviceGivesChangingSeeds) {
    int32_t a = 0, b = 0, c = 0;
    seed_from_urandom(a);
    seed_from_urandom(b);
    seed_from_urandom(c);
    EXPECT_FALSE(a == b && b == c);
}

}  // namespace
