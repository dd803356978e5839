#include "ui/qt/timer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

#include "ui/qt/application.h"

namespace ui {

namespace {

#ifdef __linux__
std::int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}
#endif

}  // namespace

TTimer::TTimer(QObject* parent, int intervalMs) : QObject(parent), intervalMs_(intervalMs)
{
    fallback_.setInterval(intervalMs);
    fallback_.setTimerType(Qt::PreciseTimer);
    connect(&fallback_, &QTimer::timeout, this, [this] { expired(); });
#ifdef __linux__
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { expired(); });
    }
#endif
}

TTimer::~TTimer()
{
#ifdef __linux__
    if (fd_ >= 0) {
        delete notifier_;
        close(fd_);
    }
#endif
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_ || (enabled && stopped_))
        return;
    enabled_ = enabled;
    if (enabled)
        start();
    else
        stop();
}

void TTimer::stopForGood()
{
    setEnabled(false);
    stopped_ = true;
}

// A fresh interval from now.
void TTimer::start()
{
#ifdef __linux__
    if (fd_ >= 0) {
        deadlineNs_ = MonotonicNs() + intervalMs_ * 1'000'000LL;
        expiryNs_ = deadlineNs_ - lead_.ns();
        if (setTimerfd(expiryNs_)) {
            armed_ = true;
            return;
        }
        dropTimerfd("timerfd_settime");
    }
#endif
    fallback_.start();
}

void TTimer::stop()
{
    if (fd_ < 0) {
        fallback_.stop();
        return;
    }
    // A timer whose expiry has come runs no more (the handler's end takes
    // that expiry, if no new interval has dropped it); one still running is
    // disarmed, which also drops an expiry that is due but not yet handled.
    if (!armed_)
        return;
    armed_ = false;
    if (!setTimerfd(0))
        dropTimerfd("timerfd_settime");
}

// Arms the timerfd for one expiry at `atNs` on the monotonic clock, or
// disarms it for 0.
bool TTimer::setTimerfd([[maybe_unused]] std::int64_t atNs)
{
#ifdef __linux__
    const itimerspec once{{0, 0}, {atNs / 1'000'000'000LL, atNs % 1'000'000'000LL}};
    return timerfd_settime(fd_, TFD_TIMER_ABSTIME, &once, nullptr) == 0;
#else
    return false;
#endif
}

// Gives the timerfd up for the QTimer, with one line on standard error so
// that a slower display does not go unexplained.
void TTimer::dropTimerfd([[maybe_unused]] const char* what)
{
#ifdef __linux__
    std::fprintf(stderr, "velmorix-demo: %s: %s; the timer goes on with Qt's own\n", what,
                 std::strerror(errno));
    delete notifier_;
    notifier_ = nullptr;
    close(fd_);
    fd_ = -1;
    armed_ = false;
#endif
}

// Takes the expiry the timerfd holds, if any, so that the event loop does
// not wake for it again.
void TTimer::takeExpiry()
{
#ifdef __linux__
    std::uint64_t due = 0;
    while (read(fd_, &due, sizeof due) > 0) {
    }
#endif
}

void TTimer::expired()
{
#ifdef __linux__
    if (fd_ >= 0) {
        const std::int64_t woke = MonotonicNs();
        // An expiry no tick waits for: the timer was switched off since, or
        // this is a box inside the tick's handler running the event loop.
        if (!armed_ || !enabled_) {
            takeExpiry();
            return;
        }
        // Woken for an expiry that a fresh switch-on has replaced since.
        if (woke < expiryNs_)
            return;
        armed_ = false;
        lead_.record(woke - expiryNs_);
        // Woken before the interval's end: the rest, at most the lead, on the clock.
        if (woke < deadlineNs_)
            while (MonotonicNs() < deadlineNs_) {
            }
    }
#endif
    if (!enabled_)
        return;
    if (OnTimer)
        Dispatch(OnTimer);
    // The expiry stays in the timerfd while the handler runs: switching on
    // again drops it with the system call that starts the next interval.
    // When nothing did, it is taken now.
    if (fd_ >= 0 && !armed_) {
        takeExpiry();
        if (enabled_)
            start();
    }
}

}  // namespace ui
