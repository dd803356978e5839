// Timer1 on Qt: a message-driven timer. Switching it on starts a fresh
// interval, and it delivers no tick while off. Its ticks come through the
// event loop like any other event, so a tick never interrupts a handler.
//
// On Linux it waits on a timerfd, to the microsecond: Qt's own timers round
// the remaining wait up to whole milliseconds each time the event loop goes
// to sleep, so a repaint that follows a tick would lengthen every interval.
//
// The timerfd is armed for one expiry at a time, and the expiry is left in
// it while the handler runs: a tick that switches the timer off and on
// again, as Timer1Timer does, then costs one system call, the one that
// starts the next interval (and drops the old expiry with it). A handler
// that leaves the timer on gets its next tick one interval after it
// returns; no tick comes while a handler runs.
//
// The kernel wakes the event loop some tens of microseconds after an expiry
// (more on a virtual machine), and that lateness would add to every period:
// the timerfd is asked to expire a little before the interval ends (by the
// WakeUpLead), and a tick that wakes before the end sleeps out the rest on
// the clock. So a tick follows the end of its interval closely and never
// comes before it.
//
// The timerfd is a Timerfd of the timer's own, on the program's monotonic
// clock (clock/clock.h).
// Where there is no timerfd, or it fails, a precise QTimer serves.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "clock/wake_up_lead.h"
#include "ui/events/dispatch.h"
#include "ui/qt/timerfd.h"

namespace ui {

class TTimer : public QObject {
public:
    // Each tick runs through `dispatch`.
    TTimer(QObject* parent, int intervalMs, Dispatch dispatch);
    ~TTimer() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Switches the timer off for good: after the window has closed, no tick
    // may follow, whatever a handler still running asks for.
    void stopForGood();

    std::function<void()> OnTimer;

private:
    void start();
    void stop();
    bool onClock() const { return notifier_ != nullptr; }
    void dropClock(const char* what);
    void expired();

    int intervalMs_;
    Dispatch dispatch_;
    bool enabled_ = false;
    bool stopped_ = false;
    Timerfd timerfd_;
    bool armed_ = false;           // the timerfd runs towards an expiry not yet taken
    std::int64_t deadlineNs_ = 0;  // the interval ends, on the monotonic clock
    std::int64_t expiryNs_ = 0;    // the timerfd expires: the deadline less the lead
    clocks::WakeUpLead lead_;
    QSocketNotifier* notifier_ = nullptr;  // watches the timerfd; none where the QTimer serves
    QTimer fallback_;
};

}  // namespace ui
