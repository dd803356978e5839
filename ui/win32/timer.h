// Timer1 on Windows: a message-driven timer. Switching it on starts a fresh
// interval, and it delivers no tick while off. Its ticks are messages posted
// to the owner window, so every message loop of the window's thread, the
// program's and a modal box's alike, dispatches them, and a tick never
// interrupts a handler.
//
// SetTimer would be simpler, but it fires on the system clock's tick after
// the interval: 10.3 to 10.7 ms apart under wine, 10 to 11 ms on Windows
// even at a 1 ms clock. So the timer is a waitable timer, asked for to the
// 100 ns: a high-resolution one where Windows has it (Windows 10, version
// 1803, on), a plain one elsewhere, which keeps to the system clock's tick
// (the program raises that to 1 ms for it, see app/win32/timer_resolution.h).
//
// Who waits on it. The program's own message loop (TApplication::Run) waits
// on the timer and on messages at once, and hands an expiry straight to
// expired(): the shortest way from the expiry to the tick. Every other loop
// of the thread (a box's, the one Windows runs while the window is moved or
// sized or a menu is open, a test's, or the program's before Run) knows
// nothing of the timer: while one of those runs, a small thread of the
// timer's own waits on it instead and posts kTickMessage to the owner, which
// every loop dispatches. The loops of the program's own boxes, of moving and
// sizing and of menus say so (OtherLoop); so does any loop that is not Run.
// All else, the tick itself included, runs on the owner's thread.
//
// The waitable timer is armed for one expiry at a time. From its expiry to
// the tick takes a wake-up (and, from the thread, a pass through the message
// queue), and that lateness would add to every period: the timer is asked to
// expire a little before the interval ends (by the WakeUpLead), and a tick
// that comes before the end waits out the rest. On Windows a high-resolution
// timer has no millisecond step, so its wake-ups should come about equally
// late: the lead is the least recent lateness and the rare early tick spins
// the rest on the performance counter. Under wine every wait on an object
// goes through wineserver, which wakes on its own whole milliseconds: the
// lateness spreads over a millisecond, and a lead of the least of it would
// leave most ticks late.
// There the lead is the most recent lateness, and the rest is slept in the
// process (NtDelayExecution without an object, which wine keeps to the
// host's clock, about a tenth of a millisecond late), ending a little early
// by the least recent oversleep, and the last microseconds are spun. The loop
// takes no message during that sleep, at most kMaxLeadNs.
// A handler that leaves the timer on gets its next tick one interval after
// it returns.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "clock/clock.h"
#include "clock/wake_up_lead.h"
#include "ui/events/dispatch.h"

namespace ui {

class TTimer {
public:
    // What the timer posts to its owner; the owner's window procedure hands
    // it to expired().
    static constexpr UINT kTickMessage = WM_APP + 1;
    // Under wine the tick comes up to a millisecond and a half after the
    // expiry, on Windows some hundred microseconds; beyond 2 ms the lead
    // would only cost a longer wait when a wake-up comes early.
    static constexpr std::int64_t kMaxLeadNs = 2'000'000;
    // An in-process sleep under wine ends about a tenth of a millisecond late.
    static constexpr std::int64_t kMaxSleepLeadNs = 250'000;

    // Each tick runs through `dispatch`.
    TTimer(HWND owner, int intervalMs, Dispatch dispatch);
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

    // The expiry: kTickMessage from the owner's window procedure, or the
    // waitable timer signalled in the program's loop.
    void expired();

    // What the program's message loop waits on beside its messages while it
    // takes the expiries itself.
    HANDLE waitable() const { return waitable_; }
    // Whether the expiry waited for has passed already: a wait would hand
    // over the timer before any message.
    bool overdue() const { return armed_ && nowNs() >= expiryNs_; }

    // While one lives, the program's loop (TApplication::Run) takes the
    // expiries itself, unless another loop runs inside it.
    class ProgramLoop {
    public:
        explicit ProgramLoop(TTimer* timer);
        ~ProgramLoop();
        ProgramLoop(const ProgramLoop&) = delete;
        ProgramLoop& operator=(const ProgramLoop&) = delete;

    private:
        TTimer* timer_;
    };

    // While one lives, a loop other than the program's runs (a box, moving
    // or sizing the window, a menu): the timer's thread posts the ticks.
    class OtherLoop {
    public:
        explicit OtherLoop(TTimer* timer);
        ~OtherLoop();
        OtherLoop(const OtherLoop&) = delete;
        OtherLoop& operator=(const OtherLoop&) = delete;

    private:
        TTimer* timer_;
    };
    // The same for a loop whose start and end come as two messages
    // (WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, WM_ENTERMENULOOP and WM_EXITMENULOOP).
    void otherLoopEntered();
    void otherLoopLeft();
    // Whether the timer's thread waits on it now (else the program's loop does).
    bool threadWaits() const { return !programLoop_ || otherLoops_ > 0; }

    std::function<void()> OnTimer;

private:
    static DWORD WINAPI WaitAndPost(void* timer);
    void setLoops(bool programLoop, int otherLoops);
    static std::int64_t nowNs() { return clocks::NowNs(); }
    void start();
    void arm(std::int64_t inNs);
    void waitUntilDeadline(std::int64_t now);

    HWND owner_;
    Dispatch dispatch_;
    std::int64_t intervalNs_;
    HANDLE waitable_ = nullptr;
    HANDLE quit_ = nullptr;         // tells the thread to end
    HANDLE threadWaits_ = nullptr;  // set while the thread waits on the timer
    HANDLE loopWaits_ = nullptr;    // set while the program's loop does
    HANDLE thread_ = nullptr;
    bool highResolution_ = false;
    bool enabled_ = false;
    bool stopped_ = false;
    bool armed_ = false;                      // a tick is waited for: on, and no tick taken since the switch-on
    bool ticking_ = false;                    // the handler runs
    bool programLoop_ = false;                // inside TApplication::Run
    int otherLoops_ = 0;                      // loops running inside it
    std::int64_t deadlineNs_ = 0;             // the interval ends, on the clock (the performance counter)
    std::int64_t expiryNs_ = 0;               // the waitable timer expires: the deadline less the lead
    clocks::SleepInProcess sleep_ = nullptr;  // under wine, else none
    clocks::WakeUpLead lead_;
    clocks::WakeUpLead sleepLead_{kMaxSleepLeadNs};
};

}  // namespace ui
