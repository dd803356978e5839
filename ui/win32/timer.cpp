#include "ui/win32/timer.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace ui {

namespace {

[[noreturn]] void Fail(const char* what)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

TTimer::TTimer(HWND owner, int intervalMs, Dispatch dispatch)
    : owner_(owner), dispatch_(std::move(dispatch)), intervalNs_(intervalMs * clocks::kNsPerMs),
      sleep_(clocks::InProcessSleep()),
      lead_(kMaxLeadNs, sleep_ ? clocks::WakeUpLead::Of::MostLateness : clocks::WakeUpLead::Of::LeastLateness)
{
    const clocks::WaitableTimer timer = clocks::NewWaitableTimer();
    waitable_ = timer.handle;
    highResolution_ = timer.highResolution;
    if (!waitable_)
        Fail("CreateWaitableTimerExW");
    quit_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    threadWaits_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    loopWaits_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!quit_ || !threadWaits_ || !loopWaits_)
        Fail("CreateEventW");
    thread_ = CreateThread(nullptr, 0, WaitAndPost, this, 0, nullptr);
    if (!thread_)
        Fail("CreateThread");
    // It only waits and posts: let it run the moment the timer fires.
    SetThreadPriority(thread_, THREAD_PRIORITY_HIGHEST);
}

TTimer::~TTimer()
{
    if (thread_) {
        SetEvent(quit_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    for (HANDLE event : {quit_, threadWaits_, loopWaits_})
        if (event)
            CloseHandle(event);
    if (waitable_)
        CloseHandle(waitable_);
}

// The timer's thread: while it is on duty, one tick message for each
// expiry; off duty while the program's loop waits on the timer itself; ends
// when told to. It reads nothing but the handles and the owner, which stay as
// they are while it runs. Of several objects signalled at once the wait
// reports the first: a hand-over to the loop at the moment of an expiry
// leaves the expiry to the loop.
DWORD WINAPI TTimer::WaitAndPost(void* timer)
{
    const TTimer& self = *static_cast<const TTimer*>(timer);
    const HANDLE offDuty[] = {self.quit_, self.threadWaits_};
    const HANDLE onDuty[] = {self.quit_, self.loopWaits_, self.waitable_};
    for (;;) {
        if (WaitForMultipleObjects(2, offDuty, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return 0;
        DWORD woken;
        while ((woken = WaitForMultipleObjects(3, onDuty, FALSE, INFINITE)) == WAIT_OBJECT_0 + 2)
            PostMessageW(self.owner_, kTickMessage, 0, 0);
        if (woken != WAIT_OBJECT_0 + 1)
            return 0;
    }
}

// Who waits on the timer follows from the loops that run; the thread is
// told whether it is on duty when that changed. The waitable timer is a
// synchronisation timer: an expiry wakes one waiter only, so neither the
// thread nor the loop can take a tick twice.
void TTimer::setLoops(bool programLoop, int otherLoops)
{
    const bool threadWaitedBefore = threadWaits();
    programLoop_ = programLoop;
    otherLoops_ = otherLoops;
    if (threadWaits() == threadWaitedBefore)
        return;
    if (threadWaits()) {
        ResetEvent(loopWaits_);
        SetEvent(threadWaits_);
    } else {
        ResetEvent(threadWaits_);
        SetEvent(loopWaits_);
    }
}

TTimer::ProgramLoop::ProgramLoop(TTimer* timer) : timer_(timer)
{
    if (timer_)
        timer_->setLoops(true, timer_->otherLoops_);
}

TTimer::ProgramLoop::~ProgramLoop()
{
    if (timer_)
        timer_->setLoops(false, timer_->otherLoops_);
}

TTimer::OtherLoop::OtherLoop(TTimer* timer) : timer_(timer)
{
    if (timer_)
        timer_->otherLoopEntered();
}

TTimer::OtherLoop::~OtherLoop()
{
    if (timer_)
        timer_->otherLoopLeft();
}

void TTimer::otherLoopEntered() { setLoops(programLoop_, otherLoops_ + 1); }

void TTimer::otherLoopLeft()
{
    // An end without its start (a message sent twice) leaves the count at 0.
    if (otherLoops_ > 0)
        setLoops(programLoop_, otherLoops_ - 1);
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_ || (enabled && stopped_))
        return;
    enabled_ = enabled;
    if (enabled) {
        start();
    } else if (armed_) {
        // An expiry that has fired already leaves a tick message in the
        // queue; expired() passes it over. (A tick's handler switching the
        // timer off finds it fired and spared: one call less a tick.)
        armed_ = false;
        CancelWaitableTimer(waitable_);
    }
}

void TTimer::stopForGood()
{
    setEnabled(false);
    stopped_ = true;
}

// A fresh interval from now.
void TTimer::start()
{
    const std::int64_t now = nowNs();
    deadlineNs_ = now + intervalNs_;
    expiryNs_ = deadlineNs_ - lead_.ns();
    armed_ = true;
    arm(expiryNs_ - now);
}

// Arms the waitable timer to fire once, `inNs` from now; this drops an
// expiry it holds and no thread has waited for yet.
void TTimer::arm(std::int64_t inNs)
{
    LARGE_INTEGER due;
    due.QuadPart = -std::max<std::int64_t>(inNs / 100, 1);  // relative, in 100 ns
    if (!SetWaitableTimer(waitable_, &due, 0, nullptr, nullptr, FALSE))
        Fail("SetWaitableTimer");
}

void TTimer::expired()
{
    // Posted before the switch-off: the timer is off, or has been switched
    // on again since (then expiryNs_ tells).
    if (!armed_)
        return;
    const std::int64_t now = nowNs();
    if (now < expiryNs_) {
        // From an interval a switch-on has replaced since (or a timer that
        // fired early): this interval's expiry is still to come. Arming
        // again makes sure of one more message, whichever it was.
        arm(expiryNs_ - now);
        return;
    }
    armed_ = false;
    // A tick message taken by a box inside a tick's own handler, after that
    // handler switched the timer on again: ticks never nest; the running
    // tick's end starts the next interval.
    if (ticking_)
        return;
    lead_.record(now - expiryNs_);
    waitUntilDeadline(now);
    ticking_ = true;
    if (OnTimer)
        dispatch_(OnTimer);
    ticking_ = false;
    // A handler that left the timer on (or switched it on again inside a
    // box of its own) gets a fresh interval from its end.
    if (enabled_ && !armed_)
        start();
}

// Woken before the interval's end: the rest, at most the lead. Spun on the
// counter where the lead is the least lateness of the last ticks (then this
// is the seldom wake-up that came earlier than all of them, and it is
// short); slept where the process can sleep to the microsecond, ending early
// by the least oversleep of the last sleeps, and the last of it spun.
void TTimer::waitUntilDeadline(std::int64_t now)
{
    if (sleep_) {
        const std::int64_t forNs = deadlineNs_ - now - sleepLead_.ns();
        if (forNs > 0) {
            std::int64_t timeout = -(forNs / 100);  // relative, in 100 ns
            sleep_(FALSE, &timeout);
            sleepLead_.record(nowNs() - now - forNs);
        }
    }
    while (nowNs() < deadlineNs_)
        YieldProcessor();
}

}  // namespace ui
