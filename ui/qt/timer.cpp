#include "ui/qt/timer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include "ui/qt/application.h"

namespace ui {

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
    arm(enabled);
}

void TTimer::stopForGood()
{
    setEnabled(false);
    stopped_ = true;
}

void TTimer::arm(bool on)
{
    if (armTimerfd(on))
        return;
    if (on)
        fallback_.start();
    else
        fallback_.stop();
}

// Returns false where the timerfd does not serve (any more).
bool TTimer::armTimerfd(bool on)
{
#ifdef __linux__
    if (fd_ < 0)
        return false;
    const long ns = on ? intervalMs_ * 1000000L : 0;
    const timespec period{ns / 1000000000L, ns % 1000000000L};
    const itimerspec schedule{period, period};
    if (timerfd_settime(fd_, 0, &schedule, nullptr) != 0) {
        dropTimerfd("timerfd_settime");
        return false;
    }
    // Switched off, an expiry already due is dropped with it.
    std::uint64_t due;
    if (!on)
        while (read(fd_, &due, sizeof due) > 0) {
        }
    return true;
#else
    (void)on;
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
#endif
}

void TTimer::expired()
{
#ifdef __linux__
    // Several expiries missed while the program was busy make one tick.
    std::uint64_t due = 0;
    if (fd_ >= 0 && read(fd_, &due, sizeof due) <= 0)
        return;
#endif
    if (enabled_ && OnTimer)
        Dispatch(OnTimer);
}

}  // namespace ui
