// The clock on Linux (and any POSIX system with clock_nanosleep): the
// monotonic clock, slept on to an absolute time.
#include <time.h>

#include <cerrno>

#include "clock/clock.h"

namespace clocks {

namespace {

timespec At(std::int64_t atNs)
{
    return {static_cast<time_t>(atNs / kNsPerSecond), static_cast<long>(atNs % kNsPerSecond)};
}

}  // namespace

std::int64_t NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t atNs)
{
    const timespec at = At(atNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

Sleeper::Sleeper() = default;
Sleeper::~Sleeper() = default;

// A signal ends clock_nanosleep with EINTR whatever SA_RESTART says, so a
// wake() from a signal's handler is seen at once; after any other signal
// the sleep goes on.
void Sleeper::sleepUntil(std::int64_t atNs)
{
    const timespec at = At(atNs);
    while (!woken_ && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

void Sleeper::wake() noexcept { woken_ = 1; }

bool Sleeper::woken() const noexcept { return woken_ != 0; }

}  // namespace clocks
