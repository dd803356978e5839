// Timer1 on Windows: a message-driven timer. Switching it on starts a fresh
// interval, and it delivers no tick while off. Its ticks are messages posted
// to the owner window, so every message loop of the window's thread, the
// program's and a modal box's alike, dispatches them, and a tick never
// interrupts a handler.
//
// SetTimer would be simpler, but it fires on the system clock's tick after
// the interval: 10.3 to 10.7 ms apart under wine, 10 to 11 ms on Windows
// even at a 1 ms clock. So the timer waits on a waitable timer instead,
// asked for to the 100 ns: a high-resolution one where Windows has it
// (Windows 10, version 1803, on), a plain one elsewhere, which keeps to the
// system clock's tick (the program raises that to 1 ms for it, see
// app/win32/timer_resolution.h). A waitable timer needs a thread that waits
// on it: a small thread of the timer's own does, and posts kTickMessage to
// the owner when it fires. All else, the tick itself included, runs on the
// owner's thread.
//
// The waitable timer is armed for one expiry at a time. From its expiry to
// the tick message's turn in the queue takes a thread's wake-up and a pass
// through the message queue, and that lateness would add to every period:
// the timer is asked to expire a little before the interval ends (by the
// WakeUpLead), and a tick message that comes before the end waits out the
// rest on the performance counter. A handler that leaves the timer on gets
// its next tick one interval after it returns.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "ui/wake_up_lead.h"

namespace ui {

class TTimer {
public:
    // What the timer posts to its owner; the owner's window procedure hands
    // it to expired().
    static constexpr UINT kTickMessage = WM_APP + 1;
    // Under wine the tick message comes about a millisecond after the
    // expiry, on Windows some hundred microseconds; beyond 2 ms the lead
    // would only cost a longer wait on the counter when a wake-up comes early.
    static constexpr std::int64_t kMaxLeadNs = 2'000'000;

    TTimer(HWND owner, int intervalMs);
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Switches the timer off for good: after the window has closed, no tick
    // may follow, whatever a handler still running asks for.
    void stopForGood();
    // Whether the waitable timer is a high-resolution one; a plain one keeps
    // to the system clock's tick.
    bool highResolution() const { return highResolution_; }

    // kTickMessage, from the owner's window procedure.
    void expired();

    std::function<void()> OnTimer;

private:
    static DWORD WINAPI WaitAndPost(void* timer);
    std::int64_t nowNs() const;
    void start();
    void arm(std::int64_t inNs);

    HWND owner_;
    std::int64_t intervalNs_;
    LARGE_INTEGER counterFrequency_{};
    HANDLE waitable_ = nullptr;
    HANDLE quit_ = nullptr;          // tells the thread to end
    HANDLE thread_ = nullptr;
    bool highResolution_ = false;
    bool enabled_ = false;
    bool stopped_ = false;
    bool armed_ = false;             // a tick is waited for: on, and no tick taken since the switch-on
    bool ticking_ = false;           // the handler runs
    std::int64_t deadlineNs_ = 0;    // the interval ends, on the performance counter
    std::int64_t expiryNs_ = 0;      // the waitable timer expires: the deadline less the lead
    WakeUpLead lead_{kMaxLeadNs};
};

}  // namespace ui
