// The clock on Windows: the performance counter, and waitable timers to
// sleep on.
#include <windows.h>

#include "clock/clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace clocks {

std::int64_t NowNs()
{
    static_assert(sizeof(LARGE_INTEGER) == 8);
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const std::int64_t f = frequency.QuadPart;
    return now.QuadPart / f * kNsPerSecond + now.QuadPart % f * kNsPerSecond / f;
}

// Windows before 10, version 1803, rejects the flag.
WaitableTimer NewWaitableTimer()
{
    WaitableTimer t;
    t.handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    t.highResolution = t.handle != nullptr;
    if (!t.handle)
        t.handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    return t;
}

SleepInProcess InProcessSleep()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version"))
        return nullptr;
    return reinterpret_cast<SleepInProcess>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
}

// Without a timer of its own: one for the sleep, high-resolution where
// there is one; else Sleep, to the system clock's tick.
void SleepUntil(std::int64_t atNs)
{
    Sleeper sleeper;
    sleeper.sleepUntil(atNs);
}

// winmm.dll only where the tick is to be made finer: it loads user32.dll,
// and a console program that has loaded user32.dll no longer gets the
// console's log-off and shutdown events. (A known DLL: always System32's.)
Sleeper::Sleeper()
{
    const WaitableTimer t = NewWaitableTimer();
    timer_ = t.handle;
    if (!t.highResolution) {
        winmm_ = LoadLibraryW(L"winmm.dll");
        if (const auto begin = TimePeriod("timeBeginPeriod"))
            finerTick_ = begin(1) == TIMERR_NOERROR;
    }
    wake_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

Sleeper::~Sleeper()
{
    if (finerTick_)
        TimePeriod("timeEndPeriod")(1);
    if (winmm_)
        FreeLibrary(static_cast<HMODULE>(winmm_));
    for (HANDLE h : {static_cast<HANDLE>(timer_), static_cast<HANDLE>(wake_)})
        if (h)
            CloseHandle(h);
}

Sleeper::TimePeriodCall Sleeper::TimePeriod(const char* name) const
{
    if (!winmm_)
        return nullptr;
    return reinterpret_cast<TimePeriodCall>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(winmm_), name)));
}

// The timer is set anew for what is left to the deadline; a wake() ends the
// wait at once.
void Sleeper::sleepUntil(std::int64_t atNs)
{
    while (!woken_) {
        const std::int64_t left = atNs - NowNs();
        if (left <= 0)
            return;
        LARGE_INTEGER due{};
        due.QuadPart = -(left + 99) / 100;  // relative, in units of 100 ns
        if (!timer_ || !wake_ || !SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(static_cast<DWORD>(left / kNsPerMs));
            return;
        }
        const HANDLE handles[] = {timer_, wake_};
        WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    }
}

void Sleeper::wake() noexcept
{
    woken_ = true;
    if (wake_)
        SetEvent(wake_);
}

bool Sleeper::woken() const noexcept { return woken_; }

}  // namespace clocks
