/*
 * Formats one fraction as a minimal check of number output.
 */
#include <gtest/gtest.h>
#include "common/numbers.h"
// Sets no separator itself, so the point must already be in force.
TEST(Smoke, X) { EXPECT_EQ(common::FloatToStr(1.5), "1.5"); }
