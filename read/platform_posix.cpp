// The reader's system calls on Linux: clock_nanosleep to an absolute
// deadline, and SIGINT and SIGTERM turned into a flag.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "read/platform.h"

namespace reader {

namespace {

volatile sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int)
{
    stopRequested = 1;
}

}  // namespace

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t UnixMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A signal ends clock_nanosleep with EINTR whatever SA_RESTART says, so a
// stop is seen at once; any other signal's handler just sleeps on.
void SleepUntil(std::int64_t deadline)
{
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
    until.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
    while (!stopRequested && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// SA_RESTART: a write interrupted by the signal goes on, and is not taken
// for a write error. A reader whose output went away (a closed pipe) sees
// EPIPE from its write instead of dying of SIGPIPE, and still closes the
// device.
void CatchStopRequests()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested()
{
    return stopRequested != 0;
}

void StoppedCleanly() {}

bool IsTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

bool PipeReaderGone(int error)
{
    return error == EPIPE;
}

}  // namespace reader
