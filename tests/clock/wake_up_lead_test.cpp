// The lead by which both front ends' timers ask to be woken early.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clock/wake_up_lead.h"

namespace {

// The lead is the least (where the rest is spun) or the most (where it is
// slept) of the recent latenesses, within bounds; older ones leave the window.
TEST(WakeUpLead, TheLeastOrTheMostOfTheRecentLatenessesWithinBounds)
{
    using Of = clocks::WakeUpLead::Of;
    constexpr int kWindow = clocks::WakeUpLead::kSamples;
    struct Step {
        std::int64_t latenessNs;
        int times;
        std::int64_t leadNs;  // after them
    };
    struct Case {
        const char* name;
        Of of;
        std::int64_t maxNs;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"least",
         Of::LeastLateness,
         clocks::WakeUpLead::kMaxNs,
         {{80'000, 1, 80'000},
          {60'000, 1, 60'000},
          {900'000, 1, 60'000},
          {70'000, kWindow - 1, 70'000},  // 60 us has left the window
          {5'000'000, kWindow, clocks::WakeUpLead::kMaxNs},
          {-1, 1, 0}}},
        {"most",
         Of::MostLateness,
         2'000'000,
         {{80'000, 1, 80'000},
          {900'000, 1, 900'000},
          {60'000, 1, 900'000},
          {70'000, kWindow - 1, 70'000},  // 900 us has left the window
          {5'000'000, 1, 2'000'000},
          {-1, 1, 2'000'000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clocks::WakeUpLead lead(c.maxNs, c.of);
        EXPECT_EQ(lead.ns(), 0);
        for (const Step& step : c.steps) {
            for (int i = 0; i < step.times; ++i)
                lead.record(step.latenessNs);
            EXPECT_EQ(lead.ns(), step.leadNs) << "after " << step.times << " x " << step.latenessNs << " ns";
        }
    }
}

}  // namespace
