// The reader's system calls on Linux: SIGINT and SIGTERM turned into a
// wake-up of the sleep to the next deadline.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "read/platform.h"

namespace reader {

namespace {

// What the signal's handler wakes; set once, before the handler is.
clocks::Sleeper* stopSleeper = nullptr;

extern "C" void OnStopSignal(int) { stopSleeper->wake(); }

}  // namespace

std::int64_t UnixMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// SA_RESTART: a write interrupted by the signal goes on, and is not taken
// for a write error. A reader whose output went away (a closed pipe) sees
// EPIPE from its write instead of dying of SIGPIPE, and still closes the
// device.
void CatchStopRequests(clocks::Sleeper& sleeper)
{
    stopSleeper = &sleeper;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stopSleeper != nullptr && stopSleeper->woken(); }

bool TerminalTakesEscapes() { return true; }

void StoppedCleanly() {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool PipeReaderGone(int error) { return error == EPIPE; }

std::string StateFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return state;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::string(home) + "/.local/state";
    return {};
}

}  // namespace reader
