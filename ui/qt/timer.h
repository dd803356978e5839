// Timer1 on Qt: a message-driven timer. Switching it on starts a fresh
// interval, and it delivers no tick while off. Its ticks come through the
// event loop like any other event, so a tick never interrupts a handler.
//
// On Linux it waits on a timerfd, to the microsecond: Qt's own timers round
// the remaining wait up to whole milliseconds each time the event loop goes
// to sleep, so a repaint that follows a tick would lengthen every interval.
// The timerfd is armed for one expiry at a time: a tick that switches the
// timer off and on again, as Timer1Timer does, then costs one system call
// to take the expiry and one to start the next interval, and nothing for
// switching off a timer whose expiry has already been taken. A handler that
// leaves the timer on gets its next tick one interval after it returns.
// Where there is no timerfd, or it fails, a precise QTimer serves.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>

namespace ui {

class TTimer : public QObject {
public:
    TTimer(QObject* parent, int intervalMs);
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
    bool setTimerfd(int ms);
    void dropTimerfd(const char* what);
    void expired();

    int intervalMs_;
    bool enabled_ = false;
    bool stopped_ = false;
    int fd_ = -1;          // the timerfd, or -1 where the QTimer serves
    bool armed_ = false;   // the timerfd runs towards an expiry not yet taken
    QSocketNotifier* notifier_ = nullptr;
    QTimer fallback_;
};

}  // namespace ui
