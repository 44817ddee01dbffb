/*
 * Checks that select_style(7) records no call on the recording g2.
 */
#include <gtest/gtest.h>
#include "render/styles.h"
#include "tests/support/fake_g2.h"
TEST(Smoke, OutOfRangeStyleMakesNoCall) { fake_g2::reset(); select_style(7); EXPECT_TRUE(fake_g2::log.empty()); }
