/*
 * Puts one interface over two builds: on Linux a timerfd and the POSIX clock calls, elsewhere the
 * steady clock and no descriptor. Each build keeps its times on one clock, so nowNs() plus a delay
 * can go straight to sleepUntil() or expireAt(). Arming and disarming both end in set(), where 0
 * means disarm.
 */
#include "ui/qt/timerfd_clock.h"

#include <cerrno>

#ifdef __linux__
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#else
#include <chrono>
#include <thread>
#endif

namespace ui {

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}

#ifdef __linux__

TimerfdClock::TimerfdClock() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

TimerfdClock::~TimerfdClock()
{
    close();
}

std::int64_t TimerfdClock::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

void TimerfdClock::sleepUntil(std::int64_t atNs)
{
    const timespec at{static_cast<time_t>(atNs / kNsPerSecond), static_cast<long>(atNs % kNsPerSecond)};
    // A signal that interrupts the sleep does not shorten it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// Arms the timerfd for one expiry at `atNs`, or disarms it for 0.
bool TimerfdClock::set(std::int64_t atNs)
{
    // The zero interval makes it fire once; 1'500'000'000 splits into 1 s and 500'000'000 ns.
    const itimerspec once{{0, 0}, {static_cast<time_t>(atNs / kNsPerSecond), static_cast<long>(atNs % kNsPerSecond)}};
    // An absolute time already past expires at once, so a late caller still gets its wake-up.
    return fd_ >= 0 && timerfd_settime(fd_, TFD_TIMER_ABSTIME, &once, nullptr) == 0;
}

void TimerfdClock::takeExpiry()
{
    std::uint64_t due = 0;
    // The descriptor is non-blocking: with the expiry taken, the next read fails and ends the loop
    // instead of hanging.
    while (fd_ >= 0 && read(fd_, &due, sizeof due) > 0) {
    }
}

void TimerfdClock::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second close(), such as the destructor's, do nothing.
    fd_ = -1;
}

#else

TimerfdClock::TimerfdClock() = default;
TimerfdClock::~TimerfdClock() = default;

std::int64_t TimerfdClock::nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void TimerfdClock::sleepUntil(std::int64_t atNs)
{
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(atNs)));
}

bool TimerfdClock::set(std::int64_t)
{
    errno = ENOSYS;
    return false;
}

void TimerfdClock::takeExpiry() {}
void TimerfdClock::close() {}

#endif

bool TimerfdClock::expireAt(std::int64_t atNs)
{
    return set(atNs);
}

bool TimerfdClock::disarm()
{
    return set(0);
}

}  // namespace ui
