/*
 * Wraps a Linux timerfd as a one-shot alarm at an absolute time. Arming and disarming both go
 * through set(), and close() leaves fd_ at -1, which the later calls test for. Elsewhere both fail
 * with ENOSYS.
 */
#include "ui/qt/timerfd.h"

#include <cerrno>

#include "clock/clock.h"

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace ui {

#ifdef __linux__

Timerfd::Timerfd() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

Timerfd::~Timerfd() { close(); }

// Arms the timerfd for one expiry at `atNs`, or disarms it for 0.
bool Timerfd::set(std::int64_t atNs)
{
    // The zero interval means no repeat; 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
    const itimerspec once{
        {0, 0}, {static_cast<time_t>(atNs / clocks::kNsPerSecond), static_cast<long>(atNs % clocks::kNsPerSecond)}};
    return fd_ >= 0 && timerfd_settime(fd_, TFD_TIMER_ABSTIME, &once, nullptr) == 0;
}

void Timerfd::takeExpiry()
{
    std::uint64_t due = 0;
    // The descriptor is non-blocking, so an empty timerfd ends the loop with a failed read.
    while (fd_ >= 0 && read(fd_, &due, sizeof due) > 0) {
    }
}

void Timerfd::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

#else

Timerfd::Timerfd() = default;
Timerfd::~Timerfd() = default;

bool Timerfd::set(std::int64_t)
{
    errno = ENOSYS;
    return false;
}

void Timerfd::takeExpiry() {}
void Timerfd::close() {}

#endif

bool Timerfd::expireAt(std::int64_t atNs) { return set(atNs); }

bool Timerfd::disarm() { return set(0); }

}  // namespace ui
