// The reader's system calls on Windows: Ctrl+C, Ctrl+Break and closing the
// console turned into a stop.
#include <windows.h>

#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>

#include "read/platform.h"

namespace reader {

namespace {

// What the console's control handler, which Windows runs on a thread of its
// own, shares with the reader.
struct StopSignal {
    clocks::Sleeper* sleeper = nullptr;  // woken on a stop: ends the wait for the next deadline
    HANDLE stopped = nullptr;            // set once the device is closed and the records are out
};
StopSignal stop;

// Windows ends the process as soon as the handler of a console close
// returns, and at the latest 5 s after the close: the handler waits until
// the reader has closed the device, or nearly that long.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    stop.sleeper->wake();
    if (event == CTRL_CLOSE_EVENT)
        WaitForSingleObject(stop.stopped, 4500);
    return TRUE;
}

}  // namespace

std::int64_t UnixMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void CatchStopRequests(clocks::Sleeper& sleeper)
{
    stop.sleeper = &sleeper;
    stop.stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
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
    return stop.sleeper != nullptr && stop.sleeper->woken();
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
