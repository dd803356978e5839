// The reader's ticks on fixed deadlines, one interval apart from the first:
// unlike the window's timer, which starts its interval anew after each tick,
// a tick made later than its deadline does not push the next one back, and
// deadlines the system overslept altogether (a suspended machine, a stopped
// process) are left out, not made up in a burst of ticks.
#pragma once

#include <cstdint>

#include "clock/clock.h"

namespace reader {

class Deadlines {
public:
    // The first deadline is now, on `clock`.
    Deadlines(clocks::Clock clock, std::int64_t intervalNs);

    // When the first deadline was, on the clock.
    std::int64_t start() const { return start_; }
    // How long after the first the next deadline is.
    std::int64_t offset() const { return k_ * intervalNs_; }
    // Sleeps on the clock until the next deadline.
    void sleep() const;
    // After a tick: the deadline one interval on, or the first one still to
    // come if the clock has passed that already.
    void next();

private:
    clocks::Clock clock_;
    std::int64_t intervalNs_;
    std::int64_t start_;
    std::int64_t k_ = 0;  // the next deadline's number, the first's 0
};

}  // namespace reader
