/*
 * Counts whole intervals from one fixed start, so lateness never accumulates.
 */
#include "read/deadlines.h"

#include <algorithm>
#include <utility>

namespace reader {

Deadlines::Deadlines(clocks::Clock clock, std::int64_t intervalNs)
    : clock_(std::move(clock)), intervalNs_(intervalNs), start_(clock_.now())
{
}

void Deadlines::sleep() const { clock_.sleepUntil(start_ + offset()); }

void Deadlines::next()
{
    const std::int64_t after = clock_.now() - start_;
    // With k_ 2, interval 10 and 57 elapsed, max(2, 5) + 1 gives 6, due at 60.
    k_ = std::max(k_, after / intervalNs_) + 1;
}

}  // namespace reader
