// The reader's system calls on Windows: a waitable timer to an absolute
// deadline on the performance counter, and Ctrl+C, Ctrl+Break and closing
// the console turned into a stop.
#include <windows.h>

#include <io.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "read/platform.h"

namespace reader {

namespace {

// What the console's control handler, which Windows runs on a thread of its
// own, shares with the reader.
struct StopSignal {
    std::atomic<bool> requested{false};
    HANDLE wake = nullptr;     // set on a stop: ends the wait for the next deadline
    HANDLE stopped = nullptr;  // set once the device is closed and the records are out
    HANDLE timer = nullptr;
};
StopSignal stop;

// Windows ends the process as soon as the handler of a console close
// returns, and at the latest 5 s after the close: the handler waits until
// the reader has closed the device, or nearly that long.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    stop.requested = true;
    SetEvent(stop.wake);
    if (event == CTRL_CLOSE_EVENT)
        WaitForSingleObject(stop.stopped, 4500);
    return TRUE;
}

std::int64_t CounterFrequency()
{
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

}  // namespace

std::int64_t MonotonicNanoseconds()
{
    static_assert(sizeof(LARGE_INTEGER) == 8);
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::int64_t frequency = CounterFrequency();
    return now.QuadPart / frequency * 1'000'000'000 + now.QuadPart % frequency * 1'000'000'000 / frequency;
}

std::int64_t UnixMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The timer is set anew for what is left to the deadline; a stop wakes the
// wait at once.
void SleepUntil(std::int64_t deadline)
{
    while (!stop.requested) {
        const std::int64_t left = deadline - MonotonicNanoseconds();
        if (left <= 0)
            return;
        LARGE_INTEGER due{};
        due.QuadPart = -(left + 99) / 100;  // relative, in units of 100 ns
        if (!SetWaitableTimer(stop.timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(static_cast<DWORD>(left / 1'000'000));
            return;
        }
        const HANDLE handles[] = {stop.timer, stop.wake};
        WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    }
}

// A high-resolution timer where Windows has one (10, version 1803 on);
// elsewhere an ordinary one, which keeps to the system's clock tick, made
// 1 ms for the run.
void CatchStopRequests()
{
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
    stop.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stop.stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stop.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (stop.timer == nullptr) {
        stop.timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
        timeBeginPeriod(1);
    }
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);

    // Umlauts, and the cursor movements of the standing table.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        SetConsoleOutputCP(CP_UTF8);
        SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool StopRequested()
{
    return stop.requested;
}

void StoppedCleanly()
{
    if (stop.stopped != nullptr)
        SetEvent(stop.stopped);
}

bool IsTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

// The C runtime says EINVAL for the system's words for it (ERROR_NO_DATA;
// wine: ERROR_PIPE_NOT_CONNECTED); it keeps the system's code in _doserrno.
bool PipeReaderGone(int error)
{
    const unsigned long system = _doserrno;
    return error == EPIPE || system == ERROR_NO_DATA || system == ERROR_BROKEN_PIPE ||
           system == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace reader
