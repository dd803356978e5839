#include "ui/qt/timer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "clock/clock.h"

namespace ui {

TTimer::TTimer(QObject* parent, int intervalMs, Dispatch dispatch)
    : QObject(parent), intervalMs_(intervalMs), dispatch_(std::move(dispatch))
{
    fallback_.setInterval(intervalMs);
    fallback_.setTimerType(Qt::PreciseTimer);
    connect(&fallback_, &QTimer::timeout, this, [this] { expired(); });
    if (timerfd_.fd() >= 0) {
        notifier_ = new QSocketNotifier(timerfd_.fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { expired(); });
    }
}

TTimer::~TTimer()
{
    // The notifier goes before the timerfd it watches is closed.
    delete notifier_;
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
    if (onClock()) {
        deadlineNs_ = clocks::NowNs() + intervalMs_ * clocks::kNsPerMs;
        expiryNs_ = deadlineNs_ - lead_.ns();
        if (timerfd_.expireAt(expiryNs_)) {
            armed_ = true;
            return;
        }
        dropClock("timerfd_settime");
    }
    fallback_.start();
}

void TTimer::stop()
{
    if (!onClock()) {
        fallback_.stop();
        return;
    }
    // A timer whose expiry has come runs no more (the handler's end takes
    // that expiry, if no new interval has dropped it); one still running is
    // disarmed, which also drops an expiry that is due but not yet handled.
    if (!armed_)
        return;
    armed_ = false;
    if (!timerfd_.disarm())
        dropClock("timerfd_settime");
}

// Gives the timerfd up for the QTimer, with one line on standard error so
// that a slower display does not go unexplained. This may run inside a
// tick, that is inside the notifier's own signal: the notifier stops
// watching at once and is deleted once the event loop has left it.
void TTimer::dropClock(const char* what)
{
    std::fprintf(stderr, "velmorix-demo: %s: %s; the timer goes on with Qt's own\n", what, std::strerror(errno));
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    timerfd_.close();
    armed_ = false;
}

void TTimer::expired()
{
    if (onClock()) {
        const std::int64_t woke = clocks::NowNs();
        // An expiry no tick waits for: the timer was switched off since, or
        // this is a box inside the tick's handler running the event loop.
        if (!armed_ || !enabled_) {
            timerfd_.takeExpiry();
            return;
        }
        // Woken for an expiry that a fresh switch-on has replaced since.
        if (woke < expiryNs_)
            return;
        armed_ = false;
        lead_.record(woke - expiryNs_);
        // Woken before the interval's end: the rest, at most the lead, asleep.
        if (woke < deadlineNs_)
            clocks::SleepUntil(deadlineNs_);
    }
    if (!enabled_)
        return;
    if (OnTimer)
        dispatch_(OnTimer);
    // The expiry stays in the timerfd while the handler runs: switching on
    // again drops it with the system call that starts the next interval.
    // When nothing did, it is taken now.
    if (onClock() && !armed_) {
        timerfd_.takeExpiry();
        if (enabled_)
            start();
    }
}

}  // namespace ui
