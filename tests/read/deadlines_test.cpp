// The reader's schedule on a clock that only the test moves: a sleep ends at
// its deadline (or as much later as the case says the system overslept), a
// tick takes as long as the case says, and nothing else passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "read/deadlines.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kInterval = 10 * kMs;

struct Case {
    const char* name;
    std::map<int, std::int64_t> oversleep;  // by tick number: how late its sleep ends
    std::map<int, std::int64_t> lasts;      // by tick number: how long it takes (else 1 ms)
    std::vector<std::int64_t> ticksAt;      // when the ticks come, from the first
};

// The reader's loop: sleep to the deadline, tick, on to the next deadline.
std::vector<std::int64_t> TicksAt(const Case& c)
{
    const std::int64_t origin = 5'000 * kMs;  // the clock's start is arbitrary
    std::int64_t now = origin;
    int tick = 0;
    const clocks::Clock clock{[&] { return now; },
                              [&](std::int64_t at) {
                                  const auto late = c.oversleep.find(tick);
                                  now = std::max(now, at) + (late != c.oversleep.end() ? late->second : 0);
                              }};
    reader::Deadlines deadlines(clock, kInterval);
    std::vector<std::int64_t> at;
    for (; tick < static_cast<int>(c.ticksAt.size()); ++tick, deadlines.next()) {
        deadlines.sleep();
        at.push_back(now - deadlines.start());
        const auto lasts = c.lasts.find(tick);
        now += lasts != c.lasts.end() ? lasts->second : kMs;
    }
    EXPECT_EQ(deadlines.start(), origin);
    return at;
}

TEST(Deadlines, ALateTickLeavesTheNextDeadlineAndOversleptOnesAreLeftOut)
{
    const Case cases[] = {
        {"on time", {}, {}, {0, 10 * kMs, 20 * kMs, 30 * kMs}},
        {"a sleep that ends late", {{1, 4 * kMs}}, {}, {0, 14 * kMs, 20 * kMs, 30 * kMs}},
        {"a slow tick", {}, {{1, 8 * kMs}}, {0, 10 * kMs, 20 * kMs, 30 * kMs}},
        // Ends past the next deadline: that one is left out, not made up late.
        {"a tick past the next deadline", {}, {{1, 12 * kMs}}, {0, 10 * kMs, 30 * kMs, 40 * kMs}},
        // Three deadlines overslept (a suspended machine): one tick on waking,
        // then the next deadline still to come, no burst.
        {"three deadlines overslept", {{2, 33 * kMs}}, {}, {0, 10 * kMs, 53 * kMs, 60 * kMs, 70 * kMs}},
        {"a tick that ran over three deadlines", {}, {{1, 35 * kMs}}, {0, 10 * kMs, 50 * kMs, 60 * kMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TicksAt(c), c.ticksAt);
    }
}

}  // namespace
