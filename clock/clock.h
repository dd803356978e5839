// The monotonic clock that the program's schedules keep to: the reader's
// fixed deadlines and both front ends' Timer1. One implementation per
// platform: clock_posix.cpp (CLOCK_MONOTONIC and clock_nanosleep),
// clock_win32.cpp (the performance counter and waitable timers).
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>

namespace clocks {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// Nanoseconds on a clock that never goes back, from an arbitrary start.
std::int64_t NowNs();

// Returns once NowNs() has reached `atNs`, asleep meanwhile; a signal does
// not shorten the sleep. (On Windows each call makes a Sleeper for itself:
// what sleeps often keeps one.)
void SleepUntil(std::int64_t atNs);

// A clock for a schedule to run on: the system's (NowNs and a Sleeper), or
// a test's, which moves only when the test moves it.
struct Clock {
    std::function<std::int64_t()> now;
    std::function<void(std::int64_t atNs)> sleepUntil;
};

// Sleeps to deadlines on the clock, and is woken before one by wake(),
// which a signal's handler (POSIX) or another thread (Windows: a console's
// control handler) may call. Once woken it sleeps no more.
// On Windows it waits on a high-resolution waitable timer where Windows has
// one (10, version 1803, on); elsewhere on a plain one, which keeps to the
// system clock's tick, made 1 ms while the Sleeper lives (winmm.dll's
// timeBeginPeriod, loaded only then).
class Sleeper {
public:
    Sleeper();
    ~Sleeper();
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    void sleepUntil(std::int64_t atNs);
    void wake() noexcept;
    bool woken() const noexcept;

private:
#ifdef _WIN32
    using TimePeriodCall = unsigned(__stdcall*)(unsigned periodMs);  // timeBeginPeriod, timeEndPeriod
    TimePeriodCall TimePeriod(const char* name) const;

    std::atomic<bool> woken_{false};
    void* wake_ = nullptr;    // an event, set by wake()
    void* timer_ = nullptr;   // the waitable timer
    void* winmm_ = nullptr;   // winmm.dll, loaded only for a plain timer
    bool finerTick_ = false;  // the system clock's tick raised to 1 ms
#else
    volatile std::sig_atomic_t woken_ = 0;
#endif
};

#ifdef _WIN32
// A waitable timer that wakes one waiter for each expiry (a synchronisation
// timer): a high-resolution one where Windows has it, else a plain one.
// Its handle is null where neither can be made.
struct WaitableTimer {
    void* handle = nullptr;
    bool highResolution = false;
};
WaitableTimer NewWaitableTimer();

// Under wine (its ntdll says which wine it is) a sleep without an object
// (NtDelayExecution) stays in the process and keeps to the host's clock, to
// about a tenth of a millisecond; on Windows such a sleep keeps to the
// system clock's tick, up to 15.6 ms: there is none there (null).
using SleepInProcess = long(__stdcall*)(unsigned char alertable, std::int64_t* relative100ns);
SleepInProcess InProcessSleep();
#endif

}  // namespace clocks
