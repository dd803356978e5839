// The reader's system calls on Windows: Ctrl+C, Ctrl+Break, closing the
// console, logging off and shutting down turned into a stop; the console's
// code page and mode, set for the run and put back at its end; file names
// as Windows has them, in UTF-16.
#include <windows.h>

#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>

#include "common/wide_text.h"
#include "read/platform.h"

namespace reader {

namespace {

// What the console's control handler, which Windows runs on a thread of its
// own, shares with the reader; and the console as it was before the run.
struct StopSignal {
    clocks::Sleeper* sleeper = nullptr;  // woken on a stop: ends the wait for the next deadline
    HANDLE stopped = nullptr;            // set once the device is closed and the records are out
    HANDLE out = INVALID_HANDLE_VALUE;   // the console's output, if standard output is one
    UINT outputCodePage = 0;             // as it was, to put back
    DWORD outputMode = 0;
    bool escapes = true;  // the console takes virtual terminal sequences
};
StopSignal stop;

// Windows ends the process as soon as the handler of a console close, a
// log-off or a shutdown returns, and at the latest some seconds after it
// (5 s for a close, 20 s for the others): the handler waits until the reader
// has closed the device, or nearly that long. An interactive session's
// console is closed before log-off and shutdown come (a close); they reach a
// reader run as a service or in a session without a console window, and only
// one that has not loaded user32.dll (which makes it a windowed program for
// Windows): the reader loads none itself.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        stop.sleeper->wake();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        stop.sleeper->wake();
        WaitForSingleObject(stop.stopped, 4500);
        return TRUE;
    default:
        return FALSE;
    }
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

    // Umlauts, and the cursor movements of the standing table. A console
    // that cannot take the latter (Windows before 10) gets the table
    // without them.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        stop.out = out;
        stop.outputMode = mode;
        stop.outputCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
        stop.escapes = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                       SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
}

bool StopRequested() { return stop.sleeper != nullptr && stop.sleeper->woken(); }

bool TerminalTakesEscapes() { return stop.escapes; }

// The console as the run found it, for whoever uses it next; then the
// handler of a close may let Windows end the process.
void StoppedCleanly()
{
    if (stop.out != INVALID_HANDLE_VALUE) {
        std::fflush(stdout);
        SetConsoleMode(stop.out, stop.outputMode);
        if (stop.outputCodePage != 0)
            SetConsoleOutputCP(stop.outputCodePage);
        stop.out = INVALID_HANDLE_VALUE;
    }
    if (stop.stopped != nullptr)
        SetEvent(stop.stopped);
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    return _wfopen(common::Wide(path).c_str(), common::Wide(mode).c_str());
}

// The C runtime says EINVAL for the system's words for it (ERROR_NO_DATA;
// wine: ERROR_PIPE_NOT_CONNECTED); it keeps the system's code in _doserrno.
bool PipeReaderGone(int error)
{
    const unsigned long system = _doserrno;
    return error == EPIPE || system == ERROR_NO_DATA || system == ERROR_BROKEN_PIPE ||
           system == ERROR_PIPE_NOT_CONNECTED;
}

std::string StateFolder()
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    return local != nullptr && local[0] != L'\0' ? common::Utf8(local) : std::string();
}

}  // namespace reader
