// What the reader needs of the system: a monotonic clock and sleeping to a
// fixed deadline on it, the wall clock, the requests to stop (Ctrl+C,
// SIGTERM; on Windows also Ctrl+Break and closing the console), and whether
// standard output is a terminal. One implementation per platform:
// platform_posix.cpp, platform_win32.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

namespace reader {

// Nanoseconds on a clock that never goes back, from an arbitrary start.
std::int64_t MonotonicNanoseconds();

// Milliseconds since 1970-01-01 UTC.
std::int64_t UnixMilliseconds();

// Sleeps until MonotonicNanoseconds() reaches `deadline`; returns early once
// a stop has been requested.
void SleepUntil(std::int64_t deadline);

// From now on a stop request sets a flag instead of ending the process.
// Also makes standard output take UTF-8 on a console.
void CatchStopRequests();
bool StopRequested();
// Says that the reader has closed the device and flushed its records: a
// console that is being closed may end the process now.
void StoppedCleanly();

bool IsTerminal(std::FILE* stream);

// Whether the write that just failed with `error` (errno) wrote to a pipe
// whose reading end has been closed.
bool PipeReaderGone(int error);

}  // namespace reader
